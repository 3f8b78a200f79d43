#pragma once
// An up-down pair of arrow buttons that only reports the step asked for: the up arrow (and the
// Up key) asks for -1, the down arrow (and the Down key) for +1, and the owner computes its
// value as value - delta with its own clamps, so the up arrow raises the value. The buttons
// repeat while held.
#include <QWidget>

class QToolButton;

class MCSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit MCSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

    // value - delta, clamped to minimum..maximum: what the owners compute.
    static int Apply(int value, int delta, int minimum, int maximum);

Q_SIGNALS:
    void DeltaPos(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* m_pUp = nullptr;
    QToolButton* m_pDown = nullptr;
};
