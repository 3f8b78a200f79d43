#pragma once
// A numeric edit box with a small drop button at its edge. The button (or Ctrl with the period
// key, of the main keyboard or the keypad) opens a borderless pop-up slider under it; moving
// the slider's thumb changes the value, and the control passes every change and the closing
// on to its dialog with its control id. Typed text is checked as it is typed: a text that is
// not a number of the range is selected whole, so the next key replaces it.
#include <QLineEdit>
#include <QPointer>

class QToolButton;

// The control's arithmetic, pure so it is tested without pixels.
namespace SliderArithmetic {
constexpr int kTrackLeft = 12;    // the thumb's x at the minimum
constexpr int kTrackLength = 100; // thumb positions 0..100
constexpr int kPopupWidth = 124;
constexpr int kPopupHeight = 20;
// The drop button's width: 8/10 of the client height.
int ButtonWidth(int clientHeight);
// The thumb (0..100) of a value; 0 for an empty range.
int Thumb(int value, int minimum, int maximum);
// The thumb and value at a mouse x in the pop-up.
int ThumbAt(int x);
int ValueAtThumb(int thumb, int minimum, int maximum);
// 0 a number of the range, 1 a number outside it, 2 not a number, 3 a lone sign.
int ValidateText(const QString& text, int minimum, int maximum);
// The text as the slider opens with it: its leading number (0 when none), clamped.
int OpeningValue(const QString& text, int minimum, int maximum);
// The lightened button-face colour the control paints on.
QColor Background(const QColor& buttonFace);
}  // namespace SliderArithmetic

class MCSliderPopup;

class MCSliderButton : public QLineEdit {
    Q_OBJECT
public:
    explicit MCSliderButton(QWidget* parent = nullptr, bool buttonLeft = false);
    ~MCSliderButton() override;

    int m_nValue = 0;
    int m_nMin = 0;
    int m_nMax = 100;

    // The id the control reports (from its "id<n>" object name; 0 without one).
    int ControlId() const;
    int ValidateText() const { return SliderArithmetic::ValidateText(text(), m_nMin, m_nMax); }
    void OpenSlider();
    MCSliderPopup* Popup() const { return m_pPopup; }
    QToolButton* DropButton() const { return m_pButton; }

Q_SIGNALS:
    void SliderValue(int value, int controlId);
    void SliderClosed(int value, int controlId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnPopupValue(int value);
    void OnPopupClosed(int value);
    void PlaceButton();

    bool m_bButtonLeft = false;
    QToolButton* m_pButton = nullptr;
    QPointer<MCSliderPopup> m_pPopup;
};

// The pop-up slider: a track of 100 pixels with a thumb under it, 124 x 20 pixels. It holds
// the mouse while open; arrows move the value by its step, Enter, Escape and Space close it, as
// do releasing the mouse button and switching to another application.
class MCSliderPopup : public QWidget {
    Q_OBJECT
public:
    MCSliderPopup(int value, int minimum, int maximum, QWidget* owner);

    int m_nValue = 0;
    int m_nThumb = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nStep = 1;  // one value unit per arrow key

    void Close();

Q_SIGNALS:
    void ValueChanged(int value);
    void Closed(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_bClosed = false;
};
