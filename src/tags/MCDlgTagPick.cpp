/*
 * Runs three small dialogs in which a value is picked from a combo box while a text below explains
 * it. One helper builds the common layout, and each class then fills its list and connects the
 * combo's activated signal to its own handler. Callers set the members before the dialog runs,
 * since OnInitDialog reads them to choose the starting row. The handlers copy the picked row back
 * into those members, some of them before OK is pressed.
 */
#include "tags/MCDlgTagPick.h"

#include "dicom/DicomModality.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// The frame the three share: "Value" and its list, a text below in a frame, OK and Cancel.
struct PickLayout {
    QComboBox* list;
    QLabel* text;
};

// Derives all positions from the dialog size. For 212 by 105, the list is 160 wide and the buttons
// sit at y 84, OK at x 94 and Cancel at x 151, which leaves a margin of 7 to the right and below.
PickLayout BuildPick(QDialog& dialog, int templateId, const char* caption, int width, int height, int listId, int textId,
                     const QString& text)
{
    MCDialogTemplate layout(dialog, templateId, QString::fromLatin1(caption), width, height);
    layout.Add<QLabel>(0, 10, 12, 30, 8, QStringLiteral("Value"));
    auto* list = layout.Add<QComboBox>(listId, 42, 10, width - 52, 14);
    auto* frame = layout.Add<QFrame>(0, 7, 30, width - 14, height - 58);
    frame->setFrameShape(QFrame::Box);
    frame->lower();
    auto* label = layout.Add<QLabel>(textId, 12, 36, width - 24, height - 70, text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int y = height - 21;
    auto* ok = layout.Add<QPushButton>(IDOK, width - 118, y, 54, 14, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, width - 61, y, 54, 14, QStringLiteral("Cancel"));
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {list, label};
}

} // namespace

MCDlgTagTransferSyntax::MCDlgTagTransferSyntax(QWidget* parent) : MCInitDialog(parent)
{
    const PickLayout pick = BuildPick(*this, kTemplateId, "Transfer syntax UID", 212, 105, kValueId, kDescriptionId,
                                      QStringLiteral("Description"));
    m_pValue = pick.list;
    m_pDescription = pick.text;
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so
    // OnInitDialog sets the description itself.
    connect(m_pValue, &QComboBox::activated, this, &MCDlgTagTransferSyntax::OnValueChanged);
}

bool MCDlgTagTransferSyntax::OnInitDialog()
{
    // The combo is filled in the order of m_vecOffered, so a combo index is also an index into
    // that vector. Sorting or filtering one without the other would return the wrong UID.
    m_vecOffered = OfferedTransferSyntaxes(m_bAllowRle != 0, m_bAllowJpegLossless != 0, m_bOnlySavable, m_nBitsAllocated);
    for (const TransferSyntaxEntry& row : m_vecOffered)
        m_pValue->addItem(QString::fromLatin1(row.uid));
    // The offered list varies with the flags, so a preset index may lie past its end; it then
    // becomes no selection.
    if (m_nSelected >= int(m_vecOffered.size()))
        m_nSelected = -1;
    if (m_nSelected >= 0) {
        m_strUid = QString::fromLatin1(m_vecOffered[size_t(m_nSelected)].uid);
        m_strDescription = QString::fromLatin1(m_vecOffered[size_t(m_nSelected)].description);
        m_pDescription->setText(m_strDescription);
    }
    m_pValue->setCurrentIndex(m_nSelected);
    return true;
}

// Updates the index and the description but not m_strUid, which changes only on OK.
void MCDlgTagTransferSyntax::OnValueChanged()
{
    m_nSelected = m_pValue->currentIndex();
    if (m_nSelected >= 0 && size_t(m_nSelected) < m_vecOffered.size()) {
        m_strDescription = QString::fromLatin1(m_vecOffered[size_t(m_nSelected)].description);
        m_pDescription->setText(m_strDescription);
    }
}

// Reads the combo again and checks the index before it is used to look up the UID.
void MCDlgTagTransferSyntax::accept()
{
    m_nSelected = m_pValue->currentIndex();
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_vecOffered.size()) {
        reject();
        return;
    }
    m_strUid = QString::fromLatin1(m_vecOffered[size_t(m_nSelected)].uid);
    MCInitDialog::accept();
}

MCDlgTagSex::MCDlgTagSex(QWidget* parent) : MCInitDialog(parent)
{
    const PickLayout pick = BuildPick(*this, kTemplateId, "Patient's Sex", 186, 78, kValueId, kCaptionId, QStringLiteral("(Male)"));
    m_pValue = pick.list;
    m_pCaption = pick.text;
    // The rows are the values themselves, in order from 0, which is why the row index can serve
    // directly as m_nValue.
    m_pValue->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    connect(m_pValue, &QComboBox::activated, this, &MCDlgTagSex::OnSelChangeValue);
}

bool MCDlgTagSex::OnInitDialog()
{
    m_pValue->setCurrentIndex(m_nValue);
    // Setting the index in code does not emit activated, so the caption is refreshed by a direct
    // call.
    OnSelChangeValue();
    return true;
}

void MCDlgTagSex::OnSelChangeValue()
{
    m_nValue = m_pValue->currentIndex();
    // A value with no caption of its own leaves the previous m_strCaption in place.
    if (const QString caption = SexCaption(m_nValue); !caption.isEmpty())
        m_strCaption = caption;
    m_pCaption->setText(m_strCaption);
}

void MCDlgTagSex::accept()
{
    m_nValue = m_pValue->currentIndex();
    MCInitDialog::accept();
}

MCDlgTagModality::MCDlgTagModality(QWidget* parent) : MCInitDialog(parent)
{
    const PickLayout pick = BuildPick(*this, kTemplateId, "Modality", 212, 105, kValueId, kDescriptionId,
                                      QStringLiteral("Description"));
    m_pValue = pick.list;
    m_pDescription = pick.text;
    connect(m_pValue, &QComboBox::activated, this, &MCDlgTagModality::OnSelChangeValue);
}

bool MCDlgTagModality::OnInitDialog()
{
    // Entry 0 of the table is not offered, so combo row n shows table entry n + 1. The row index
    // is therefore not a table index, and the handler goes by the code text instead.
    for (size_t id = 1; id < g_ModalityTable.size(); ++id)
        m_pValue->addItem(QString::fromLatin1(g_ModalityTable[id].m_szCode));
    const char* code = CDicomModality::GetModalityCode(m_nModalityId);
    // MatchFixedString compares the whole text without regard to case. A missing, empty or
    // unlisted code selects nothing.
    m_pValue->setCurrentIndex(code && *code ? m_pValue->findText(QString::fromLatin1(code), Qt::MatchFixedString) : -1);
    OnSelChangeValue();
    return true;
}

// Stores the id and description as soon as a row is picked, so this class needs no accept of its
// own. Without a selection both members keep their values.
void MCDlgTagModality::OnSelChangeValue()
{
    if (m_pValue->currentIndex() < 0)
        return;
    // The byte array is held in a local because the lookups below receive a pointer into it.
    const QByteArray code = m_pValue->currentText().toLatin1();
    const char* description = CDicomModality::GetModalityDescription(code.constData());
    m_strDescription = description ? QString::fromLatin1(description) : QString();
    m_nModalityId = CDicomModality::GetModalityId(code.constData());
    m_pDescription->setText(m_strDescription);
}
