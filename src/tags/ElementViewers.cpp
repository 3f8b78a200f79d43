/*
 * Opens viewers and pickers for elements and bundles them as callbacks. OpenElementViewer lets
 * ChooseElementViewer decide, then reports an empty sequence, opens one of two sequence lists or
 * passes the element to OpenValueViewer. The pick functions run a dialog, optionally preset to a
 * tag, and return nothing when it is cancelled. TagDialogViewers hands these functions out, so its
 * callers need not know the dialogs.
 */
#include "tags/ElementViewers.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/CDlgSequence.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagDictionary.h"
#include "ui/MCPrompter.h"

namespace {

template <typename SequenceList>
void ShowSequence(CDicomTag& sequence, CDicomHeader& dataSet, const QString& characterSet, int helpId, QWidget* parent)
{
    // The 0 makes the list read-only. The sequence has to be set before ReloadItems, and both it
    // and the data set must outlive the dialog, which holds only pointers to them.
    SequenceList list(helpId, &dataSet, characterSet, 0, parent);
    list.m_pSequence = &sequence;
    list.ReloadItems();
    RunModalDialog(list);
}

std::optional<HeaderPick> PickFromHeader(CDicomSeries& series, int helpId, std::optional<HeaderTag> preset, QWidget* parent)
{
    CDlgDicomHeader header(helpId, &series, 1, parent);
    if (preset) {
        header.m_nPickedGroup = preset->first;
        header.m_nPickedElement = preset->second;
    }
    // OK alone is not enough: a negative group or element means no tag was picked, and the casts
    // below would turn it into a wrong but valid-looking number.
    if (RunModalDialog(header) != IDOK || header.m_nPickedGroup < 0 || header.m_nPickedElement < 0)
        return std::nullopt;
    return HeaderPick{{uint16_t(header.m_nPickedGroup), uint16_t(header.m_nPickedElement)}, header.m_strPickedValue};
}

void ViewPreviewElement(CDicomTag& element, bool explicitVR, const QString& characterSet, QWidget* parent)
{
    // A read-only sequence list asks its data set only how it is encoded.
    CDicomHeader encoding;
    // This local header can be passed by reference because the viewer is modal and has closed
    // before the function returns.
    encoding.m_bExplicitVR = explicitVR;
    OpenElementViewer(element, encoding, characterSet, ElementViewerStyle{0, false, true}, parent);
}

std::optional<HeaderTag> PickFromDictionary(std::optional<HeaderTag> preset, QWidget* parent)
{
    MCDlgTagDictionary dictionary(0, 0, parent);
    if (preset) {
        dictionary.m_nGroup = preset->first;
        dictionary.m_nElement = preset->second;
    }
    if (RunModalDialog(dictionary) != IDOK)
        return std::nullopt;
    return HeaderTag{dictionary.m_nGroup, dictionary.m_nElement};
}

} // namespace

void OpenElementViewer(CDicomTag& element, CDicomHeader& dataSet, const QString& characterSet,
                       const ElementViewerStyle& style, QWidget* parent)
{
    // The explicit or implicit VR encoding of the data set takes part in the choice, so the
    // element must be passed with the data set it belongs to.
    const ElementViewer viewer = ChooseElementViewer(element, dataSet.m_bExplicitVR, style.numbersFromText);
    switch (viewer) {
    case ElementViewer::EmptySequence:
        Prompter().MessageBox(parent, QStringLiteral("The sequence is empty    "), MessageIcon::None, MessageButtons::Ok);
        break;
    case ElementViewer::Sequence:
        if (style.previewSequences)
            ShowSequence<MCDlgSQListTag>(element, dataSet, characterSet, style.helpId, parent);
        else
            ShowSequence<CDlgSequence>(element, dataSet, characterSet, style.helpId, parent);
        break;
    case ElementViewer::Bytes:
    case ElementViewer::Numbers:
    case ElementViewer::Nothing:
        // Nothing comes here too, and OpenValueViewer ignores it, so such a double click has no
        // effect.
        OpenValueViewer(viewer, element, style.helpId, parent);
        break;
    }
}

HeaderViewers TagDialogViewers()
{
    // The callbacks are plain functions without captured state, so the returned set can be copied
    // and kept freely.
    HeaderViewers viewers;
    viewers.pickFromHeader = PickFromHeader;
    viewers.viewElement = ViewPreviewElement;
    viewers.pickFromDictionary = PickFromDictionary;
    return viewers;
}
