/*
 * Computes the display colour tables at compile time from a few control points each and hands them
 * out by index. MakePalettes names the palettes, then fills them through the helpers; bytes that
 * no helper writes stay zero from the initialisation in Named. The order of the names must match
 * the indexes in the fill code, as nothing else links them.
 */
#include "pixel/BuiltinPalettes.h"

#include <cstddef>

namespace {

// A control point: at this table entry the component has exactly this value, both within 0 to 255.
struct Knot {
    int entry;
    int value;
};

// Piecewise-linear component between knots (entries increasing, first 0, last 255); every entry
// is trunc(a + (b - a) x (i - i0) / (i1 - i0)) with the quotient taken exactly.
template <std::size_t N>
constexpr void Ramp(BuiltinPalette& palette, int component, const Knot (&knots)[N])
{
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Knot a = knots[k];
        const Knot b = knots[k + 1];
        // Entries must increase strictly: two equal ones would make the span 0, and the division
        // would break the compile-time evaluation.
        const int span = b.entry - a.entry;
        // Both ends are written, so a shared knot is set twice, to the same value. From {0, 0} to
        // {85, 255}, entry 10 gets 255 * 10 / 85 = 30. Knots one entry apart, such as {152, 250}
        // and {153, 0}, make a sharp drop with nothing between.
        for (int i = a.entry; i <= b.entry; ++i) {
            // The value lies between two non-negative knot values, so integer division truncates.
            const int value = (a.value * span + (b.value - a.value) * (i - a.entry)) / span;
            palette.table[i * 4 + component] = uint8_t(value);
        }
    }
}

constexpr void SetEntry(BuiltinPalette& palette, int entry, int red, int green, int blue)
{
    palette.table[entry * 4 + 0] = uint8_t(red);
    palette.table[entry * 4 + 1] = uint8_t(green);
    palette.table[entry * 4 + 2] = uint8_t(blue);
    palette.table[entry * 4 + 3] = 0;
}

constexpr void GreyRamp(BuiltinPalette& palette)
{
    for (int i = 0; i < 256; ++i)
        SetEntry(palette, i, i, i, i);
}

// A palette given by its colours at entries 0, 64, 128, 192 and 255, linear in between.
constexpr void FiveRows(BuiltinPalette& palette, const int (&rows)[5][3])
{
    // The last stretch is 63 entries long, not 64, because the table ends at 255.
    constexpr int entries[5] = {0, 64, 128, 192, 255};
    for (int c = 0; c < 3; ++c) {
        const Knot knots[5] = {{entries[0], rows[0][c]}, {entries[1], rows[1][c]},
                               {entries[2], rows[2][c]}, {entries[3], rows[3][c]},
                               {entries[4], rows[4][c]}};
        Ramp(palette, c, knots);
    }
}

constexpr BuiltinPalette Named(const char* name)
{
    BuiltinPalette palette{};
    // The pointer is kept, not the text, so the name must outlive the palette, as a literal does.
    palette.name = name;
    return palette;
}

constexpr std::array<BuiltinPalette, kBuiltinPaletteCount> MakePalettes()
{
    std::array<BuiltinPalette, kBuiltinPaletteCount> p{
        Named("Grayscale"), Named("Blackbody"), Named("Cardiac"), Named("Fiveramp"),
        Named("Flow"),      Named("Fusion16"),  Named("GE Color"), Named("Grayrain"),
        Named("Hotiron"),   Named("Nih"),       Named("Spectrum"), Named("Slope")};

    GreyRamp(p[0]);

    // Red rises first, then green, then blue: entry 85 is pure red, 170 yellow and 255 white.
    Ramp(p[1], 0, {{0, 0}, {85, 255}, {255, 255}});
    Ramp(p[1], 1, {{0, 0}, {85, 0}, {170, 255}, {255, 255}});
    Ramp(p[1], 2, {{0, 0}, {170, 0}, {255, 255}});

    FiveRows(p[2], {{72, 192, 0}, {0, 68, 255}, {99, 0, 165}, {235, 104, 0}, {71, 191, 0}});

    // Five bands that each start dark again: blue up to entry 50, green to 101, yellow to 152, red
    // to 203 and grey to 255.
    Ramp(p[3], 0, {{0, 0}, {102, 0}, {152, 250}, {153, 0}, {203, 250}, {204, 0}, {255, 255}});
    Ramp(p[3], 1, {{0, 0}, {51, 0}, {101, 250}, {102, 0}, {152, 250}, {153, 0}, {204, 0}, {255, 255}});
    Ramp(p[3], 2, {{0, 0}, {50, 250}, {51, 0}, {204, 0}, {255, 255}});

    FiveRows(p[4], {{32, 200, 255}, {16, 19, 252}, {3, 0, 0}, {255, 5, 0}, {255, 255, 255}});

    constexpr int fusionTops[16][3] = {
        {0, 31, 31},    {0, 63, 63},    {0, 95, 95},     {0, 127, 127},
        {31, 95, 159},  {63, 63, 191},  {95, 31, 223},   {127, 0, 255},
        {159, 191, 31}, {191, 63, 128}, {223, 95, 63},   {255, 127, 3},
        {255, 159, 63}, {255, 191, 127}, {255, 223, 191}, {255, 255, 255}};
    // Each band climbs from black at j = 0 to its top colour at j = 15; dividing by 15 reaches the
    // top exactly. Band 4 at j = 5 is entry 69, with red 31 * 5 / 15 = 10 after truncation.
    for (int band = 0; band < 16; ++band) {
        for (int j = 0; j < 16; ++j) {
            SetEntry(p[5], band * 16 + j, fusionTops[band][0] * j / 15,
                     fusionTops[band][1] * j / 15, fusionTops[band][2] * j / 15);
        }
    }

    Ramp(p[6], 0, {{0, 0}, {64, 1}, {191, 255}, {255, 255}});
    Ramp(p[6], 1, {{0, 0}, {63, 127}, {64, 126}, {127, 0}, {255, 255}});
    Ramp(p[6], 2, {{0, 0}, {127, 255}, {128, 252}, {191, 0}, {255, 255}});

    // The grey ramp must come first: the rainbow then overwrites entries 16, 32 and so on up to
    // 240, and those between stay grey.
    GreyRamp(p[7]);
    constexpr int rainbow[15][3] = {
        {175, 0, 255}, {95, 0, 255},  {15, 0, 255},  {0, 64, 255},  {0, 143, 255},
        {0, 223, 255}, {0, 255, 207}, {0, 255, 128}, {0, 255, 47},  {31, 255, 0},
        {111, 255, 0}, {192, 255, 0}, {255, 239, 0}, {255, 159, 0}, {255, 79, 0}};
    for (int k = 0; k < 15; ++k)
        SetEntry(p[7], (k + 1) * 16, rainbow[k][0], rainbow[k][1], rainbow[k][2]);

    Ramp(p[8], 0, {{0, 0}, {128, 255}, {255, 255}});
    Ramp(p[8], 1, {{0, 0}, {128, 0}, {255, 255}});
    Ramp(p[8], 2, {{0, 0}, {191, 0}, {255, 255}});

    FiveRows(p[9], {{0, 0, 0}, {0, 5, 255}, {7, 255, 5}, {255, 110, 0}, {171, 0, 0}});

    // One component moves at a time: magenta at 0, blue at 51, cyan at 102, green at 153, yellow
    // at 204 and red at 255.
    Ramp(p[10], 0, {{0, 255}, {51, 0}, {153, 0}, {204, 255}, {255, 255}});
    Ramp(p[10], 1, {{0, 0}, {51, 0}, {102, 255}, {204, 255}, {255, 0}});
    Ramp(p[10], 2, {{0, 255}, {102, 255}, {153, 0}, {255, 0}});

    FiveRows(p[11], {{0, 0, 8}, {0, 255, 252}, {8, 255, 0}, {255, 126, 0}, {255, 0, 0}});
    return p;
}

} // namespace

// With constinit the build fails if the tables stop being compile-time constants, so static
// initialisers elsewhere can rely on them.
constinit const std::array<BuiltinPalette, kBuiltinPaletteCount> g_BuiltinPalettes = MakePalettes();

const uint8_t* DisplayPaletteTable(int index)
{
    // An index of -1 or 12 becomes 0, so the result is never null.
    return g_BuiltinPalettes[size_t(index >= 0 && index < kBuiltinPaletteCount ? index : 0)].table;
}

QString BuiltinPaletteName(int index)
{
    if (index < 0 || index >= kBuiltinPaletteCount)
        return QString();
    return QString::fromLatin1(g_BuiltinPalettes[size_t(index)].name);
}
