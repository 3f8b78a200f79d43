/*
 * Builds the About box wholly in its constructor: a vertical layout takes the name, version,
 * pointer width, legal text, two links and an OK button from top to bottom. The widgets are
 * children of the dialog, so Qt deletes them with it, and the class keeps no pointers to them. OK
 * is wired straight to accept().
 */
#include "app/AboutDialog.h"

#include "ui/ProductName.h"
#include "ui/DialogTemplate.h"
#include "platform/ProductVersion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString AboutText()
{
    return QStringLiteral(
               "Warning: this program is protected by copyright law. Unauthorised reproduction or "
               "distribution of this program, or any portion of it, may result in civil and criminal "
               "penalties.\r\n\r\n") +
           QStringLiteral(
               "This program is based in part on the work of the Independent JPEG Group (JPEG baseline "
               "and lossless JPEG) and on the OpenJPEG library (JPEG 2000).\r\n\r\n") +
           QStringLiteral(
               "Disclaimer. This program has no CE mark or FDA approval, and is not to be used for "
               "clinical purposes,or in any way to affect patient management.\r\n\r\n") +
           QStringLiteral("Copyright (C) Kandrelix. All rights reserved. ") + g_strMakerWebSite;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(TemplateName(1035));
    setWindowTitle(QStringLiteral("About ") + g_strProductName);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(g_strProductName, this);
    // The label's font is copied, changed and set again, so the bold name keeps the family and
    // size of the dialog's font.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    auto* version = new QLabel(QStringLiteral("Version ") + platform::ProductVersion(), this);
    layout->addWidget(version);
    // The pointer size is fixed when the program is compiled, so this tells the build and not the
    // machine: a 32-bit build on a 64-bit system still shows "(32 bit)".
    auto* bits = new QLabel(sizeof(void*) == 8 ? QStringLiteral("(64 bit)") : QStringLiteral("(32 bit)"), this);
    bits->setObjectName(ControlName(2012));
    layout->addWidget(bits);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(ControlName(7030));
    text->setReadOnly(true);
    text->setPlainText(AboutText());
    text->setMinimumSize(420, 180);
    layout->addWidget(text);
    // A single arg() fills both places marked %1, the link target and the text shown.
    auto* mail = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(g_strMakerSupportAddress), this);
    mail->setObjectName(ControlName(8502));
    mail->setOpenExternalLinks(true);
    layout->addWidget(mail);
    auto* web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(g_strMakerWebSite), this);
    web->setObjectName(ControlName(8501));
    web->setOpenExternalLinks(true);
    layout->addWidget(web);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // With the focus in the read-only text, the arrow and page keys scroll it as soon as the
    // dialog opens.
    text->setFocus();
}
