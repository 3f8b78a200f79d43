/*
 * Fills its whole rectangle with the colour last given to SetColor, black until then; update()
 * schedules the repaint that shows a new colour.
 */
#include "ui/MCColorButton.h"

#include <QPainter>

MCColorButton::MCColorButton(QWidget* parent) : QAbstractButton(parent)
{
    setAccessibleName(QStringLiteral("Colour"));
    setFocusPolicy(Qt::TabFocus);
}

void MCColorButton::SetColor(const QColor& colour)
{
    m_crColor = colour;
    // The swatch has no text, so its #rrggbb name is offered to screen readers.
    setAccessibleDescription(colour.name());
    update();
}

QSize MCColorButton::sizeHint() const
{
    return QSize(24, 16);
}

void MCColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_crColor);
}
