#pragma once
// What a double click on an element of a read-only list opens, shared by the header dialog and
// the entry points that dialogs below this folder reach (the series preview's header list):
// the sequence list, "The sequence is empty    ", the bytes in the hexadecimal viewer or the
// number list, as ChooseElementViewer decides.
#include "ui/HeaderViewers.h"

class CDicomHeader;

struct ElementViewerStyle {
    int helpId = 0;
    // IS and DS values open the number list too (the header dialog does; the preview does not).
    bool numbersFromText = false;
    // Sequences open in the preview's twin of the sequence list.
    bool previewSequences = false;
};

// The element belongs to dataSet (its VR encoding; a read-only sequence list asks nothing else
// of it); characterSet decodes the texts of a sequence's items.
void OpenElementViewer(CDicomTag& element, CDicomHeader& dataSet, const QString& characterSet,
                       const ElementViewerStyle& style, QWidget* parent);

// The entry points this folder serves: the header dialog's pick, the preview's read-only
// viewers (help id 0, numbers of binary VRs only, the twin sequence list) and the tag dictionary.
HeaderViewers TagDialogViewers();
