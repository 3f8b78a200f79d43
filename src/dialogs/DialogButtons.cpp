#include "dialogs/DialogButtons.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"

#include <QDialog>
#include <QPushButton>

QPushButton* AddDialogButtons(MCDialogTemplate& layout, QDialog& dialog, std::initializer_list<DialogButton> buttons,
                              int helpId)
{
    QPushButton* first = nullptr;
    for (const DialogButton& b : buttons) {
        auto* button = layout.Add<QPushButton>(b.id, b.x, b.y, b.width, 14, QString::fromLatin1(b.text));
        if (!first)
            first = button;
        if (b.id == 1) {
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
