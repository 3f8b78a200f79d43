/*
 * Builds the dialog in code and keeps the checked radio button, the text of the edit and m_strUid
 * in step. Opening, the Generate button, the default action and a click on a kind all end in
 * OnBnClickedGenerate, which puts a new UID into the edit. The edit's textChanged signal then runs
 * OnEnChangeUid, so typed and generated text take the same path to m_strUid and to the state of
 * the copy button.
 */
#include "tags/MCDlgUIDGenerator.h"

#include "dicom/UidGenerator.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

MCDlgUIDGenerator::MCDlgUIDGenerator(int helpId, QWidget* parent) : MCInitDialog(parent), m_nHelpId(helpId)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("UID Generator"), 248, 103);
    m_pUid = layout.Add<QLineEdit>(kUidId, 7, 7, 234, 14);
    auto* group = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
    } kinds[] = {{kInstanceId, "SOP Instance UID"}, {kSeriesId, "Series Instance UID"}, {kStudyId, "Study Instance UID"}};
    // The loop index serves as array index, group id and later as m_nKind: 0 instance, 1 series, 2
    // study. The rows land at y = 30, 44 and 58.
    for (int kind = 0; kind < 3; ++kind) {
        m_pKinds[kind] = layout.Add<QRadioButton>(kinds[kind].id, 14, 30 + 14 * kind, 120, 10, QString::fromLatin1(kinds[kind].text));
        group->addButton(m_pKinds[kind], kind);
    }
    m_pKinds[0]->setChecked(true);
    auto* generate = layout.Add<QPushButton>(IDOK, 187, 28, 54, 14, QStringLiteral("Generate"));
    m_pCopy = layout.Add<QPushButton>(kCopyId, 187, 45, 54, 14, QStringLiteral("Copy to Clipboard"));
    auto* close = layout.Add<QPushButton>(IDCANCEL, 133, 82, 54, 14, QStringLiteral("Close"));
    auto* help = layout.Add<QPushButton>(kHelpId, 187, 82, 54, 14, QStringLiteral("Help..."));
    generate->setDefault(true);
    // Auto-default buttons take over Enter while they have the focus; switched off, Enter in the
    // edit stays with Generate.
    for (QPushButton* button : {m_pCopy, close, help})
        button->setAutoDefault(false);
    connect(generate, &QPushButton::clicked, this, &MCDlgUIDGenerator::OnBnClickedGenerate);
    connect(m_pCopy, &QPushButton::clicked, this, &MCDlgUIDGenerator::OnBnClickedCopyToClipboard);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        AppServices().HtmlHelp(m_nHelpId);
        m_pUid->setFocus();
    });
    // idClicked comes from clicks only, not from setChecked, so checking the first kind above
    // makes no UID; OnInitDialog makes the first one.
    connect(group, &QButtonGroup::idClicked, this, &MCDlgUIDGenerator::OnBnClickedGenerate);
    connect(m_pUid, &QLineEdit::textChanged, this, &MCDlgUIDGenerator::OnEnChangeUid);
}

bool MCDlgUIDGenerator::OnInitDialog()
{
    OnBnClickedGenerate();
    m_pUid->setFocus();
    return true;
}

void MCDlgUIDGenerator::OnBnClickedGenerate()
{
    for (int kind = 0; kind < 3; ++kind)
        if (m_pKinds[kind]->isChecked())
            m_nKind = kind;
    // Kinds other than 1 and 2 fall through to the instance root.
    const QString& root = m_nKind == 1 ? g_SeriesUidRoot : m_nKind == 2 ? g_StudyUidRoot : g_InstanceUidRoot;
    m_strUid = QString::fromLatin1(GenerateUid(root));
    m_pUid->setText(m_strUid);
    m_pUid->selectAll();
    m_pUid->setFocus();
}

void MCDlgUIDGenerator::OnBnClickedCopyToClipboard()
{
    m_strUid = m_pUid->text();
    m_pUid->selectAll();
    // QLineEdit::copy takes just the selected text, hence selectAll before it.
    m_pUid->copy();
    m_pUid->setFocus();
}

void MCDlgUIDGenerator::OnEnChangeUid()
{
    m_strUid = m_pUid->text();
    m_pCopy->setEnabled(!m_strUid.isEmpty());
}
