#pragma once
// An edit box meant only to show text: it takes no keyboard focus (so no caret), shows the
// arrow cursor and paints on the button-face colour. Values beside spins and sliders and
// read-only facts are shown in it.
#include <QLineEdit>

class MCEditDisabled : public QLineEdit {
    Q_OBJECT
public:
    explicit MCEditDisabled(QWidget* parent = nullptr);
};
