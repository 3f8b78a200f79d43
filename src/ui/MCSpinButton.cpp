/*
 * Stacks two auto-repeating arrow buttons and turns their clicks, and the Up and Down keys, into
 * one signal that carries -1 or +1. The widget holds no value of its own; the static Apply does
 * the arithmetic purely on the numbers passed to it.
 */
#include "ui/MCSpinButton.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

MCSpinButton::MCSpinButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pUp = new QToolButton(this);
    m_pDown = new QToolButton(this);
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    m_pUp->setAccessibleName(QStringLiteral("Up"));
    m_pDown->setAccessibleName(QStringLiteral("Down"));
    for (QToolButton* button : {m_pUp, m_pDown}) {
        button->setAutoRepeat(true);
        // With no focus on the buttons, a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(m_pUp, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(-1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(1); });
    setFocusPolicy(Qt::TabFocus);
}

int MCSpinButton::Apply(int value, int delta, int minimum, int maximum)
{
    if (maximum < minimum)
        return value;  // an empty range changes nothing
    // Widened before subtracting, so a value near the int limits cannot overflow. Value 5 with
    // delta -1 in 0..5 gives 6, clamped to 5.
    const long long wanted = static_cast<long long>(value) - delta;
    return static_cast<int>(std::clamp<long long>(wanted, minimum, maximum));
}

void MCSpinButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        Q_EMIT DeltaPos(-1);
    else if (event->key() == Qt::Key_Down)
        Q_EMIT DeltaPos(1);
    else
        QWidget::keyPressEvent(event);
}
