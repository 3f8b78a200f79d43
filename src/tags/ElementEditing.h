#pragma once
// Editing one element of a data set or of a sequence item through the editor its VR gets: the
// hexadecimal editor for bytes, the number list for binary numbers, the value editors for the
// text VRs, AT and IS. The result is a new element with the old one's tag, VR and stored form,
// or null when the editor was cancelled or the VR has none. Sequences are the callers' own.
#include "dicom/ValueEditorRules.h"

#include <QString>
#include <memory>

class CDicomTag;
class QWidget;

std::unique_ptr<CDicomTag> EditElementValue(ValueEditor editor, const CDicomTag& element, const QString& characterSet,
                                            int helpId, QWidget* parent);

// Gives an edited element the VR of the element it replaces and brings it to its stored form.
std::unique_ptr<CDicomTag> FinishedResult(std::unique_ptr<CDicomTag> result, const CDicomTag& old);
