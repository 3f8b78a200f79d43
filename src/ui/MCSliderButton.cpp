/*
 * Combines a number field with a drop-down slider. OpenSlider reads the field's text, brings it
 * into m_nMin..m_nMax and shows an MCSliderPopup; dragging or arrow keys there emit ValueChanged,
 * which the field passes on as SliderValue with its control id, and closing arrives once as
 * SliderClosed. These slots do not rewrite the field's text; that is left to the receiver of the
 * signals. SliderArithmetic holds the conversions between value and thumb position that opening,
 * mouse and keys share. Both classes keep an m_nValue, and the pop-up's is the one reported.
 */
#include "ui/MCSliderButton.h"

#include "ui/DataEntry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace SliderArithmetic {

int ButtonWidth(int clientHeight)
{
    return clientHeight * 8 / 10;
}

int Thumb(int value, int minimum, int maximum)
{
    // The subtraction is done in 64 bits because the span of the full int range does not fit in an
    // int.
    const long long range = std::llabs(static_cast<long long>(maximum) - minimum);
    // With a single possible value the thumb stays at the left end, and a division by zero is
    // avoided.
    if (range == 0)
        return 0;
    return int((static_cast<long long>(value) - minimum) * kTrackLength / range);
}

int ThumbAt(int x)
{
    return std::clamp(x - kTrackLeft, 0, kTrackLength);
}

int ValueAtThumb(int thumb, int minimum, int maximum)
{
    const double range = std::abs(static_cast<double>(maximum) - minimum);
    // The fraction is cut toward zero after the minimum is added: a quarter of the track gives 2
    // for 0..10 and -7 for -10..0. The two ends give exactly the minimum and the maximum.
    return int(range * thumb / kTrackLength + minimum);
}

int ValidateText(const QString& text, int minimum, int maximum)
{
    // A lone sign is the start of a number, so it gets its own code, which is not among those that
    // make keyPressEvent select the text.
    if (text == QStringLiteral("+") || text == QStringLiteral("-"))
        return 3;
    const std::optional<int> number = DataEntry::ParseStrictInt(text);
    if (!number) {
        // White space before the number is allowed, after it too; nothing else.
        return 2;
    }
    return (*number >= minimum && *number <= maximum) ? 0 : 1;
}

int OpeningValue(const QString& text, int minimum, int maximum)
{
    const int value = DataEntry::LeadingIntOrZero(text);
    // std::clamp is undefined when its limits are reversed, so a reversed range opens at its
    // minimum. A 250 read with 0..100 opens at 100.
    return maximum < minimum ? minimum : std::clamp(value, minimum, maximum);
}

QColor Background(const QColor& buttonFace)
{
    const int r = std::min(255, buttonFace.red() + buttonFace.red() / 10);
    const int g = std::min(255, buttonFace.green() + r / 10);
    const int b = std::min(255, buttonFace.blue() + r / 10);
    return QColor(r, g, b);
}

}  // namespace SliderArithmetic

MCSliderButton::MCSliderButton(QWidget* parent, bool buttonLeft) : QLineEdit(parent), m_bButtonLeft(buttonLeft)
{
    m_pButton = new QToolButton(this);
    m_pButton->setArrowType(Qt::DownArrow);
    m_pButton->setFocusPolicy(Qt::NoFocus);
    m_pButton->setCursor(Qt::ArrowCursor);
    m_pButton->setAccessibleName(QStringLiteral("Open slider"));
    connect(m_pButton, &QToolButton::clicked, this, &MCSliderButton::OpenSlider);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, SliderArithmetic::Background(colours.color(QPalette::Button)));
    setPalette(colours);
    PlaceButton();
}

MCSliderButton::~MCSliderButton()
{
    // The pop-up is a child window that Qt would delete later, from the base destructor; deleting
    // it here does so while this object is still whole.
    if (m_pPopup)
        delete m_pPopup.data();
}

int MCSliderButton::ControlId() const
{
    const QString name = objectName();
    // "id1001" gives 1001; a name without the prefix or the number gives 0.
    return name.startsWith(QStringLiteral("id")) ? name.mid(2).toInt() : 0;
}

void MCSliderButton::PlaceButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int clientHeight = std::max(0, height() - 2 * frame);
    const int width = SliderArithmetic::ButtonWidth(clientHeight);
    const int x = m_bButtonLeft ? frame : this->width() - frame - width;
    m_pButton->setGeometry(x, frame, width, clientHeight);
    setTextMargins(m_bButtonLeft ? width : 0, 0, m_bButtonLeft ? 0 : width, 0);
}

void MCSliderButton::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void MCSliderButton::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_pButton->setEnabled(isEnabled());
}

void MCSliderButton::OpenSlider()
{
    // One pop-up at a time. m_pPopup has to go null by itself when the closed pop-up is deleted.
    if (m_pPopup)
        return;
    m_nValue = SliderArithmetic::OpeningValue(text(), m_nMin, m_nMax);
    const int offset = SliderArithmetic::Thumb(m_nValue, m_nMin, m_nMax);
    // The thumb lies under the drop button.
    const QRect button = m_pButton->geometry();
    // Moving left by the thumb's offset cancels its position inside the pop-up, so the thumb
    // appears at the same spot whatever the value.
    const QPoint corner = mapToGlobal(QPoint(button.left() - offset - button.width() / 2, button.bottom() + 1));
    m_pButton->setDown(true);
    auto* popup = new MCSliderPopup(m_nValue, m_nMin, m_nMax, this);
    m_pPopup = popup;
    connect(popup, &MCSliderPopup::ValueChanged, this, &MCSliderButton::OnPopupValue);
    connect(popup, &MCSliderPopup::Closed, this, &MCSliderButton::OnPopupClosed);
    popup->move(corner.x() + 8, corner.y());
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

void MCSliderButton::OnPopupValue(int value)
{
    if (value >= m_nMin && value <= m_nMax)
        m_nValue = value;
    Q_EMIT SliderValue(value, ControlId());
}

void MCSliderButton::OnPopupClosed(int value)
{
    m_pButton->setDown(false);
    Q_EMIT SliderClosed(value, ControlId());
}

void MCSliderButton::keyPressEvent(QKeyEvent* event)
{
    // The button takes no focus, so this is the keyboard's way to the slider.
    if (event->key() == Qt::Key_Period && event->modifiers().testFlag(Qt::ControlModifier)) {
        OpenSlider();
        return;
    }
    const QString typed = event->text();
    if (typed == QStringLiteral(" "))
        return;
    // Backspace and similar keys carry no printable text and skip the check, so the field can be
    // emptied.
    const bool isCharacter = !typed.isEmpty() && typed[0].isPrint();
    const int remembered = m_nValue;
    QLineEdit::keyPressEvent(event);
    if (!isCharacter)
        return;
    const int result = ValidateText();
    if (result == 1 || result == 2) {
        m_nValue = remembered;
        selectAll();  // the next key replaces the text
    }
}

MCSliderPopup::MCSliderPopup(int value, int minimum, int maximum, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_nValue(minimum), m_nMin(minimum), m_nMax(maximum)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("sliderPopup"));
    setAccessibleName(QStringLiteral("Slider"));
    setFixedSize(SliderArithmetic::kPopupWidth, SliderArithmetic::kPopupHeight);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    if (minimum <= maximum) {
        const int clamped = std::clamp(value, minimum, maximum);
        m_nValue = clamped;
        m_nThumb = SliderArithmetic::Thumb(clamped, minimum, maximum);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            Close();
    });
}

void MCSliderPopup::Close()
{
    if (m_bClosed)
        return;
    // Set before emitting and closing: close() hides the pop-up, and hideEvent would otherwise
    // emit Closed a second time.
    m_bClosed = true;
    Q_EMIT Closed(m_nValue);
    close();
}

void MCSliderPopup::hideEvent(QHideEvent* event)
{
    // A click outside closes a pop-up: the owner hears of it like any other closing.
    QWidget::hideEvent(event);
    if (!m_bClosed) {
        m_bClosed = true;
        Q_EMIT Closed(m_nValue);
    }
}

void MCSliderPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const int left = SliderArithmetic::kTrackLeft;
    const int right = left + SliderArithmetic::kTrackLength;
    painter.setPen(Qt::black);
    painter.drawLine(left, 7, right, 7);
    painter.setPen(QColor(102, 102, 102));
    painter.drawLine(left, 6, right, 6);
    const int t = m_nThumb;
    // The grey line lies one pixel right of and below the black triangle, as its shadow; the
    // triangle's tip is at m_nThumb + 12.
    const QPoint grey[] = {{t + 8, 15}, {t + 18, 15}, {t + 13, 9}};
    painter.drawPolyline(grey, 3);
    painter.setPen(Qt::black);
    const QPoint black[] = {{t + 7, 14}, {t + 17, 14}, {t + 12, 8}, {t + 7, 14}};
    painter.drawPolyline(black, 4);
    // The raised edge around the whole pop-up.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void MCSliderPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int thumb = SliderArithmetic::ThumbAt(int(event->position().x()));
    const int value = SliderArithmetic::ValueAtThumb(thumb, m_nMin, m_nMax);
    // Several thumb positions can share a value; moves between them neither repaint nor emit, and
    // the thumb stays where it was.
    if (value == m_nValue)
        return;
    m_nThumb = thumb;
    m_nValue = value;
    update();
    Q_EMIT ValueChanged(value);
}

void MCSliderPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Close();
}

void MCSliderPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        // The last step is shortened: at 98 with a step of 5 and a maximum of 100 the value
        // becomes 100.
        if (m_nValue < m_nMax)
            m_nValue = std::min(m_nMax, m_nValue + m_nStep);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        if (m_nValue > m_nMin)
            m_nValue = std::max(m_nMin, m_nValue - m_nStep);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Escape closes like Enter: the value is reported as it stands, not put back.
    case Qt::Key_Escape:
    case Qt::Key_Space:
        Close();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The thumb follows the keys.
    m_nThumb = SliderArithmetic::Thumb(m_nValue, m_nMin, m_nMax);
    update();
    // Also sent when the value was already at its end and did not change.
    Q_EMIT ValueChanged(m_nValue);
}
