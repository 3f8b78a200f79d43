/*
 * Picks a dialog by an element's tag and collects the elements its answer should write.
 * RunSpecialEditor holds the SpecialEdit; the helper for the tag appends to its writes, which stay
 * empty on cancel. Each write is a new element finished with the VR of the one it replaces, so
 * nothing is changed here and the caller has to store the results. Transfer syntax and modality
 * consult the surrounding data set only in DataSet scope.
 */
#include "tags/DedicatedEditors.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomModality.h"
#include "dicom/DicomTag.h"
#include "dicom/PickedValueRules.h"
#include "dicom/ValueEditorRules.h"
#include "tags/MCDlgTagPick.h"
#include "ui/MCPrompter.h"

#include <cstdlib>
#include <cstring>

namespace {

std::unique_ptr<CDicomTag> TextElement(const CDicomTag& old, const QString& text, const QString& vr)
{
    auto result = std::make_unique<CDicomTag>(old.m_nGroup, old.m_nElement, text, QString());
    FinishResultElement(*result, vr);
    return result;
}

void EditTransferSyntax(const CDicomTag& element, const CDicomHeader& dataSet, SpecialScope scope, QWidget* parent,
                        SpecialEdit& edit)
{
    MCDlgTagTransferSyntax dialog(parent);
    if (scope == SpecialScope::DataSet) {
        dialog.m_bAllowRle = AllowsRle(dataSet) ? 1 : 0;
        dialog.m_bAllowJpegLossless = AllowsJpegLossless(dataSet) ? 1 : 0;
        dialog.m_bOnlySavable = true;
        dialog.m_nBitsAllocated = dataSet.m_nBitsAllocated;
    }
    // The offer is computed from the dialog's own settings, so this has to follow the block above;
    // run earlier, it would preselect from a different list.
    dialog.m_nSelected = PreselectedSyntax(OfferedTransferSyntaxes(dialog.m_bAllowRle != 0, dialog.m_bAllowJpegLossless != 0,
                                                                   dialog.m_bOnlySavable, dialog.m_nBitsAllocated),
                                           element);
    if (RunModalDialog(dialog) == IDOK)
        edit.writes.push_back(TextElement(element, dialog.m_strUid, element.GetTagVR()));
}

void EditSex(const CDicomTag& element, QWidget* parent, SpecialEdit& edit)
{
    MCDlgTagSex dialog(parent);
    dialog.m_nValue = SexIndex(element);
    if (RunModalDialog(dialog) != IDOK)
        return;
    const QByteArray value = SexValue(dialog.m_nValue);
    if (value.isEmpty())
        return; // "(Not specified)" leaves the element as it is
    auto result = std::make_unique<CDicomTag>(element.m_nGroup, element.m_nElement);
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(value.size())));
    if (!bytes)
        return;
    std::memcpy(bytes, value.constData(), size_t(value.size()));
    result->AttachValue(uint16_t(value.size()), 0, bytes);
    FinishResultElement(*result, element.GetTagVR());
    edit.writes.push_back(std::move(result));
}

void EditModality(const CDicomTag& element, const CDicomHeader& dataSet, SpecialScope scope, QWidget* parent,
                  SpecialEdit& edit)
{
    MCDlgTagModality dialog(parent);
    dialog.m_nModalityId = ModalityIdOf(element);
    if (RunModalDialog(dialog) != IDOK)
        return;
    // An id without a code gives null, and the modality is then still written, with an empty text;
    // the SOP classes stay as they are.
    const char* found = CDicomModality::GetModalityCode(dialog.m_nModalityId);
    const QString code = found ? QString::fromLatin1(found) : QString();
    edit.writes.push_back(TextElement(element, code, element.GetTagVR()));
    if (scope != SpecialScope::DataSet)
        return;
    const QByteArray sopClass = SopClassOfModality(code);
    if (code.isEmpty() || sopClass.isEmpty())
        return;
    // Only UIDs the data set already has are rewritten, each with its own VR; a missing one is not
    // added.
    for (const auto& [group, number] : {std::pair<uint16_t, uint16_t>{0x0002, 0x0002}, {0x0008, 0x0016}})
        if (const CDicomTag* present = dataSet.FindTag(group, number))
            edit.writes.push_back(TextElement(*present, QString::fromLatin1(sopClass), present->GetTagVR()));
}

} // namespace

SpecialEdit RunSpecialEditor(const CDicomTag& element, const CDicomHeader& dataSet, SpecialScope scope, QWidget* parent)
{
    SpecialEdit edit;
    // Group in the high half, element in the low: (0008,0060) becomes 0x00080060. The cast comes
    // first because a 16-bit group is promoted to signed int, which a shift by 16 could overflow.
    const uint32_t tag = uint32_t(element.m_nGroup) << 16 | element.m_nElement;
    switch (tag) {
    case 0x00020010:
        EditTransferSyntax(element, dataSet, scope, parent, edit);
        break;
    case 0x00100040:
        EditSex(element, parent, edit);
        break;
    case 0x00080060:
        EditModality(element, dataSet, scope, parent, edit);
        break;
    default:
        return edit;
    }
    // Also reached after a cancel, so a caller can tell "special, nothing to write" from a tag
    // without a special editor.
    edit.special = true;
    return edit;
}
