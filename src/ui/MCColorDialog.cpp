/*
 * Runs the colour picker around a process-wide table of sixteen custom colours. The first
 * MCColorDialog built loads the table; DoModal copies it into the picker, runs it, copies the
 * picker's table back and saves the differences. A second table remembers what the settings hold,
 * so that saving can tell which entries changed.
 */
#include "ui/MCColorDialog.h"

#include "ui/AppServices.h"
#include "ui/MCPrompter.h"

#include <QColorDialog>

std::array<ColorRef, 16> g_CustomColors = {};
std::array<ColorRef, 16> g_SavedCustomColors = {};
bool g_bLoadCustomColors = true;

namespace {

const QString kSection = QStringLiteral("Custom Colors");

QString KeyOf(int index)
{
    return QString::number(index);
}

}  // namespace

QColor ColorFromRef(ColorRef colour)
{
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. RefFromColor is
    // the inverse, apart from alpha, which is dropped.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

ColorRef RefFromColor(const QColor& colour)
{
    return ColorRef(colour.red()) | (ColorRef(colour.green()) << 8) | (ColorRef(colour.blue()) << 16);
}

MCColorDialog::MCColorDialog()
{
    if (g_bLoadCustomColors)
        LoadCustomColors();
}

void MCColorDialog::LoadCustomColors()
{
    for (int i = 0; i < 16; ++i) {
        // The mask clears the top byte, which RefFromColor never sets; a stray one would make an
        // untouched colour look changed when saving.
        const ColorRef colour = ColorRef(AppServices().GetProfileInt(kSection, KeyOf(i), int(kWhiteColorRef))) & 0xFFFFFF;
        g_CustomColors[size_t(i)] = colour;
        g_SavedCustomColors[size_t(i)] = colour;
    }
    g_bLoadCustomColors = false;
}

void MCColorDialog::SaveCustomColors()
{
    for (size_t i = 0; i < 16; ++i) {
        const ColorRef colour = g_CustomColors[i];
        if (colour == g_SavedCustomColors[i])
            continue;
        // A missing key reads back as white, so white needs no stored value.
        if (colour == kWhiteColorRef)
            AppServices().WriteProfileString(kSection, KeyOf(int(i)), QString());
        else
            AppServices().WriteProfileInt(kSection, KeyOf(int(i)), int(colour));
        g_SavedCustomColors[i] = colour;
    }
}

void MCColorDialog::PrepareDialog(QColorDialog& dialog, const QColor& initial)
{
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    // The picker's custom colours are static, so they are set on the class rather than on this
    // dialog.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ColorFromRef(g_CustomColors[size_t(i)]));
    dialog.setCurrentColor(initial);
}

void MCColorDialog::TakeCustomColors(const QColorDialog&)
{
    // The picker keeps its custom colours in one table of the process: read them back.
    for (int i = 0; i < 16; ++i)
        g_CustomColors[size_t(i)] = RefFromColor(QColorDialog::customColor(i));
}

std::optional<QColor> MCColorDialog::DoModal(QWidget* parent, const QColor& initial)
{
    QColorDialog dialog(parent);
    PrepareDialog(dialog, initial);
    const int result = RunModalDialog(dialog);
    // Custom colours are taken and saved before the result is looked at, so edits to them survive
    // a Cancel.
    TakeCustomColors(dialog);
    SaveCustomColors();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.currentColor();
}
