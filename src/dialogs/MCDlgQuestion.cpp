/*
 * Asks a question with four answers and reports them as flags. Each button passes its id to
 * Answer, which sets all four flags together and closes the dialog. Escape goes straight to reject
 * without Answer, so a fresh object then keeps its initial flags, which mean No.
 */
#include "dialogs/MCDlgQuestion.h"

#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

MCDlgQuestion::MCDlgQuestion(const QString& applicationTitle, QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34448, applicationTitle, 250, 80);
    auto* icon = layout.Add<QLabel>(32551, 7, 7, 21, 20);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    m_pText = layout.Add<QLabel>(33112, 36, 7, 207, 40);
    m_pText->setWordWrap(true);
    const struct {
        int id;
        const char* text;
        int x;
    } buttons[] = {{1, "Yes", 16}, {32400, "Yes to all", 73}, {2, "No", 130}, {32401, "No to all", 187}};
    for (const auto& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, 58, 50, 14, QString::fromLatin1(b.text));
        button->setDefault(b.id == 1);
        // The id is captured by value, since the button table is gone once the constructor
        // returns.
        connect(button, &QPushButton::clicked, this, [this, id = b.id] { Answer(id); });
    }
}

int MCDlgQuestion::DoModal()
{
    m_pText->setText(m_strText);
    return RunModalDialog(*this);
}

void MCDlgQuestion::Answer(int buttonId)
{
    // The "to all" answers set the plain flag too: 32400 gives m_bYes and m_bYesToAll 1, the other
    // two 0, and accepts.
    const bool yes = buttonId == 1 || buttonId == 32400;
    m_bYes = yes ? 1 : 0;
    m_bYesToAll = buttonId == 32400 ? 1 : 0;
    m_bNo = yes ? 0 : 1;
    m_bNoToAll = buttonId == 32401 ? 1 : 0;
    if (yes)
        accept();
    else
        reject();
}
