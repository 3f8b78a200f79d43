#include "tags/CDlgSequence.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "tags/ElementListView.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

const CDlgSequence::Ids CDlgSequence::kIds = {1016, 4000, 5003, 6505, 6506, 8016, 8017, 8018, 8022, 8021};
const CDlgSequence::Ids MCDlgSQListTag::kIds = {34436, 33042, 33063, 33203, 33204, 33302, 33314, 33315, 33316, 33317};

namespace {

constexpr std::array<int, 6> kColumnWidths = {60, 60, 130, 30, 50, 150};

} // namespace

CDlgSequence::CDlgSequence(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent)
    : CDlgSequence(kIds, kColumnWidths, helpId, header, characterSet, editable, parent)
{
}

CDlgSequence::CDlgSequence(const Ids& ids, const std::array<int, 6>& widths, int helpId, CDicomHeader* header,
                           const QString& characterSet, int editable, QWidget* parent)
    : MCInitDialog(parent), m_nHelpId(helpId), m_pHeader(header), m_bEditable(editable), m_strCharset(characterSet),
      m_strInheritedCharset(characterSet), m_Ids(ids), m_Widths(widths)
{
    Build();
}

void CDlgSequence::Build()
{
    MCDialogTemplate layout(*this, m_Ids.templateId, QStringLiteral("SQ Tag List"), 341, 282);
    auto* label = layout.Add<QLabel>(0, 14, 16, 33, 8, QStringLiteral("Block:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBlock = layout.Add<QComboBox>(m_Ids.block, 51, 13, 37, 14);
    const struct {
        int id;
        int x, y, width;
        const char* text;
    } buttons[] = {
        {m_Ids.deleteBlock, 99, 12, 54, "Delete Block"}, {m_Ids.insertBlock, 156, 12, 54, "Insert Block..."},
        {IDOK, 59, 261, 54, "Close"},                    {IDCANCEL, 117, 261, 50, "Cancel"},
        {m_Ids.editTag, 169, 261, 50, "Edit Tag..."},    {m_Ids.deleteTag, 223, 261, 54, "Delete Tag"},
        {m_Ids.insertTag, 280, 261, 54, "Insert Tag..."},
    };
    for (const auto& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text));
        button->setAutoDefault(false);
        if (b.id != IDOK)
            button->hide();
    }
    for (const QRect r : {QRect(7, 7, 327, 24), QRect(7, 236, 327, 20)}) {
        auto* frame = layout.Add<QFrame>(0, r.x(), r.y(), r.width(), r.height());
        frame->setFrameShape(QFrame::Box);
        frame->lower();
    }
    auto* separator = layout.Add<QFrame>(0, 106, 236, 1, 20);
    separator->setFrameShape(QFrame::VLine);
    m_pList = layout.Add<QTreeWidget>(m_Ids.list, 7, 40, 326, 194);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pHideZero = layout.Add<QCheckBox>(m_Ids.hideZero, 13, 241, 85, 10, QStringLiteral("Hide zero length fields"));
    m_pHidePrivate = layout.Add<QCheckBox>(m_Ids.hidePrivate, 112, 241, 82, 10, QStringLiteral("Hide private fields"));
    Button(IDOK)->setDefault(true);
    connect(Button(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBlock, &QComboBox::activated, this, &CDlgSequence::OnSelChangeBlock);
    connect(m_pHideZero, &QCheckBox::clicked, this, &CDlgSequence::OnBnClickedHideFields);
    connect(m_pHidePrivate, &QCheckBox::clicked, this, &CDlgSequence::OnBnClickedHideFields);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDlgSequence::OnDblClkTagList);
}

QPushButton* CDlgSequence::Button(int id) const
{
    return findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

bool CDlgSequence::OnInitDialog()
{
    SetupElementColumns(m_pList, m_Widths);
    m_bReady = true;
    if (m_pSequence)
        ReloadItems();
    if (m_bEditable) {
        Button(IDOK)->setText(QStringLiteral("OK"));
        for (int id : {IDCANCEL, m_Ids.editTag, m_Ids.deleteTag, m_Ids.insertTag, m_Ids.deleteBlock, m_Ids.insertBlock})
            Button(id)->show();
        Button(m_Ids.editTag)->setEnabled(false);
        Button(m_Ids.deleteTag)->setEnabled(false);
        const bool hasItems = m_pSequence && !m_pSequence->m_Children.empty();
        Button(m_Ids.insertTag)->setEnabled(hasItems);
        Button(m_Ids.deleteBlock)->setEnabled(hasItems);
    } else {
        // Close sits at the bottom right, where Insert Tag would be.
        Button(IDOK)->setGeometry(Button(m_Ids.insertTag)->geometry());
    }
    return true;
}

void CDlgSequence::ReloadItems()
{
    if (!IsReady())
        return;
    m_pBlock->clear();
    if (m_pSequence) {
        QStringList numbers;
        for (size_t i = 0; i < m_pSequence->m_Children.size(); ++i)
            numbers << QString::number(i + 1);
        m_pBlock->addItems(numbers);
    }
    m_nItem = 0;
    m_pBlock->setCurrentIndex(m_pBlock->count() > 0 ? 0 : -1);
    FillItemTagList();
}

void CDlgSequence::FillItemTagList()
{
    m_pList->clear();
    if (!m_pSequence || m_nItem < 0 || size_t(m_nItem) >= m_pSequence->m_Children.size())
        return;
    m_strCharset = ItemCharacterSet(*m_pSequence, uint32_t(m_nItem), m_strInheritedCharset);
    const ElementFilter filter{HeaderTab::All, m_bHideZeroLength != 0, m_bHidePrivate != 0};
    FillElementList(m_pList, BuildItemRows(*m_pSequence, uint32_t(m_nItem), filter, m_strCharset), ReadOnlyRowLook);
}

void CDlgSequence::OnSelChangeBlock(int index)
{
    m_nItem = index;
    if (m_pSequence)
        FillItemTagList();
}

void CDlgSequence::OnBnClickedHideFields()
{
    m_bHideZeroLength = m_pHideZero->isChecked() ? 1 : 0;
    m_bHidePrivate = m_pHidePrivate->isChecked() ? 1 : 0;
    FillItemTagList();
    m_pList->setFocus();
}

void CDlgSequence::OpenNested(CDicomTag* sequence)
{
    CDlgSequence nested(m_nHelpId, m_pHeader, m_strCharset, 0, this);
    nested.m_pSequence = sequence;
    nested.ReloadItems();
    RunModalDialog(nested);
}

void CDlgSequence::SayEmpty()
{
    Prompter().MessageBox(this, QStringLiteral("The sequence is empty    "), MessageIcon::None, MessageButtons::Ok);
}

void CDlgSequence::OnDblClkTagList()
{
    const auto tag = ItemTag(FirstSelectedItem(m_pList));
    if (!tag || !m_pSequence || m_nItem < 0)
        return;
    if (m_bEditable)
        return; // the editing mode edits the element instead
    CDicomTag* element = m_pSequence->FindTagInItem(uint32_t(m_nItem), tag->first, tag->second);
    if (!element)
        return;
    const bool explicitVR = !m_pHeader || m_pHeader->m_bExplicitVR;
    const ElementViewer viewer = ChooseElementViewer(*element, explicitVR, false);
    switch (viewer) {
    case ElementViewer::EmptySequence:
        SayEmpty();
        break;
    case ElementViewer::Sequence:
        OpenNested(element);
        break;
    case ElementViewer::Bytes:
    case ElementViewer::Numbers:
    case ElementViewer::Nothing:
        OpenValueViewer(viewer, *element, m_nHelpId, this);
        break;
    }
}

MCDlgSQListTag::MCDlgSQListTag(int helpId, CDicomHeader* header, const QString& characterSet, int editable, QWidget* parent)
    : CDlgSequence(kIds, kColumnWidths, helpId, header, characterSet, editable, parent)
{
}

void MCDlgSQListTag::OpenNested(CDicomTag* sequence)
{
    MCDlgSQListTag nested(m_nHelpId, m_pHeader, m_strCharset, 0, this);
    nested.m_pSequence = sequence;
    nested.ReloadItems();
    RunModalDialog(nested);
}
