#pragma once
// The colour picker every colour command and dialog of the program uses. All pickers share one
// table of sixteen custom colours, read from the settings (section "Custom Colors", keys "0" to
// "15", colours as 0x00BBGGRR integers, a missing key meaning white) once per run, and written
// back after each picker closes: only the entries that changed, a white entry by removing its
// key.
#include <QColor>
#include <array>
#include <cstdint>
#include <optional>

class QColorDialog;
class QWidget;

using ColorRef = std::uint32_t;  // 0x00BBGGRR
constexpr ColorRef kWhiteColorRef = 0xFFFFFF;

QColor ColorFromRef(ColorRef colour);
ColorRef RefFromColor(const QColor& colour);

extern std::array<ColorRef, 16> g_CustomColors;       // the live table every picker shows
extern std::array<ColorRef, 16> g_SavedCustomColors;  // as last read from or written to the settings
extern bool g_bLoadCustomColors;                      // the table has not been read yet

class MCColorDialog {
public:
    // Reads the table from the settings when this run has not yet done so.
    MCColorDialog();

    // Runs the picker (the program's own, not the desktop's, so the custom colours are shared)
    // at the initial colour, through the prompter; then takes the picker's custom colours into
    // the table and saves it. The chosen colour on OK, nothing on Cancel.
    std::optional<QColor> DoModal(QWidget* parent, const QColor& initial);

    static void LoadCustomColors();
    static void SaveCustomColors();

    // The picker DoModal runs, for callers and tests that drive it themselves.
    static void PrepareDialog(QColorDialog& dialog, const QColor& initial);
    static void TakeCustomColors(const QColorDialog& dialog);
};
