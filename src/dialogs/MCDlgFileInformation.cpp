/*
 * Shows a ready-made text in a read-only, unwrapped box coloured like a button face. The
 * constructor builds the box and DoModal copies m_strText into it just before the dialog runs, so
 * the opener must set the text first.
 */
#include "dialogs/MCDlgFileInformation.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QPlainTextEdit>
#include <QPushButton>

MCDlgFileInformation::MCDlgFileInformation(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34466, QStringLiteral("File Information"), 340, 240);
    m_pText = layout.Add<QPlainTextEdit>(32779, 7, 7, 326, 206);
    m_pText->setReadOnly(true);
    // Comes after setReadOnly, which sets the interaction flags itself. With these two the text
    // can still be selected by mouse or keyboard.
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pText->setCursorWidth(0);  // no caret: the text is only shown
    QPalette colours = m_pText->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    m_pText->setPalette(colours);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    m_pText->setFont(font);
    AddDialogButtons(layout, *this, {{1, "Close", 229, 219}, {33301, "Help...", 283, 219}}, kHelpId);
}

int MCDlgFileInformation::DoModal()
{
    // The text's line ends are "\r\n"; the box shows each as one line break.
    QString shown = m_strText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pText->setPlainText(shown);
    return RunModalDialog(*this);
}
