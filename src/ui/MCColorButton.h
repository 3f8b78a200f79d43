#pragma once
// A button that is nothing but a swatch of one colour: no text, no focus frame, no pressed
// look. The owner sets the colour; clicking it is the owner's cue to open the colour picker.
#include <QAbstractButton>
#include <QColor>

class MCColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MCColorButton(QWidget* parent = nullptr);

    void SetColor(const QColor& colour);
    QColor Color() const { return m_crColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_crColor = Qt::black;
};
