/*
 * Creates push buttons shared by several dialogs and connects their clicks. The id decides what a
 * button of AddDialogButtons does, while each row-move button passes its own step to the caller's
 * callback. The connections use the dialog as context, so they end with it.
 */
#include "dialogs/DialogButtons.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"

#include <QDialog>
#include <QPushButton>
#include <QStyle>

QPushButton* AddDialogButtons(MCDialogTemplate& layout, QDialog& dialog, std::initializer_list<DialogButton> buttons,
                              int helpId)
{
    // Stays null when the list is empty.
    QPushButton* first = nullptr;
    for (const DialogButton& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text));
        if (!first)
            first = button;
        if (b.id == 1) {
            // Makes Enter press OK.
            button->setDefault(true);
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
        } else if (b.id == 2) {
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
        } else {
            QObject::connect(button, &QPushButton::clicked, &dialog, [helpId] { AppServices().HtmlHelp(helpId); });
        }
    }
    return first;
}

void AddRowMoveButtons(MCDialogTemplate& layout, QDialog& dialog, int x, int y,
                       const std::function<void(MCInPlaceEditList::RowMove)>& move)
{
    using RowMove = MCInPlaceEditList::RowMove;
    const struct {
        int id;
        const char* name;
        QStyle::StandardPixmap icon;
        RowMove move;
    } buttons[] = {{8032, "First", QStyle::SP_MediaSkipBackward, RowMove::First},
                   {8035, "Previous", QStyle::SP_ArrowUp, RowMove::Previous},
                   {8033, "Next", QStyle::SP_ArrowDown, RowMove::Next},
                   {8034, "Last", QStyle::SP_MediaSkipForward, RowMove::Last}};
    for (const auto& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, x, y, 22, 20);
        button->setIcon(dialog.style()->standardIcon(b.icon));
        button->setToolTip(QString::fromLatin1(b.name));
        button->setAccessibleName(QString::fromLatin1(b.name));
        // The callback is copied because clicks arrive long after the caller's reference may have
        // gone.
        QObject::connect(button, &QPushButton::clicked, &dialog, [move, step = b.move] { move(step); });
        // A height of 20 plus a gap of 4 puts the buttons at y, y + 24, y + 48 and y + 72.
        y += 24;
    }
}
