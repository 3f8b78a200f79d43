/*
 * Draws palette commands in a menu as custom items and keeps each tied to the action it replaces.
 * ReplacePaletteCommands finds the commands by object name and swaps in an MCPaletteMenuItem,
 * whose createWidget builds the PaletteItemWidget that paints it. The command remains the source
 * of truth: its changed signal refreshes the item and the widget, and both a click and a keyboard
 * choice end in its trigger(). The item holds the command by plain pointer, so the command has to
 * outlive it.
 */
#include "ui/MCPaletteMenuItem.h"

#include "pixel/BuiltinPalettes.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The widget a menu shows for a palette item.
class PaletteItemWidget : public QWidget {
public:
    PaletteItemWidget(MCPaletteMenuItem& item, QWidget* parent) : QWidget(parent), m_Item(item)
    {
        setFixedSize(MCPaletteMenuItem::ItemSize());
        setMouseTracking(true);
        // Without WA_Hover a plain widget gets no HoverEnter or HoverLeave, and event() could not
        // track the highlight.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(item.Command()->text().remove(QLatin1Char('&')));
        connect(item.Command(), &QAction::changed, this, [this] {
            setEnabled(m_Item.Command()->isEnabled());
            // changed also fires for the check state, which the widget does not copy; repainting
            // reads it afresh.
            update();
        });
        setEnabled(item.Command()->isEnabled());
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            m_bHighlighted = event->type() == QEvent::HoverEnter;
            update();
        }
        return QWidget::event(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !isEnabled())
            return;
        // Close the whole menu chain first: the command may open a window of its own.
        while (QWidget* popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        // Triggers the command directly; the item's own triggered signal is connected to the
        // command too and serves the keyboard.
        m_Item.Command()->trigger();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        const QPalette& colours = palette();
        if (m_bHighlighted && isEnabled())
            painter.fillRect(r, colours.color(QPalette::Highlight));
        // The text: three image widths from 5 pixels in, centred on one line.
        QRect text = r.adjusted(5, 0, -5, 0);
        text.setRight(text.left() + 3 * MCPaletteMenuItem::kImageWidth);
        painter.setPen(!isEnabled() ? colours.color(QPalette::Disabled, QPalette::WindowText)
                       : m_bHighlighted ? colours.color(QPalette::HighlightedText)
                                        : colours.color(QPalette::WindowText));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic,
                         m_Item.Command()->text());
        if (const unsigned char* entries = m_Item.Palette()) {
            // At the fixed width of 321 the text runs from 6 to 54, so the strip goes from 59 to
            // 314, exactly 256 columns of one colour each.
            const int left = text.right() + 5;
            const int right = r.right() - 5;
            const int top = (rect().top() + rect().bottom() + 1 - 24) / 2;
            for (int i = 0; i < 256 && left + i <= right; ++i) {
                painter.setPen(QColor(entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]));
                painter.drawLine(left + i, top, left + i, top + 23);
            }
        }
        // A checked item is sunken, a highlighted one raised.
        const bool checked = m_Item.Command()->isChecked();
        // Checked wins when both apply, so a checked item stays sunken under the mouse.
        if (checked || m_bHighlighted) {
            const QColor topLeft = colours.color(checked ? QPalette::Dark : QPalette::Light);
            const QColor bottomRight = colours.color(checked ? QPalette::Light : QPalette::Dark);
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }

private:
    MCPaletteMenuItem& m_Item;
    bool m_bHighlighted = false;
};

}  // namespace

MCPaletteMenuItem::MCPaletteMenuItem(int paletteIndex, QAction* command, QObject* parent)
    : QWidgetAction(parent), m_pCommand(command)
{
    if (paletteIndex >= 0 && paletteIndex < kBuiltinPaletteCount)
        m_pPalette = g_BuiltinPalettes[size_t(paletteIndex)].table;
    setText(command->text());
    setObjectName(QStringLiteral("palette") + command->objectName());
    connect(command, &QAction::changed, this, [this] {
        setText(m_pCommand->text());
        setEnabled(m_pCommand->isEnabled());
    });
    setEnabled(command->isEnabled());
    // Chosen from the keyboard, the item runs its command as a click does.
    connect(this, &QAction::triggered, command, [command] { command->trigger(); });
}

QSize MCPaletteMenuItem::ItemSize()
{
    // 48 for the text, 256 for the colours, 10 and 5 for the gaps and 2 for the edge make 321.
    // paintEvent lays out by the same numbers, so change both together.
    return QSize(3 * kImageWidth + 256 + 2 * 5 + 5 + 2, 32);
}

QWidget* MCPaletteMenuItem::createWidget(QWidget* parent)
{
    return new PaletteItemWidget(*this, parent);
}

int ReplacePaletteCommands(QMenu& menu)
{
    int replaced = 0;
    // Held as a separate list, since the loop inserts and removes actions in the menu.
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (qobject_cast<MCPaletteMenuItem*>(action))
            continue;
        const QString name = action->objectName();
        if (!name.startsWith(QStringLiteral("cmd")))
            continue;
        // toInt gives 0 for a name with no number, which the range check rejects. "cmd32885" gives
        // 32885 and so palette 3.
        const int id = name.mid(3).toInt();
        if (id < kFirstPaletteCommand || id > kLastPaletteCommand)
            continue;
        auto* item = new MCPaletteMenuItem(id - kFirstPaletteCommand, action, &menu);
        item->setProperty("commandId", id);  // the menu's update pass updates the command
        // Inserting before the command and only then removing it keeps the position. removeAction
        // does not delete the command, which the item still needs.
        menu.insertAction(action, item);
        menu.removeAction(action);
        ++replaced;
    }
    return replaced;
}
