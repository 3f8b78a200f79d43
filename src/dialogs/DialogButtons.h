#pragma once
// The push buttons along a dialog's edge: OK (1, the default, accepts), Cancel or Close (2,
// rejects) and Help (opens the dialog's help topic), placed in dialog units.
#include <QString>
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
