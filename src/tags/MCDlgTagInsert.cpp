/*
 * Asks for the group, element and VR of a tag to insert; a second small dialog asks for the size
 * type of a sequence. Each edit of the tag runs LookUpTag, which takes the description and VR from
 * the dictionary and decides whether the VR box and OK are usable; "From List..." does the same
 * from a picked row. The string members mirror the controls through FromControls and ToControls,
 * and accept has the last word on the VR before it stores the tag as numbers.
 */
#include "tags/MCDlgTagInsert.h"

#include "dicom/DicomDictionary.h"
#include "tags/MCDlgTagDictionary.h"
#include "tags/MCValidatingEdits.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The VRs accept lets through, in capitals. A valid-looking code that is not listed here, such as
// OF, is refused.
const char* const kInsertableVRs[] = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM",
                                      "UI", "UN", "UT", "AT", "FL", "FD", "SL", "SS", "UL", "US", "OB", "OW", "SQ"};

// The first dictionary row of the tag in table order.
const CDictionaryRow* FindDictionaryRow(int group, int element)
{
    // A tag that stands twice in the table gets its name and VR from the first row, whereas the
    // tag browser preselects the last one.
    const CDicomDictionary& dictionary = g_DicomDictionary;
    for (uint32_t i = 0; i < dictionary.m_nRowCount; ++i) {
        const CDictionaryRow& row = dictionary.m_pRows[i];
        if (row.group == group && row.element == element)
            return &row;
    }
    return nullptr;
}

} // namespace

// The comparison is case-sensitive: "US" passes, "us" does not. accept converts to capitals before
// it asks.
bool MCDlgTagInsert::IsInsertableVR(const QString& vr)
{
    for (const char* code : kInsertableVRs)
        if (vr == QLatin1String(code))
            return true;
    return false;
}

MCDlgTagInsert::MCDlgTagInsert(int helpId, QWidget* parent) : MCInitDialog(parent), m_nHelpId(helpId)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Insert Tag"), 242, 108);
    auto* frame = layout.Add<QFrame>(0, 7, 7, 228, 72);
    frame->setFrameShape(QFrame::Box);
    frame->lower();
    layout.Add<QLabel>(0, 13, 14, 40, 8, QStringLiteral("Group"));
    m_pGroup = layout.Add<MCEditTag>(kGroupId, 13, 24, 50, 14);
    layout.Add<QLabel>(0, 70, 14, 40, 8, QStringLiteral("Element"));
    m_pElement = layout.Add<MCEditTag>(kElementId, 70, 24, 50, 14);
    layout.Add<QLabel>(0, 127, 14, 30, 8, QStringLiteral("VR"));
    m_pVR = layout.Add<QLineEdit>(kVRId, 127, 24, 30, 14);
    m_pVR->setMaxLength(2);
    auto* fromList = layout.Add<QPushButton>(kFromListId, 175, 24, 54, 14, QStringLiteral("From List..."));
    m_pDescription = layout.Add<QLabel>(kDescriptionId, 13, 48, 216, 24, QStringLiteral("Description"));
    m_pDescription->setWordWrap(true);
    m_pOk = layout.Add<QPushButton>(IDOK, 77, 87, 50, 14, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 131, 87, 50, 14, QStringLiteral("Cancel"));
    auto* help = layout.Add<QPushButton>(kHelpId, 185, 87, 50, 14, QStringLiteral("Help..."));
    m_pOk->setDefault(true);
    // Keeps Enter on OK even when one of these buttons has had the focus.
    for (QPushButton* button : {fromList, cancel, help})
        button->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { AppServices().HtmlHelp(m_nHelpId); });
    connect(fromList, &QPushButton::clicked, this, &MCDlgTagInsert::OnBnClickedFromList);
    // textEdited reports typing only. ToControls writes with setText, so it does not start another
    // lookup.
    connect(m_pGroup, &QLineEdit::textEdited, this, &MCDlgTagInsert::LookUpTag);
    connect(m_pElement, &QLineEdit::textEdited, this, &MCDlgTagInsert::LookUpTag);
    connect(m_pVR, &QLineEdit::textEdited, this, &MCDlgTagInsert::OnEnChangeVR);
}

bool MCDlgTagInsert::OnInitDialog()
{
    // Both stay off until a lookup has found out whether the tag is complete and who supplies the
    // VR.
    m_pOk->setEnabled(false);
    m_pVR->setEnabled(false);
    m_pGroup->setFocus();
    return true;
}

// The description is left out, as the user cannot edit it.
void MCDlgTagInsert::FromControls()
{
    m_strGroup = m_pGroup->text();
    m_strElement = m_pElement->text();
    m_strVR = m_pVR->text();
}

void MCDlgTagInsert::ToControls()
{
    m_pGroup->setText(m_strGroup);
    m_pElement->setText(m_strElement);
    m_pVR->setText(m_strVR);
    m_pDescription->setText(m_strDescription);
}

// Every branch below sets m_strVR anew, so a change of the tag discards a VR typed before.
// GetTagNumber gives -1 where a field holds no usable number.
void MCDlgTagInsert::LookUpTag()
{
    FromControls();
    const int group = m_pGroup->GetTagNumber();
    const int element = m_pElement->GetTagNumber();
    if (const CDictionaryRow* row = FindDictionaryRow(group, element)) {
        m_strDescription = QString::fromUtf8(row->name);
        m_strVR = QString::fromLatin1(row->vr);
        // A VR from the dictionary is fixed and OK is ready; a row without one opens the box, and
        // OK waits for OnEnChangeVR.
        m_pVR->setEnabled(m_strVR.isEmpty());
        m_pOk->setEnabled(!m_strVR.isEmpty());
    } else {
        // Element 0000 is the group length, which DICOM writes as UL for any group. So group 0009
        // with element 0000 can be accepted at once, while an unknown tag 0009,0001 needs a typed
        // VR first.
        if (element != 0) {
            m_strVR.clear();
            m_pVR->setEnabled(group != -1 && element != -1);
        } else {
            m_strVR = QStringLiteral("UL");
            m_pVR->setEnabled(false);
        }
        // For an element other than 0000 the VR has just been cleared, so OK stays off until two
        // letters are typed.
        m_pOk->setEnabled(group != -1 && element != -1 && !m_strVR.isEmpty());
    }
    ToControls();
}

void MCDlgTagInsert::OnEnChangeVR()
{
    FromControls();
    // Only the length counts while typing; whether the code is in the list is checked in accept.
    m_pOk->setEnabled(m_strVR.size() == 2);
}

void MCDlgTagInsert::OnBnClickedFromList()
{
    MCDlgTagDictionary browser(0, 0);
    // A field without a number gives -1, which becomes FFFF here, the same value as the browser's
    // kNone.
    browser.m_nGroup = static_cast<uint16_t>(m_pGroup->GetTagNumber());
    browser.m_nElement = static_cast<uint16_t>(m_pElement->GetTagNumber());
    // On Cancel the fields, the VR and the state of OK stay as they were.
    if (RunModalDialog(browser) != IDOK)
        return;
    // Padded to four digits, the form in which the browser shows them: 16 gives "0010".
    m_strGroup = QString::asprintf("%04X", browser.m_nGroup);
    m_strElement = QString::asprintf("%04X", browser.m_nElement);
    if (const CDictionaryRow* row = FindDictionaryRow(browser.m_nGroup, browser.m_nElement)) {
        m_strDescription = QString::fromUtf8(row->name);
        m_strVR = QString::fromLatin1(row->vr);
        m_pOk->setEnabled(!m_strVR.isEmpty());
    } else {
        m_strVR.clear();
        m_pOk->setEnabled(false);
    }
    // After a pick the VR can still be changed, unlike in LookUpTag, which locks a VR from the
    // dictionary. The setText calls in ToControls do not run that lookup, so the box stays open.
    m_pVR->setEnabled(true);
    ToControls();
}

void MCDlgTagInsert::accept()
{
    FromControls();
    if (m_strVR.isEmpty()) {
        Prompter().MessageBox(this, QStringLiteral("Please insert a VR    "), MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    if (m_strVR.size() == 2) {
        // Written back so that the box shows what is checked and stored: "us" becomes "US".
        m_strVR = m_strVR.toUpper();
        m_pVR->setText(m_strVR);
        if (IsInsertableVR(m_strVR)) {
            // The numbers are stored only once the VR has passed, so a refused OK leaves m_nGroup
            // and m_nElement alone.
            m_nGroup = static_cast<uint16_t>(m_pGroup->GetTagNumber());
            m_nElement = static_cast<uint16_t>(m_pElement->GetTagNumber());
            MCInitDialog::accept();
            return;
        }
    }
    // Reached by a VR that is not two characters long and by one that is not in the list; the
    // dialog stays open for another try.
    Prompter().MessageBox(this, QStringLiteral("Please insert a valid VR    "), MessageIcon::Information, MessageButtons::Ok);
}

MCDlgSQSize::MCDlgSQSize(QWidget* parent) : MCInitDialog(parent)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("SQ Size Type"), 170, 76);
    auto* frame = layout.Add<QFrame>(0, 7, 7, 156, 42);
    frame->setFrameShape(QFrame::Box);
    frame->lower();
    layout.Add<QRadioButton>(kExplicitId, 15, 14, 120, 10, QStringLiteral("Explicit Size"));
    layout.Add<QRadioButton>(kUndefinedId, 15, 31, 120, 10, QStringLiteral("Undefined Size"));
    auto* ok = layout.Add<QPushButton>(IDOK, 58, 55, 50, 14, QStringLiteral("OK"));
    auto* help = layout.Add<QPushButton>(33301, 113, 55, 50, 14, QStringLiteral("Help..."));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 3, 55, 50, 14, QStringLiteral("Cancel"));
    cancel->hide();
    help->setAutoDefault(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool MCDlgSQSize::OnInitDialog()
{
    // Any value other than 1 selects Explicit Size. Radio buttons with the same parent exclude one
    // another, so checking one is enough.
    findChild<QRadioButton*>(ControlName(m_nSizeType == 1 ? kUndefinedId : kExplicitId))->setChecked(true);
    return true;
}

void MCDlgSQSize::accept()
{
    // Reading one button decides both cases: 1 for undefined, 0 for explicit. Without OK the
    // member keeps the opener's value.
    m_nSizeType = findChild<QRadioButton*>(ControlName(kUndefinedId))->isChecked() ? 1 : 0;
    MCInitDialog::accept();
}
