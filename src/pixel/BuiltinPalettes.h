#pragma once
// The twelve built-in display palettes chosen by MCImage::m_nPalette (0..11) and applied when an
// image is rendered for display. Each table has 256 entries of red, green, blue, 0.
#include <QString>
#include <array>
#include <cstdint>

constexpr int kBuiltinPaletteCount = 12;

struct BuiltinPalette {
    const char* name;       // as the palette commands show it
    uint8_t table[1024];    // entry i at table[4 * i]: red, green, blue, 0
};

// Built at compile time; read-only, safe from any thread.
extern const std::array<BuiltinPalette, kBuiltinPaletteCount> g_BuiltinPalettes;

// The table a grey image with palette index `index` is shown through: that built-in palette, or
// Grayscale (0) for an index outside 0..11 (an image's own colour table never serves here).
const uint8_t* DisplayPaletteTable(int index);

// The palette's name, or the empty text for an index outside 0..11.
QString BuiltinPaletteName(int index);
