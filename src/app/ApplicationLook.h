#pragma once
// The application looks of Options > Application Look (205 to 219) as Qt styles and palettes:
// the classic looks (Windows 2000, Office XP, Windows XP) in Qt's "Windows" style, the others in
// "Fusion", each with the window, button and highlight colours of its namesake.
#include <QColor>
#include <QString>

struct ApplicationLook {
    QString style;      // a Qt style name
    QColor window;      // window and button face
    QColor highlight;   // selection
    bool dark = false;  // light text on dark faces
};

// The look of a command id 205..219 (211..214, which have no item, and unknown ids: the
// default, Office 2007 Blue).
ApplicationLook LookOf(unsigned id);
// Gives the application the look's style and palette.
void ApplyApplicationLook(unsigned id);
