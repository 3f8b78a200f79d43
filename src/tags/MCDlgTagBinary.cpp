/*
 * Shows the bytes of one number as text and turns the edited text back into bytes. FillValue loads
 * the element into m_Value, accept replaces m_Value only when the text parses, and BuildResult
 * makes the new element from it, so it belongs after a successful OK.
 */
#include "tags/MCDlgTagBinary.h"

#include "dicom/DicomTag.h"
#include "tags/MCValidatingEdits.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <cstring>

namespace {

int TemplateOf(const QString& vr)
{
    const struct {
        const char* vr;
        int id;
    } templates[] = {{"SS", 34415}, {"US", 34417}, {"SL", 34414}, {"UL", 34416}, {"FL", 34412}, {"FD", 34413}};
    for (const auto& t : templates)
        if (vr == QLatin1String(t.vr))
            return t.id;
    return 0;
}

} // namespace

// The result of FindNumberVR is dereferenced at once and kept by reference, so vr has to be one it
// knows.
MCDlgTagBinary::MCDlgTagBinary(const QString& vr, const CDicomTag* element, QWidget* parent)
    : MCDlgTagEditorBase(element, vr, parent), m_Type(*FindNumberVR(vr))
{
    MCDialogTemplate layout = Frame(TemplateOf(vr), m_Type.caption, 186, 90, true);
    const bool floating = vr == QLatin1String("FL") || vr == QLatin1String("FD");
    if (floating)
        m_pEdit = layout.Add<MCEditFiltered>(kValueId, 13, 46, 160, 14, CharFilter::DecimalString);
    else
        m_pEdit = layout.Add<QLineEdit>(kValueId, 13, 46, 160, 14);
}

void MCDlgTagBinary::FillValue()
{
    // A value of another length than the VR's gives 0.
    m_Value = {};
    // The equal length also keeps the copy within the held bytes: a 4-byte value under a 2-byte VR
    // stays 0.
    if (m_pTag->m_Data.GetHeldLength() == uint32_t(m_Type.size))
        std::memcpy(m_Value.data(), m_pTag->m_Data.m_pValue, size_t(m_Type.size));
    m_pEdit->setText(FormatEditedNumber(m_Type, m_Value));
}

QWidget* MCDlgTagBinary::FirstEdit() const
{
    return m_pEdit;
}

void MCDlgTagBinary::accept()
{
    const ParsedNumber parsed = ParseEditedNumber(m_Type, m_pEdit->text());
    if (!parsed.ok) {
        // The dialog stays open and m_Value keeps its former bytes.
        DataEntry::Refuse(m_pEdit, parsed.prompt);
        return;
    }
    m_Value = parsed.value;
    MCDlgTagEditorBase::accept();
}

std::unique_ptr<CDicomTag> MCDlgTagBinary::BuildResult(const QString&) const
{
    // Only the first m_Type.size bytes are used; a binary number needs no character set.
    return MakeBytesElement(*m_pTag, m_Value.data(), uint32_t(m_Type.size));
}
