/*
 * Edits the value of one element, with a dialog class for each kind of input: plain text, a group
 * and element pair, an integer, or the parts of a name. The base class builds the frame and drives
 * the opening: it checks the VR, then calls the subclass's FillValue and FirstEdit. Each accept
 * checks the input and keeps the result in members, leaving the dialog open if the input is
 * refused. BuildResult turns those members into a new element and should be called after OK, since
 * the source element is held as const and never changed here.
 */
#include "tags/MCDlgTagValue.h"

#include "dicom/DicomTag.h"
#include "platform/ByteOrder.h"
#include "tags/MCDlgHelp.h"
#include "tags/MCValidatingEdits.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

// Selects the content so that typing replaces it. A null widget is ignored, as qobject_cast
// returns null for null.
void SelectAllAndFocus(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->selectAll();
    if (edit)
        edit->setFocus();
}

QFrame* EtchedFrame(MCDialogTemplate& layout, int x, int y, int width, int height)
{
    auto* frame = layout.Add<QFrame>(0, x, y, width, height);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->lower();
    return frame;
}

} // namespace

// Keeps only the pointer, so the element must outlive the dialog. The VR given here is what
// OnInitDialog later compares with the element's own.
MCDlgTagEditorBase::MCDlgTagEditorBase(const CDicomTag* element, QString vr, QWidget* parent)
    : MCInitDialog(parent), m_pTag(element), m_strVR(std::move(vr))
{
}

// Builds the common parts and returns the layout so that the subclass constructor can add its own
// controls to it. Pass false for valueFrame when the subclass draws its own frames.
MCDialogTemplate MCDlgTagEditorBase::Frame(int templateId, const char* caption, int width, int height, bool valueFrame)
{
    MCDialogTemplate layout(*this, templateId, QString::fromLatin1(caption), width, height);
    if (valueFrame) {
        EtchedFrame(layout, 7, 7, width - 14, 22);
        // The frame ends 25 units above the bottom edge and the buttons start 21 above it, which
        // leaves a gap of 4.
        EtchedFrame(layout, 7, 32, width - 14, height - 32 - 25);
        layout.Add<QLabel>(0, 13, 36, 60, 8, QStringLiteral("Value"));
    }
    m_pTagText = layout.Add<QLabel>(kTagTextId, 13, 14, width - 26, 8, QStringLiteral("Tag"));
    const int y = height - 7 - kButtonHeight;
    // Buttons are placed from the right edge: a width of 200 puts Help at 143, Cancel at 89 and OK
    // at 35.
    const int helpX = width - 7 - kButtonWidth;
    auto* ok = layout.Add<QPushButton>(IDOK, helpX - 2 * (kButtonWidth + 4), y, kButtonWidth, kButtonHeight, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, helpX - kButtonWidth - 4, y, kButtonWidth, kButtonHeight, QStringLiteral("Cancel"));
    auto* help = layout.Add<QPushButton>(kHelpId, helpX, y, kButtonWidth, kButtonHeight, QStringLiteral("Help..."));
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &MCDlgTagEditorBase::ShowHelp);
    return layout;
}

bool MCDlgTagEditorBase::OnInitDialog()
{
    // FillValue uses m_pTag without testing it, so a null element or one of another VR must be
    // stopped here.
    if (!m_pTag || m_pTag->GetTagVR() != m_strVR)
        return false;
    m_strTagName = m_pTag->GetName();
    m_pTagText->setText(m_strTagName);
    FillValue();
    // Must follow FillValue, so that the text just filled in is what gets selected.
    FocusFirstEdit();
    return true;
}

void MCDlgTagEditorBase::FocusFirstEdit() const
{
    SelectAllAndFocus(FirstEdit());
}

// Also called by MCDlgTagText::accept when a check answers with help instead of a message; focus
// goes back to the first edit afterwards.
void MCDlgTagEditorBase::ShowHelp()
{
    ShowVRHelp(this, m_strVR);
    FocusFirstEdit();
}

// A limit of 0 or less means no limit, and text of exactly maxChars passes. size() counts UTF-16
// units, so a character outside the basic plane counts as two.
bool MCDlgTagEditorBase::CheckLength(const QString& text, int maxChars, QWidget* edit)
{
    if (maxChars <= 0 || text.size() <= maxChars)
        return true;
    DataEntry::Refuse(edit, QString::fromLatin1(DataEntry::kEnterNoMoreThan).arg(maxChars));
    SelectAllAndFocus(edit);
    return false;
}

// --- Text editors

MCDlgTagText::MCDlgTagText(ValueEditor editor, const CDicomTag* element, const QString& characterSet, QWidget* parent)
    : MCDlgTagEditorBase(element, QString::fromLatin1(FindValueEditorTraits(editor)->vr), parent),
      m_strCharset(characterSet), m_Traits(*FindValueEditorTraits(editor))
{
    // The initialisers above dereference the traits, so the editor must have a traits entry;
    // MakeValueEditor tests this before it creates the dialog.
    const bool small = editor == ValueEditor::PNSmall;
    MCDialogTemplate layout = Frame(m_Traits.templateId, m_Traits.caption, m_Traits.widthUnits, m_Traits.heightUnits, !small);
    const int width = m_Traits.widthUnits - 26;
    if (small) {
        EtchedFrame(layout, 7, 7, m_Traits.widthUnits - 14, 44);
        // The small name editor is a single field under the control id of the first name
        // component; no value frame was requested for it, so it draws its own.
        m_pEdit = layout.Add<MCEditFiltered>(MCDlgTagPN::kFirstComponentId, 13, 28, width, 14, CharFilter::None);
    } else if (m_Traits.multiLine) {
        m_pEdit = layout.Add<MCEditMultiLine>(kValueId, 13, 46, 261, 166, m_Traits.maxChars);
    } else {
        m_pEdit = layout.Add<MCEditFiltered>(kValueId, 13, 46, width, 14, m_Traits.filter);
    }
    // Only the single-line edit gets its limit here; the multi-line one was given it on
    // construction.
    if (auto* filtered = qobject_cast<MCEditFiltered*>(m_pEdit))
        filtered->SetTypingLimit(m_Traits.maxChars);
}

// The multi-line edit separates lines with a bare line feed, and the value uses CR LF. Two lines
// "ab" and "cd" thus come back as 6 characters, not 5, and that is the length checked against
// maxChars.
QString MCDlgTagText::EditText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pEdit))
        return line->text();
    return static_cast<QPlainTextEdit*>(m_pEdit)->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The reverse of EditText: CR LF pairs become single line feeds for the multi-line edit.
void MCDlgTagText::SetEditText(const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pEdit))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(m_pEdit)->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void MCDlgTagText::FillValue()
{
    // The character set is passed on only for editors whose traits ask for it.
    m_strValue = EditableValueText(*m_pTag, m_Traits.takesCharacterSet ? m_strCharset : QString());
    SetEditText(m_strValue);
}

// Checks the length first, then the format for AE, AS and DA; the other editors have no format
// check here and rely on the default result. m_strValue is set only after everything has passed.
void MCDlgTagText::accept()
{
    const QString value = EditText();
    if (!CheckLength(value, m_Traits.maxChars, m_pEdit))
        return;
    ValueCheckResult result;
    if (m_Traits.editor == ValueEditor::AE)
        result = CheckApplicationEntity(value);
    else if (m_Traits.editor == ValueEditor::AS)
        result = CheckAgeString(value);
    else if (m_Traits.editor == ValueEditor::DA)
        result = CheckDate(value);
    if (result.check == ValueCheck::Refuse) {
        ShowStopMessage(this, result.message);
        FocusFirstEdit();
        return;
    }
    // This outcome also keeps the dialog open, but explains the VR instead of showing a message.
    if (result.check == ValueCheck::ShowHelp) {
        ShowHelp();
        return;
    }
    m_strValue = value;
    MCDlgTagEditorBase::accept();
}

// Uses the value kept by accept, not the edit's current text. The source element serves as the
// pattern for the new one.
std::unique_ptr<CDicomTag> MCDlgTagText::BuildResult(const QString& characterSet) const
{
    return MakeTextElement(*m_pTag, m_strValue, characterSet);
}

// --- Attribute tag

MCDlgTagAT::MCDlgTagAT(const CDicomTag* element, QWidget* parent) : MCDlgTagEditorBase(element, QStringLiteral("AT"), parent)
{
    const ValueEditorTraits& traits = *FindValueEditorTraits(ValueEditor::AT);
    MCDialogTemplate layout = Frame(traits.templateId, traits.caption, traits.widthUnits, traits.heightUnits, false);
    EtchedFrame(layout, 7, 7, traits.widthUnits - 14, 22);
    EtchedFrame(layout, 7, 32, traits.widthUnits - 14, 46);
    layout.Add<QLabel>(0, 13, 40, 40, 8, QStringLiteral("Group"));
    m_pGroup = layout.Add<MCEditHex>(kGroupId, 56, 38, 50, 14);
    layout.Add<QLabel>(0, 13, 58, 40, 8, QStringLiteral("Element"));
    m_pElement = layout.Add<MCEditHex>(kElementId, 56, 56, 50, 14);
}

void MCDlgTagAT::FillValue()
{
    // The value is two little-endian 16-bit numbers, group first, so 4 bytes are needed. Bytes 10
    // 00 20 00 show as "10" and "20", since %X adds no leading zeros. With fewer bytes both fields
    // keep their initial text.
    if (m_pTag->m_Data.GetHeldLength() >= 4) {
        m_nGroup = byteorder::LoadLE16(m_pTag->m_Data.m_pValue);
        m_nElement = byteorder::LoadLE16(m_pTag->m_Data.m_pValue + 2);
        m_strGroup = QString::asprintf("%X", m_nGroup);
        m_strElement = QString::asprintf("%X", m_nElement);
    }
    m_pGroup->setText(m_strGroup);
    m_pElement->setText(m_strElement);
}

QWidget* MCDlgTagAT::FirstEdit() const
{
    return m_pGroup;
}

void MCDlgTagAT::accept()
{
    m_strGroup = m_pGroup->text();
    m_strElement = m_pElement->text();
    if (m_strGroup.isEmpty() && m_strElement.isEmpty()) {
        // Nothing to store for an element that had no value: OK changes nothing, as Cancel.
        if (m_pTag->m_Data.GetHeldLength() < 4) {
            reject();
            return;
        }
        MCDlgTagEditorBase::accept();
        return;
    }
    // Reports the empty field and puts the cursor in it; the caller then returns, so the dialog
    // stays open. It is used when just one of the two fields is filled in.
    auto missing = [this](const QString& text, MCEditHex* edit) {
        Prompter().MessageBox(this, text, MessageIcon::Information, MessageButtons::Ok);
        SelectAllAndFocus(edit);
    };
    if (m_strGroup.isEmpty()) {
        missing(QStringLiteral("Please complete the Group value or press Cancel    "), m_pGroup);
        return;
    }
    if (m_strElement.isEmpty()) {
        missing(QStringLiteral("Please complete the Element value or press Cancel    "), m_pElement);
        return;
    }
    // Both fields are known to be filled here. They are read as hexadecimal and kept as 16-bit
    // numbers for BuildResult.
    m_nGroup = static_cast<uint16_t>(m_pGroup->GetHexValue());
    m_nElement = static_cast<uint16_t>(m_pElement->GetHexValue());
    MCDlgTagEditorBase::accept();
}

std::unique_ptr<CDicomTag> MCDlgTagAT::BuildResult(const QString&) const
{
    return MakeAttributeTagElement(*m_pTag, m_nGroup, m_nElement);
}

// --- Integer string

MCDlgTagIS::MCDlgTagIS(const CDicomTag* element, QWidget* parent) : MCDlgTagEditorBase(element, QStringLiteral("IS"), parent)
{
    const ValueEditorTraits& traits = *FindValueEditorTraits(ValueEditor::IS);
    MCDialogTemplate layout = Frame(traits.templateId, traits.caption, traits.widthUnits, traits.heightUnits, true);
    m_pEdit = layout.Add<MCEditFiltered>(kValueId, 13, 46, traits.widthUnits - 26, 14, CharFilter::Integer);
}

// Shows the parsed number rather than the stored text, so spaces or leading zeros in the original
// are not displayed.
void MCDlgTagIS::FillValue()
{
    m_nValue = m_pTag->GetNumberFromText();
    m_pEdit->setText(QString::asprintf("%d", m_nValue));
}

QWidget* MCDlgTagIS::FirstEdit() const
{
    return m_pEdit;
}

void MCDlgTagIS::accept()
{
    // ReadInt puts the number straight into m_nValue, and a false result keeps the dialog open.
    if (!DataEntry::ReadInt(m_pEdit, m_nValue))
        return;
    MCDlgTagEditorBase::accept();
}

std::unique_ptr<CDicomTag> MCDlgTagIS::BuildResult(const QString&) const
{
    return MakeIntegerElement(*m_pTag, m_nValue);
}

// --- Person's name

MCDlgTagPN::MCDlgTagPN(const CDicomTag* element, const QString& characterSet, QWidget* parent)
    : MCDlgTagEditorBase(element, QStringLiteral("PN"), parent), m_strCharset(characterSet)
{
    const ValueEditorTraits& traits = *FindValueEditorTraits(ValueEditor::PN);
    MCDialogTemplate layout = Frame(traits.templateId, traits.caption, traits.widthUnits, traits.heightUnits, false);
    EtchedFrame(layout, 7, 7, traits.widthUnits - 14, 22);
    EtchedFrame(layout, 7, 32, traits.widthUnits - 14, traits.heightUnits - 32 - 25);
    const char* const labels[] = {"Family Name", "Given Name", "Middle Name", "Name Prefix", "Name Suffix"};
    // Each label and edit pair takes 30 units, with labels at y 38, 68, 98, 128 and 158 and each
    // edit 10 below its label. Control ids run on from kFirstComponentId in the same order.
    for (int i = 0; i < 5; ++i) {
        const int y = 38 + i * 30;
        layout.Add<QLabel>(0, 13, y, 120, 8, QString::fromLatin1(labels[i]));
        auto* edit = layout.Add<MCEditFiltered>(kFirstComponentId + i, 13, y + 10, traits.widthUnits - 26, 14, CharFilter::None);
        edit->SetTypingLimit(traits.maxChars);
        m_Edits[size_t(i)] = edit;
    }
}

// Components and edits share one index, so the order made by SplitPersonName must match the labels
// set in the constructor.
void MCDlgTagPN::FillValue()
{
    m_Components = SplitPersonName(EditableValueText(*m_pTag, m_strCharset));
    for (size_t i = 0; i < m_Edits.size(); ++i)
        m_Edits[i]->setText(m_Components[i]);
}

QWidget* MCDlgTagPN::FirstEdit() const
{
    return m_Edits[0];
}

// The limit applies to each component on its own, not to the joined name. A component that is too
// long stops the loop with its edit focused and m_strValue unchanged.
void MCDlgTagPN::accept()
{
    for (size_t i = 0; i < m_Edits.size(); ++i) {
        if (!CheckLength(m_Edits[i]->text(), FindValueEditorTraits(ValueEditor::PN)->maxChars, m_Edits[i]))
            return;
        m_Components[i] = m_Edits[i]->text();
    }
    // Joined only once every component has passed; this is the text BuildResult stores.
    m_strValue = JoinPersonName(m_Components);
    MCDlgTagEditorBase::accept();
}

std::unique_ptr<CDicomTag> MCDlgTagPN::BuildResult(const QString& characterSet) const
{
    return MakeTextElement(*m_pTag, m_strValue, characterSet);
}

// Picks the dialog class for an editor kind. The text class takes every kind without a case of its
// own, PNSmall among them, provided that it has traits; otherwise the result is null and the
// caller must test for it.
std::unique_ptr<MCDlgTagEditorBase> MakeValueEditor(ValueEditor editor, const CDicomTag* element,
                                                    const QString& characterSet, QWidget* parent)
{
    switch (editor) {
    case ValueEditor::AT:
        return std::make_unique<MCDlgTagAT>(element, parent);
    case ValueEditor::IS:
        return std::make_unique<MCDlgTagIS>(element, parent);
    case ValueEditor::PN:
        return std::make_unique<MCDlgTagPN>(element, characterSet, parent);
    default:
        if (FindValueEditorTraits(editor))
            return std::make_unique<MCDlgTagText>(editor, element, characterSet, parent);
        return nullptr;
    }
}
