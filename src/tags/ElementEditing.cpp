/*
 * Runs the modal editor that fits an element's value and turns its answer into a new element.
 * EditElementValue dispatches on the editor kind, and a null result stands for "no change" all the
 * way through. Every path ends in FinishedResult, which gives a non-null result the old element's
 * VR; the old element itself is not modified.
 */
#include "tags/ElementEditing.h"

#include "dicom/DicomTag.h"
#include "inspect/MCDlgHexEditor.h"
#include "tags/MCDlgTagNumber.h"
#include "tags/MCDlgTagValue.h"
#include "ui/MCPrompter.h"

namespace {

std::unique_ptr<CDicomTag> EditBytes(const CDicomTag& element, int helpId, QWidget* parent)
{
    MCDlgHexEditor bytes(helpId, true, parent);
    bytes.m_strDescription = element.GetName();
    bytes.SetData(element.m_Data.m_pValue, element.m_Data.GetHeldLength());
    if (RunModalDialog(bytes) != IDOK)
        return nullptr;
    return MakeBytesElement(element, bytes.m_pData, bytes.m_nSize);
}

std::unique_ptr<CDicomTag> EditNumbers(const CDicomTag& element, QWidget* parent)
{
    MCDlgTagNumber numbers(&element, parent);
    if (RunModalDialog(numbers) != IDOK || !numbers.m_pWorkTag)
        return nullptr;
    // A copy is returned because the dialog is destroyed when this function ends.
    return std::make_unique<CDicomTag>(*numbers.m_pWorkTag);
}

} // namespace

std::unique_ptr<CDicomTag> EditElementValue(ValueEditor editor, const CDicomTag& element, const QString& characterSet,
                                            int helpId, QWidget* parent)
{
    // Stays null when a dialog is cancelled or MakeValueEditor supplies none for this editor.
    std::unique_ptr<CDicomTag> result;
    if (editor == ValueEditor::Bytes) {
        result = EditBytes(element, helpId, parent);
    } else if (editor == ValueEditor::Numbers) {
        result = EditNumbers(element, parent);
    } else if (auto dialog = MakeValueEditor(editor, &element, characterSet, parent)) {
        if (RunModalDialog(*dialog) == IDOK)
            result = dialog->BuildResult(characterSet);
    }
    return FinishedResult(std::move(result), element);
}

std::unique_ptr<CDicomTag> FinishedResult(std::unique_ptr<CDicomTag> result, const CDicomTag& old)
{
    if (result)
        FinishResultElement(*result, old.GetTagVR());
    return result;
}
