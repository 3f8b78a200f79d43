#include "inspect/MCWndHexEditor.h"

#include "platform/CodePage.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLightGrey(224, 224, 224);
const QColor kCaretRowYellow(224, 224, 64);
const QColor kSelectedBlue(0, 0, 224);
const QColor kSelectedCyan(164, 255, 255);
const QColor kCaretRed(255, 0, 0);
const QColor kHeaderFill(238, 216, 128);

constexpr int kTimerMs = 100;
constexpr int kPageScroll = 10;
constexpr uint32_t kLongestString = 254;

bool IsShownCharacter(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7A;
}

int HexDigitValue(QChar character)
{
    const ushort c = character.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <typename T>
T ReadLittleEndian(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&out, &value, 8);
    } else {
        const auto narrow = static_cast<std::conditional_t<sizeof(T) == 4, uint32_t,
                                std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>(value);
        std::memcpy(&out, &narrow, sizeof(T));
    }
    return out;
}

} // namespace

MCWndHexEditor::MCWndHexEditor(QWidget* parent) : QWidget(parent), m_Font(QStringLiteral("MS Sans Serif"))
{
    m_Font.setPointSize(8);
    setObjectName(QStringLiteral("id%1").arg(kControlId));
    setFont(m_Font);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setRange(0, 0);
    m_pScrollBar->setSingleStep(1);
    m_pScrollBar->setPageStep(kPageScroll);
    m_pScrollBar->setFocusPolicy(Qt::NoFocus);
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_pScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderToMaximum) {
            // The bottom request puts the last row at the top, as the End key does.
            QMetaObject::invokeMethod(this, [this] { ScrollToBottom(); }, Qt::QueuedConnection);
        }
    });
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, [this] { AutoScrollStep(QCursor::pos()); });
    CalcLayout();
}

MCWndHexEditor::~MCWndHexEditor()
{
    std::free(m_pBackup);
}

bool MCWndHexEditor::Create(QWidget* parent, bool editable)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_bEditable = editable;
    m_pScrollBar->hide();
    CalcLayout();
    m_Timer.start();
    show();
    return true;
}

void MCWndHexEditor::CalcLayout()
{
    const QFontMetrics metrics(m_Font);
    HexTextMetrics measured;
    measured.offsetWidth = metrics.horizontalAdvance(QStringLiteral("FFFFFFFFH: "));
    measured.hexWidth = metrics.horizontalAdvance(QStringLiteral(" 00 "));
    measured.charWidth = metrics.horizontalAdvance(QStringLiteral("0")) + 2;
    measured.rowHeight = metrics.height() + 4;
    m_Geometry = CHexGeometry(measured);
    m_nTextHeight = metrics.height();
    for (int value = 0; value < 256; ++value) {
        const QString hex = QString::asprintf("%02X", value);
        const QString character = IsShownCharacter(uint8_t(value)) ? QString(QChar(value)) : QStringLiteral(".");
        m_HexTexts[value] = QStaticText(hex);
        m_HexTexts[value].prepare(QTransform(), m_Font);
        m_HexTexts[value].setTextFormat(Qt::PlainText);
        m_CharTexts[value] = QStaticText(character);
        m_CharTexts[value].setTextFormat(Qt::PlainText);
        m_CharTexts[value].prepare(QTransform(), m_Font);
        m_HexTextWidths[value] = metrics.horizontalAdvance(hex);
        m_CharTextWidths[value] = metrics.horizontalAdvance(character);
    }
    // After a change of layout the next digit typed is a high nibble: a half-typed byte is
    // not continued in a window that was resized or moved.
    m_bLowNibble = false;
    PlaceScrollBar();
}

void MCWndHexEditor::PlaceScrollBar()
{
    const int width = m_pScrollBar->sizeHint().width();
    const int top = HeaderHeight();
    m_pScrollBar->setGeometry(this->width() - width, top, width, std::max(0, height() - top));
}

QRect MCWndHexEditor::ClientRect() const
{
    const int scrollWidth = m_pScrollBar->isVisible() ? m_pScrollBar->width() : 0;
    return QRect(0, HeaderHeight(), std::max(0, width() - scrollWidth), std::max(0, height() - HeaderHeight()));
}

QPoint MCWndHexEditor::ToClient(QPoint widgetPoint) const
{
    return widgetPoint - QPoint(0, HeaderHeight());
}

uint32_t MCWndHexEditor::ScrollPosition() const
{
    return uint32_t(std::max(0, m_pScrollBar->value()));
}

void MCWndHexEditor::SetScrollPosition(uint32_t position)
{
    m_pScrollBar->setValue(int(std::min<uint32_t>(position, uint32_t(m_pScrollBar->maximum()))));
    update();
}

void MCWndHexEditor::ScrollToBottom()
{
    SetScrollPosition(m_nRows > 0 ? m_nRows - 1 : 0);
}

void MCWndHexEditor::UpdateRows()
{
    m_nRows = CHexGeometry::RowCount(m_nSize);
    m_pScrollBar->setRange(0, int(std::min<uint32_t>(m_nRows, 0x7FFFFFFF)));
    m_pScrollBar->setVisible(m_nRows > 0);
}

bool MCWndHexEditor::Has(uint32_t bytes) const
{
    return m_pData && m_nCaret < m_nSize && uint64_t(m_nCaret) + bytes <= m_nSize;
}

void MCWndHexEditor::Notify(int id)
{
    Q_EMIT Command(id);
}

// --- Data.

void MCWndHexEditor::SetData(uint8_t* bytes, uint32_t size, bool keepBackup)
{
    m_pData = bytes;
    m_nSize = bytes ? size : 0;
    m_nCaret = m_nCaretRow = m_nPrevCaret = m_nPrevCaretRow = kNoIndex;
    if (keepBackup && bytes) {
        std::free(m_pBackup);
        m_pBackup = nullptr;
        m_nBackupSize = 0;
        m_pBackup = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(size, 1)));
        if (!m_pBackup) {
            m_pData = nullptr;
            m_nSize = 0;
        } else {
            std::memcpy(m_pBackup, bytes, size);
            m_nBackupSize = size;
        }
    }
    UpdateRows();
    m_pScrollBar->setValue(0);
    update();
}

void MCWndHexEditor::SelectRange(uint32_t first, uint32_t last)
{
    // A range reaching past the bytes leaves a shown selection (anchor or end set) as it is;
    // with none shown, it shows the bytes there are. Both -1 always clears.
    const bool clears = first == kNoIndex && last == kNoIndex;
    const bool selectionShown = m_nSelStart != kNoIndex || m_nSelEnd != kNoIndex;
    if ((first >= m_nSize || last >= m_nSize) && selectionShown && !clears)
        return;
    if (first != kNoIndex && first < m_nSize && last != kNoIndex && last >= m_nSize)
        last = m_nSize - 1;
    m_nSelStart = first;
    m_nSelEnd = last;
    m_nCaret = m_nCaretRow = kNoIndex;
    if (first == kNoIndex && last == kNoIndex) {
        SetScrollPosition(0);
    } else if (first != kNoIndex) {
        const uint32_t row = first / kBytesPerRow;
        const uint32_t firstRow = FirstRow();
        const uint32_t lastRow = m_Geometry.LastRow(firstRow, ClientRect().height(), m_nRows);
        if (firstRow == kNoIndex || row < firstRow || row > lastRow)
            SetScrollPosition(row);
    }
    update();
}

void MCWndHexEditor::ShowNothing()
{
    m_nSelStart = m_nSelEnd = kNoIndex;
    m_nCaret = m_nCaretRow = kNoIndex;
    SetScrollPosition(0);
    update();
}

void MCWndHexEditor::DeleteSelection()
{
    if (!m_pData)
        return;
    auto removeBytes = [this](uint32_t from, uint32_t count) {
        std::memmove(m_pData + from, m_pData + from + count, m_nSize - from - count);
        m_nSize -= count;
        if (m_nSize == 0) {
            std::free(m_pData);
            m_pData = nullptr;
        } else if (auto* smaller = static_cast<uint8_t*>(std::realloc(m_pData, m_nSize))) {
            m_pData = smaller;
        }
    };
    if (HasSelection() && m_nSelStart < m_nSize && m_nSelEnd < m_nSize) {
        removeBytes(m_nSelStart, m_nSelEnd - m_nSelStart + 1);
        m_nCaret = m_nCaretRow = kNoIndex;
        m_nSelStart = m_nSelEnd = kNoIndex;
    } else if (m_nCaret < m_nSize) {
        removeBytes(m_nCaret, 1);
    } else {
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = 0;
    }
    UpdateRows();
    update();
}

void MCWndHexEditor::Reload()
{
    m_nCaret = m_nCaretRow = kNoIndex;
    m_nSelStart = m_nSelEnd = kNoIndex;
    m_bLowNibble = false;
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    if (m_pBackup && m_nBackupSize > 0) {
        m_pData = static_cast<uint8_t*>(std::malloc(m_nBackupSize));
        if (m_pData) {
            std::memcpy(m_pData, m_pBackup, m_nBackupSize);
            m_nSize = m_nBackupSize;
        }
    }
    UpdateRows();
    update();
}

// --- Value readers.

QString MCWndHexEditor::GetCharAtCaret() const
{
    if (!Has(1))
        return {};
    const uint8_t byte = m_pData[m_nCaret];
    return IsShownCharacter(byte) ? QString(QChar(byte)) : QStringLiteral(".");
}

QString MCWndHexEditor::GetSignedByteAtCaret() const
{
    return Has(1) ? QString::number(int(int8_t(m_pData[m_nCaret]))) : QString();
}

QString MCWndHexEditor::GetUnsignedByteAtCaret() const
{
    return Has(1) ? QString::number(unsigned(m_pData[m_nCaret])) : QString();
}

QString MCWndHexEditor::GetSignedShortAtCaret() const
{
    return Has(2) ? QString::number(ReadLittleEndian<int16_t>(m_pData + m_nCaret)) : QString();
}

QString MCWndHexEditor::GetUnsignedShortAtCaret() const
{
    return Has(2) ? QString::number(ReadLittleEndian<uint16_t>(m_pData + m_nCaret)) : QString();
}

QString MCWndHexEditor::GetLongAtCaret() const
{
    return Has(4) ? QString::number(ReadLittleEndian<int32_t>(m_pData + m_nCaret)) : QString();
}

QString MCWndHexEditor::GetUnsignedLongAtCaret() const
{
    return Has(4) ? QString::number(ReadLittleEndian<uint32_t>(m_pData + m_nCaret)) : QString();
}

QString MCWndHexEditor::GetFloatAtCaret() const
{
    return Has(4) ? QString::asprintf("%e", double(ReadLittleEndian<float>(m_pData + m_nCaret))) : QString();
}

QString MCWndHexEditor::GetDoubleAtCaret() const
{
    return Has(8) ? QString::asprintf("%e", ReadLittleEndian<double>(m_pData + m_nCaret)) : QString();
}

QString MCWndHexEditor::GetStringAtCaret() const
{
    if (!Has(1))
        return {};
    uint32_t end = m_nCaret;
    while (end < m_nSize && m_pData[end] >= 0x20 && m_pData[end] < 0x7A)
        ++end;
    const uint32_t length = end - m_nCaret;
    if (length == 0 || length > kLongestString)
        return {};
    return platform::CodePageToUnicode(0, QByteArrayView(reinterpret_cast<const char*>(m_pData + m_nCaret), length));
}

QString MCWndHexEditor::GetCaretPosition() const
{
    return Has(1) ? QString::number(m_nCaret) : QString();
}

// --- Mouse.

HexHit MCWndHexEditor::HitTest(QPoint clientPoint)
{
    const HexHit hit = m_Geometry.HitTest(clientPoint, m_pData != nullptr, FirstRow());
    if (hit.index != kNoIndex)
        m_bCharPane = hit.charPane;
    return hit;
}

bool MCWndHexEditor::SetCaretFromPoint(QPoint clientPoint)
{
    m_nPrevCaret = m_nCaret;
    m_nPrevCaretRow = m_nCaretRow;
    m_nCaret = m_nCaretRow = kNoIndex;
    if (m_pData && clientPoint.x() > m_Geometry.Metrics().offsetWidth && clientPoint.y() >= 0) {
        m_nCaretRow = FirstRow() + uint32_t(clientPoint.y() / m_Geometry.RowHeight());
        m_nCaret = HitTest(clientPoint).index;
        if (m_nCaret >= m_nSize)
            m_nCaret = m_nCaretRow = kNoIndex;
    }
    update();
    Notify(kCaretChanged);
    return m_nCaret != kNoIndex;
}

void MCWndHexEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = ToClient(event->position().toPoint());
    if (!m_bEditable) {
        m_nCaret = HitTest(point).index;
        m_nCaretRow = kNoIndex;
        m_nSelStart = m_nSelEnd = kNoIndex;
        QWidget::mousePressEvent(event);
        Notify(kCaretChanged);
        m_nCaret = kNoIndex;
        setFocus(Qt::MouseFocusReason);
        update();
        return;
    }
    m_bCaptured = true;
    if (m_pData) {
        m_bLowNibble = false;
        m_nCaret = m_nCaretRow = kNoIndex;
        m_nSelStart = m_nSelEnd = kNoIndex;
        SetCaretFromPoint(point);
        Notify(kCaretChanged);
        m_nSelStart = HitTest(point).index;
        m_bSelecting = m_nSelStart < m_nSize;
    }
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void MCWndHexEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bEditable && m_pData && m_bSelecting) {
        const uint32_t index = HitTest(ToClient(event->position().toPoint())).index;
        if (index != kNoIndex && index != m_nSelStart && index <= m_nSize) {
            const uint32_t end = index == m_nSize ? m_nSize - 1 : index;
            m_nSelEnd = std::max(end, m_nSelStart);
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void MCWndHexEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bEditable && m_bCaptured) {
        m_bCaptured = false;
        if (m_pData && m_bSelecting) {
            m_bSelecting = false;
            if (!HasSelection()) {
                m_nSelStart = m_nSelEnd = kNoIndex;
                SetCaretFromPoint(ToClient(event->position().toPoint()));
            }
            update();
            Notify(kSelectionFinished);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void MCWndHexEditor::AutoScrollStep(QPoint cursorOnScreen)
{
    if (!m_pData || !m_bSelecting)
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const int windowTop = topLeft.y();
    const int windowBottom = topLeft.y() + height();
    if (cursorOnScreen.y() >= windowTop && cursorOnScreen.y() <= windowBottom)
        return;
    const int d = cursorOnScreen.y() - windowBottom;
    const uint32_t firstRow = FirstRow();
    if ((m_nRows == 0 && d > 0) || (firstRow == 0 && d < 0))
        return;
    const int64_t wanted = int64_t(firstRow == kNoIndex ? 0 : firstRow) + d;
    m_pScrollBar->setValue(int(std::clamp<int64_t>(wanted, 0, m_pScrollBar->maximum())));
    QPoint client = ToClient(mapFromGlobal(cursorOnScreen));
    client.setY(std::clamp(client.y(), 0, ClientRect().height()));
    const uint32_t index = HitTest(client).index;
    if (index != kNoIndex && index != m_nSelStart && m_nSelStart != kNoIndex)
        m_nSelEnd = std::max(index, m_nSelStart);
    update();
}

void MCWndHexEditor::wheelEvent(QWheelEvent* event)
{
    const int position = m_pScrollBar->value();
    m_pScrollBar->setValue(event->angleDelta().y() < 0 ? position + 1 : position - 1);
    update();
    event->accept();
}

// --- Keyboard.

bool MCWndHexEditor::MoveCaretByKey(int key)
{
    const uint32_t visible = uint32_t(std::max(0, VisibleRows()));
    const uint32_t page = kBytesPerRow * visible;
    const uint32_t last = m_nSize - 1;
    switch (key) {
    case Qt::Key_Up:
        if (m_nCaret == kNoIndex || m_nCaretRow == 0 || m_nCaretRow == kNoIndex)
            return false;
        m_nCaretRow -= 1;
        m_nCaret -= kBytesPerRow;
        return true;
    case Qt::Key_Down:
        if (m_nCaretRow == kNoIndex || m_nCaretRow >= m_nRows - 1 || m_nCaret == kNoIndex)
            return false;
        m_nCaretRow += 1;
        m_nCaret = std::min(m_nCaret + kBytesPerRow, last);
        return true;
    case Qt::Key_Left:
        if (m_nCaret == 0 || m_nCaret == kNoIndex)
            return false;
        m_nCaret -= 1;
        if (m_nCaret % kBytesPerRow == 15 && m_nCaretRow > 0 && m_nCaretRow != kNoIndex)
            m_nCaretRow -= 1;
        return true;
    case Qt::Key_Right:
        if (m_nCaret == kNoIndex || m_nCaret >= last)
            return false;
        m_nCaret += 1;
        if (m_nCaret % kBytesPerRow == 0 && m_nCaretRow < m_nRows - 1)
            m_nCaretRow += 1;
        return true;
    case Qt::Key_PageUp:
        if (m_nCaret == kNoIndex)
            return false;
        m_nCaret = m_nCaret > page ? m_nCaret - page : 0;
        m_nCaretRow = std::min(m_nCaret / kBytesPerRow, m_nRows - 1);
        return true;
    case Qt::Key_PageDown: {
        const uint64_t moved = m_nCaret == kNoIndex ? uint64_t(page) - 1 : uint64_t(m_nCaret) + page;
        m_nCaret = uint32_t(std::min<uint64_t>(moved, last));
        m_nCaretRow = std::min(m_nCaret / kBytesPerRow, m_nRows - 1);
        return true;
    }
    case Qt::Key_Home:
        m_nCaret = 0;
        m_nCaretRow = 0;
        return true;
    case Qt::Key_End:
        m_nCaret = last;
        m_nCaretRow = m_nRows - 1;
        return true;
    default:
        return false;
    }
}

void MCWndHexEditor::keyPressEvent(QKeyEvent* event)
{
    if (!m_bEditable || !m_pData) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        m_nCaret = m_nCaretRow = kNoIndex;
        m_nSelStart = 0;
        m_nSelEnd = m_nSize - 1;
        update();
        return;
    }
    if (MoveCaretByKey(key)) {
        SetScrollPosition(m_nCaretRow);
        update();
        Notify(kCaretChanged);
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) {
        TypeCharacter(text.at(0));
        return;
    }
    QWidget::keyPressEvent(event);
}

void MCWndHexEditor::TypeCharacter(QChar character)
{
    if (!m_pData || m_nCaret >= m_nSize)
        return;
    uint8_t& byte = m_pData[m_nCaret];
    const bool lastByte = m_nCaret == m_nSize - 1;
    if (m_bCharPane) {
        const ushort code = character.unicode();
        if (code < 0x20 || code > 0x7A)
            return;
        byte = uint8_t(code);
        if (!lastByte)
            ++m_nCaret;
    } else {
        const int digit = HexDigitValue(character);
        if (digit < 0)
            return;
        if (!m_bLowNibble) {
            byte = uint8_t((byte & 0x0F) | (digit << 4));
            m_bLowNibble = true;
        } else {
            byte = uint8_t((byte & 0xF0) | digit);
            m_bLowNibble = false;
            if (!lastByte)
                ++m_nCaret;
        }
    }
    EnsureCaretVisible();
}

bool MCWndHexEditor::EnsureCaretVisible()
{
    if (!m_pData || m_nCaret == kNoIndex || m_nCaretRow == kNoIndex)
        return false;
    const uint32_t first = FirstRow() == kNoIndex ? 0 : FirstRow();
    const uint64_t lastVisible = uint64_t(first) + uint32_t(std::max(0, VisibleRows()));
    const uint32_t caretRow = m_nCaret / kBytesPerRow;
    if (uint64_t(m_nCaret) >= kBytesPerRow * std::min<uint64_t>(lastVisible, m_nRows))
        SetScrollPosition(first + 1);
    else if (caretRow < first || caretRow > lastVisible)
        SetScrollPosition(caretRow);
    m_nCaretRow = caretRow;
    update();
    Notify(kCaretChanged);
    return true;
}

// --- Layout events.

void MCWndHexEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CalcLayout();
}

void MCWndHexEditor::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    CalcLayout();
}

// --- Painting.

void MCWndHexEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_Font);
    DrawHeader(painter);
    const QRect client = ClientRect();
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    painter.fillRect(QRect(0, 0, client.width(), client.height()), kWhite);
    const uint32_t firstRow = FirstRow();
    const int visibleRows = VisibleRows();
    DrawOffsets(painter, firstRow, visibleRows);
    if (m_pData && firstRow != kNoIndex) {
        const uint32_t lastRow = m_Geometry.LastRow(firstRow, client.height(), m_nRows);
        DrawSelection(painter, firstRow, lastRow);
        DrawBytes(painter, firstRow, visibleRows);
    }
}

void MCWndHexEditor::DrawHeader(QPainter& painter) const
{
    const int b = HeaderHeight();
    const int w = width();
    const int rowHeight = m_Geometry.RowHeight();
    painter.fillRect(QRect(0, 0, w, b + 1), kHeaderFill);
    auto line = [&](const QColor& colour, int x1, int y1, int x2, int y2) {
        painter.setPen(colour);
        painter.drawLine(x1, y1, x2, y2);
    };
    line(QColor(255, 245, 164), 0, 0, w, 0);
    line(QColor(255, 245, 164), 0, 0, 0, b);
    line(QColor(214, 194, 115), 1, b - 2, w, b - 2);
    line(QColor(190, 172, 102), 1, b - 1, w, b - 1);
    line(QColor(142, 129, 76), 1, b, w, b);
    painter.setPen(Qt::black);
    for (int i = 0; i < 16; ++i) {
        for (const HexSpan& cell : {m_Geometry.HexCell(i), m_Geometry.CharCell(i)}) {
            painter.drawText(QRect(cell.left, 2, cell.Width(), rowHeight - 2), Qt::AlignHCenter | Qt::AlignVCenter,
                             QString::asprintf("%X", i));
            const int x = cell.left + cell.Width() / 2;
            painter.drawLine(x, rowHeight - 2, x, rowHeight);
        }
    }
}

void MCWndHexEditor::DrawSeparators(QPainter& painter) const
{
    const int height = ClientRect().height();
    painter.setPen(kLightGrey);
    for (int cell : {3, 7, 11}) {
        const int x = m_Geometry.HexCell(cell).right;
        painter.drawLine(x, 0, x, height);
    }
    for (int extra = 0; extra < 4; ++extra) {
        const int x = m_Geometry.HexCell(15).right + extra;
        painter.drawLine(x, 0, x, height);
    }
}

void MCWndHexEditor::DrawOffsets(QPainter& painter, uint32_t firstRow, int visibleRows) const
{
    const int height = ClientRect().height();
    const int clientWidth = ClientRect().width();
    painter.fillRect(QRect(0, 0, m_Geometry.OffsetSpan().right, height), kLightGrey);
    const int rightStrip = m_Geometry.CharCell(15).right;
    painter.fillRect(QRect(rightStrip, 0, std::max(0, clientWidth - rightStrip), height), kLightGrey);
    DrawSeparators(painter);
    if (firstRow == kNoIndex)
        return;
    painter.setPen(Qt::black);
    const int rowHeight = m_Geometry.RowHeight();
    for (int i = 0; i < visibleRows; ++i) {
        const uint64_t row = uint64_t(firstRow) + uint64_t(i);
        const int y = i * rowHeight;
        painter.drawText(QRect(0, y + 2, m_Geometry.OffsetSpan().right, rowHeight - 2),
                         Qt::AlignLeft | Qt::AlignTop,
                         QString::asprintf("%08XH:", unsigned(uint32_t(row * kBytesPerRow))));
    }
}

void MCWndHexEditor::DrawSelection(QPainter& painter, uint32_t firstRow, uint32_t lastRow) const
{
    auto rowShown = [&](uint32_t row) { return row != kNoIndex && row >= firstRow && row <= lastRow; };
    if (rowShown(m_nPrevCaretRow))
        painter.fillRect(m_Geometry.RowBand(m_nPrevCaretRow, firstRow), kWhite);
    DrawSeparators(painter);
    if (!HasSelection()) {
        if (rowShown(m_nCaretRow))
            painter.fillRect(m_Geometry.RowBand(m_nCaretRow, firstRow), kCaretRowYellow);
        return;
    }
    const uint64_t from = std::max<uint64_t>(m_nSelStart, uint64_t(firstRow) * kBytesPerRow);
    const uint64_t to = std::min<uint64_t>(m_nSelEnd, uint64_t(lastRow) * kBytesPerRow - 1);
    for (uint64_t i = from; i <= to && lastRow > 0; ++i) {
        const uint32_t index = uint32_t(i);
        if (!rowShown(index / kBytesPerRow))
            continue;
        painter.fillRect(m_Geometry.CellRect(index, m_bCharPane, firstRow), kSelectedBlue);
        painter.fillRect(m_Geometry.CellRect(index, !m_bCharPane, firstRow), kSelectedCyan);
    }
}

void MCWndHexEditor::DrawBytes(QPainter& painter, uint32_t firstRow, int visibleRows) const
{
    const bool selection = HasSelection();
    const int rowHeight = m_Geometry.RowHeight();
    const int textTop = 2 + (rowHeight - 2 - m_nTextHeight) / 2;
    for (int i = 0; i < visibleRows; ++i) {
        const uint64_t row = uint64_t(firstRow) + uint64_t(i);
        const int y = i * rowHeight;
        for (uint32_t column = 0; column < kBytesPerRow; ++column) {
            const uint64_t index = row * kBytesPerRow + column;
            if (index >= m_nSize)
                return;
            const uint8_t byte = m_pData[index];
            const bool isCaret = index == m_nCaret;
            const bool selected = selection && index >= m_nSelStart && index <= m_nSelEnd;
            for (const bool charPane : {false, true}) {
                const HexSpan cell = charPane ? m_Geometry.CharCell(int(column)) : m_Geometry.HexCell(int(column));
                const int textWidth = charPane ? m_CharTextWidths[byte] : m_HexTextWidths[byte];
                const QPoint at(cell.left + (cell.Width() - textWidth) / 2, y + textTop);
                const bool activePane = charPane == m_bCharPane;
                QColor pen = Qt::black;
                if (isCaret) {
                    pen = kCaretRed;
                    if (!activePane) // the caret shows as a small grey box in the other pane
                        painter.fillRect(QRect(at, QSize(textWidth, m_nTextHeight)), kLightGrey);
                } else if (selected && activePane) {
                    pen = Qt::white;
                }
                painter.setPen(pen);
                painter.drawStaticText(at, charPane ? m_CharTexts[byte] : m_HexTexts[byte]);
            }
        }
    }
}
