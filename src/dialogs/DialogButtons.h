#pragma once
// The push buttons along a dialog's edge: OK (1, the default, accepts), Cancel or Close (2,
// rejects) and Help (opens the dialog's help topic), placed in dialog units.
#include "ui/MCInPlaceEditList.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QDialog;
class QPushButton;
class MCDialogTemplate;

struct DialogButton {
    int id;        // 1 accept, 2 reject, any other id: help
    const char* text;
    int x, y;
    int width = 50;
};

// Adds the buttons (each 14 units high); the help buttons open helpId. Returns the first.
QPushButton* AddDialogButtons(MCDialogTemplate& layout, QDialog& dialog, std::initializer_list<DialogButton> buttons,
                              int helpId = 0);

// The four row-move buttons First (8032), Previous (8035), Next (8033) and Last (8034), 22 x 20
// units with their pictures and names, in a column from (x, y); each click calls move.
void AddRowMoveButtons(MCDialogTemplate& layout, QDialog& dialog, int x, int y,
                       const std::function<void(MCInPlaceEditList::RowMove)>& move);
