#pragma once
// A menu item that shows, beside its command's text, a strip of the 256 colours of one of the
// built-in palettes. The palette menus put one in place of each Apply Palette command; the item
// stands for the command's action: it triggers it, follows its text, enabled and checked state,
// and closes its menus.
#include <QWidgetAction>

class QMenu;

constexpr int kFirstPaletteCommand = 32882;  // Grayscale; the twelve run to 32893
constexpr int kLastPaletteCommand = 32893;

class MCPaletteMenuItem : public QWidgetAction {
    Q_OBJECT
public:
    // Palette index 0..11 (another index: no strip).
    MCPaletteMenuItem(int paletteIndex, QAction* command, QObject* parent);

    QAction* Command() const { return m_pCommand; }
    // The 256 entries of red, green, blue, 0; null without a palette.
    const unsigned char* Palette() const { return m_pPalette; }

    // The item's size: three menu-image widths of text plus the 256 colours, 32 high.
    static QSize ItemSize();
    static constexpr int kImageWidth = 16;

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QAction* m_pCommand = nullptr;
    const unsigned char* m_pPalette = nullptr;
};

// Replaces the palette commands among the menu's actions (not its submenus') by palette items;
// a menu without them is left as it is. Returns how many were replaced.
int ReplacePaletteCommands(QMenu& menu);
