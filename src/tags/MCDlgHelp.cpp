#include "tags/MCDlgHelp.h"

#include "dicom/VRHelpText.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QPlainTextEdit>
#include <QPushButton>

MCDlgHelp::MCDlgHelp(QWidget*) : MCInitDialog(nullptr)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Help"), 227, 194);
    // A multi-line read-only edit on the button face with the arrow cursor, as the read-only
    // edit looks; it takes the focus so that the keys and the wheel scroll it.
    m_pText = layout.Add<QPlainTextEdit>(kTextId, 7, 7, 213, 160);
    m_pText->setReadOnly(true);
    m_pText->viewport()->setCursor(Qt::ArrowCursor);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = m_pText->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    m_pText->setPalette(colours);
    auto* ok = layout.Add<QPushButton>(IDOK, 88, 173, 50, 14, QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool MCDlgHelp::OnInitDialog()
{
    m_pText->setPlainText(QString(m_strText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_pText->setFocus();
    return true;
}

void ShowVRHelp(QWidget* parent, const QString& vr)
{
    MCDlgHelp help(parent);
    help.m_strText = VRHelpText(vr);
    RunModalDialog(help);
}
