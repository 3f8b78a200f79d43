/*
 * Shows text in a field that cannot be edited or focused, on the button background; it stays
 * enabled, so its text is not greyed.
 */
#include "ui/MCEditDisabled.h"

#include <QPalette>

MCEditDisabled::MCEditDisabled(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    setPalette(colours);
}
