#pragma once
// Driving the hexadecimal window from tests: clicks on cells, typed keys, owned buffers.
#include "inspect/MCWndHexEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hextest {

// A malloc'd copy of the bytes, as the window expects (it may resize or free it).
inline uint8_t* Buffer(const std::vector<uint8_t>& bytes)
{
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The widget point of a byte's cell in a pane.
inline QPoint CellCentre(const MCWndHexEditor& window, uint32_t index, bool charPane)
{
    const QRect cell = window.Geometry().CellRect(index, charPane, window.FirstRow());
    return cell.center() + QPoint(0, window.HeaderHeight());
}

inline void Mouse(MCWndHexEditor& window, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(window.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

inline void Click(MCWndHexEditor& window, uint32_t index, bool charPane)
{
    const QPoint at = CellCentre(window, index, charPane);
    Mouse(window, QEvent::MouseButtonPress, at);
    Mouse(window, QEvent::MouseButtonRelease, at);
}

inline void Key(MCWndHexEditor& window, int key, const QString& text = QString(),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&window, &event);
}

inline void Type(MCWndHexEditor& window, const QString& text)
{
    for (const QChar c : text)
        Key(window, 0, QString(c));
}

// A window of the given size in edit or read-only mode, shown offscreen.
struct Window {
    explicit Window(bool editable, QSize size = QSize(640, 300))
    {
        window.Create(nullptr, editable);
        window.resize(size);
        window.show();
    }
    ~Window() { std::free(window.m_pData); }
    void Give(const std::vector<uint8_t>& bytes) { window.SetData(Buffer(bytes), uint32_t(bytes.size()), true); }
    MCWndHexEditor window;
};

} // namespace hextest
