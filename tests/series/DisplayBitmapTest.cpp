// Display bitmaps against the display mapping worked out here: window bounds from centre,
// width and value range, levels by the single- or double-precision ratio, then inversion,
// padding and the palette, sampled at chosen pixels of every kind of image.
#include "../pixel/FrameFileBuilder.h"

#include "pixel/BuiltinPalettes.h"
#include "pixel/MCImage.h"
#include "series/DisplayBitmap.h"
#include "series/SeriesHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct Bounds {
    int64_t lower;
    int64_t upper;
};

Bounds WindowBounds(int c, int w, int mn, int mx)
{
    const int64_t lo = int64_t(c) - w / 2 + 1, hi = int64_t(c) + w / 2 + 1;
    Bounds b{std::min({lo, hi, int64_t(mx) - 1}), std::max(lo, hi)};
    if (b.upper == b.lower)
        ++b.upper;
    b.upper = std::max(b.upper, int64_t(mn) + 1);
    if (b.lower == 0 && b.upper == 0)
        b = {mn, mx};
    return b;
}

int Level(int64_t v, Bounds b, bool doublePrecision, bool inverted)
{
    double level;
    if (b.upper == b.lower) {
        level = double(v);
    } else {
        const float ratio = float(v - b.lower) / float(b.upper - b.lower);
        level = doublePrecision ? std::trunc(double(ratio) * 255.0 + 0.5) : std::trunc(double(ratio * 255.0f) + 0.5);
    }
    const int clamped = int(std::clamp(level, 0.0, 255.0));
    return inverted ? 255 - clamped : clamped;
}

struct Bgr {
    int blue, green, red;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

std::ostream& operator<<(std::ostream& os, const Bgr& p)
{
    return os << "(b" << p.blue << " g" << p.green << " r" << p.red << ")";
}

Bgr PixelAt(const QImage& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.constScanLine(y) + x * 3;
    return {p[0], p[1], p[2]};
}

Bgr PaletteColour(int palette, int level)
{
    const uint8_t* entry = g_BuiltinPalettes[size_t(palette)].table + level * 4;
    return {entry[2], entry[1], entry[0]};
}

Bgr Grey(int level)
{
    return {level, level, level};
}

std::vector<uint16_t> Words16(const std::vector<int>& values)
{
    std::vector<uint16_t> words;
    for (int v : values)
        words.push_back(uint16_t(v));
    return words;
}

} // namespace

TEST(DisplayBitmap, EightBitDefaultWindowAndPalettes)
{
    std::vector<uint8_t> pixels(256);
    for (int v = 0; v < 256; ++v)
        pixels[size_t(v)] = uint8_t(v);
    MCImage image(pixels.data(), 256, 1, 8, false, 0, 255, 128, 256);
    const Bounds b = WindowBounds(128, 256, 0, 255);
    EXPECT_EQ(b.lower, 1);
    EXPECT_EQ(b.upper, 257);
    for (const bool inverted : {false, true}) {
        for (const int palette : {0, 8, -1, 12}) {
            image.m_nPalette = palette;
            const auto bitmap = ImageToBitmap(nullptr, &image, inverted, false, 0);
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->format(), kDisplayBitmapFormat);
            const int shown = palette >= 0 && palette < 12 ? palette : 0;
            for (int v = 0; v < 256; v += 17)
                EXPECT_EQ(PixelAt(*bitmap, v, 0), PaletteColour(shown, Level(v, b, false, inverted))) << v;
        }
    }
    image.m_nPalette = 0;
    const auto plain = ImageToBitmap(nullptr, &image, false, false, 0);
    EXPECT_EQ(PixelAt(*plain, 0, 0), Grey(0));
    EXPECT_EQ(PixelAt(*plain, 128, 0), Grey(127));
    EXPECT_EQ(PixelAt(*plain, 255, 0), Grey(253));
}

// 12-bit unsigned, 16-bit unsigned and 16-bit signed samples through the level table of their
// range, the MONOCHROME1 inversion and a palette; values outside the range take its ends.
TEST(DisplayBitmap, SixteenBitGreyAgainstTheMapping)
{
    struct Case {
        int minimum, maximum, centre, width;
        bool isSigned;
        int palette;
    };
    const Case cases[] = {
        {0, 4095, 2048, 4096, false, 0},   // 12 bits stored, default window
        {0, 4095, 600, 300, false, 10},    // narrow window, Spectrum
        {0, 65535, 30000, 20000, false, 0},
        {-2000, 3000, 40, 400, true, 0},
        {-32768, 32767, -100, 5000, true, 3},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::uniform_int_distribution<int> values(c.isSigned ? -32768 : 0, c.isSigned ? 32767 : 65535);
        std::vector<int> samples = {c.minimum, c.maximum, c.centre, c.minimum - 1, c.maximum + 1};
        for (int i = 0; i < 59; ++i)
            samples.push_back(values(random));
        for (int& s : samples)
            s = c.isSigned ? std::clamp(s, -32768, 32767) : std::clamp(s, 0, 65535);
        const std::vector<uint16_t> words = Words16(samples);
        MCImage image(words.data(), int(words.size()), 1, 16, c.isSigned, c.minimum, c.maximum, c.centre, c.width);
        ASSERT_TRUE(image.m_pBuffer);
        image.m_pBuffer->minimum = c.minimum;
        image.m_pBuffer->maximum = c.maximum;
        image.m_pBuffer->windowCentre = c.centre;
        image.m_pBuffer->windowWidth = c.width;
        image.m_nPalette = c.palette;
        const Bounds b = WindowBounds(c.centre, c.width, c.minimum, c.maximum);
        for (const bool inverted : {false, true}) {
            const auto bitmap = ImageToBitmap(nullptr, &image, inverted, false, 0);
            ASSERT_TRUE(bitmap);
            for (size_t x = 0; x < samples.size(); ++x) {
                const int v = std::clamp(samples[x], c.minimum, c.maximum);
                EXPECT_EQ(PixelAt(*bitmap, int(x), 0), PaletteColour(c.palette, Level(v, b, true, inverted)))
                    << "sample " << samples[x] << " window " << c.centre << "/" << c.width;
            }
        }
    }
    // The default window of a 12-bit image spans black to white.
    const std::vector<uint16_t> ends = {0, 4095};
    MCImage twelve(ends.data(), 2, 1, 16, false, 0, 4095, 2048, 4096);
    twelve.m_pBuffer->minimum = 0, twelve.m_pBuffer->maximum = 4095;
    twelve.m_pBuffer->windowCentre = 2048, twelve.m_pBuffer->windowWidth = 4096;
    const auto bitmap = ImageToBitmap(nullptr, &twelve, false, false, 0);
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), Grey(0));
    EXPECT_EQ(PixelAt(*bitmap, 1, 0), Grey(255));
}

// A pixel equal to the Pixel Padding Value is black whatever the inversion, also when the value
// lies outside the image's range (no table entry is written for it, and it is not clamped to
// the range's end).
TEST(DisplayBitmap, PaddingIsBlackInsideAndOutsideTheRange)
{
    struct Case {
        const char* vr;
        int padding;
        bool isSigned;
        int minimum, maximum;
    };
    const Case cases[] = {
        {"US", 100, false, 0, 4095},         // inside
        {"US", 60000, false, 0, 4095},       // above the range and past its table
        {"SS", -2000, true, -1000, 3000},    // below the range
        {"SS", -1000, true, -1000, 3000},    // the minimum itself
    };
    for (const Case& c : cases) {
        auto file = framefiles::MakeFile({}, {testdata::Element(0x0028, 0x0120, c.vr, framefiles::Words({c.padding}))});
        int padding = 0;
        ASSERT_TRUE(file->GetPixelPaddingValue(padding));
        const std::vector<uint16_t> words = Words16({c.padding, c.minimum, c.maximum, (c.minimum + c.maximum) / 2});
        MCImage image(words.data(), 4, 1, 16, c.isSigned, c.minimum, c.maximum, (c.minimum + c.maximum) / 2,
                      c.maximum - c.minimum);
        image.m_pBuffer->minimum = c.minimum, image.m_pBuffer->maximum = c.maximum;
        const Bounds b = WindowBounds(image.m_pBuffer->windowCentre, image.m_pBuffer->windowWidth, c.minimum, c.maximum);
        for (const bool inverted : {false, true}) {
            const auto bitmap = ImageToBitmap(file.get(), &image, inverted, false, 0);
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(PixelAt(*bitmap, 0, 0), Grey(0)) << c.padding << " inverted " << inverted;
            if (c.padding != c.maximum) {
                EXPECT_EQ(PixelAt(*bitmap, 2, 0), Grey(Level(c.maximum, b, true, inverted)));
            }
            // Without the data set the same value is an ordinary (clamped) sample.
            const auto plain = ImageToBitmap(nullptr, &image, inverted, false, 0);
            const int v = std::clamp(c.isSigned ? int(int16_t(words[0])) : int(words[0]), c.minimum, c.maximum);
            EXPECT_EQ(PixelAt(*plain, 0, 0), Grey(Level(v, b, true, inverted)));
        }
    }
}

// Colour tables and RGB pixels are windowed channel by channel; tables are never inverted, RGB
// pixels are; output is blue, green, red.
TEST(DisplayBitmap, ColourTablesAndRgb)
{
    // An 8-bit image with a colour table.
    std::vector<uint8_t> indices = {0, 1, 2, 255};
    MCImage table8(indices.data(), 4, 1, 8, false, 0, 255, 100, 120);
    uint8_t* own = MCImage::GetBufferTable(table8.m_pBuffer);
    for (int i = 0; i < 256; ++i) {
        own[i * 4] = uint8_t(i), own[i * 4 + 1] = uint8_t(255 - i), own[i * 4 + 2] = uint8_t(i / 2);
    }
    ASSERT_TRUE(table8.HasColorPalette());
    const Bounds b8 = WindowBounds(100, 120, 0, 255);
    for (const bool inverted : {false, true}) {
        const auto bitmap = ImageToBitmap(nullptr, &table8, inverted, false, 0);
        for (int x = 0; x < 4; ++x) {
            const int i = indices[size_t(x)];
            EXPECT_EQ(PixelAt(*bitmap, x, 0),
                      (Bgr{Level(i / 2, b8, false, false), Level(255 - i, b8, false, false), Level(i, b8, false, false)}));
        }
    }

    // A 16-bit palette image: an index past the table takes its last entry.
    const std::vector<uint16_t> values = {0, 1, 2, 3, 900};
    const uint8_t red[3] = {10, 200, 40}, green[3] = {20, 100, 250}, blue[3] = {30, 0, 128};
    MCImage palette16(values.data(), 5, 1, 3, red, green, blue);
    ASSERT_EQ(palette16.m_pBuffer->kind, kImageKindIndexed16);
    palette16.m_pBuffer->windowCentre = 128, palette16.m_pBuffer->windowWidth = 256;
    const Bounds b16 = WindowBounds(128, 256, palette16.m_pBuffer->minimum, palette16.m_pBuffer->maximum);
    const auto bitmap16 = ImageToBitmap(nullptr, &palette16, true, false, 0);
    ASSERT_TRUE(bitmap16);
    for (int x = 0; x < 5; ++x) {
        const int e = std::min<int>(values[size_t(x)], 2);
        EXPECT_EQ(PixelAt(*bitmap16, x, 0),
                  (Bgr{Level(blue[e], b16, false, false), Level(green[e], b16, false, false), Level(red[e], b16, false, false)}))
            << x;
    }

    // RGB in 24 and 32 bits.
    for (const int bits : {24, 32}) {
        const int step = bits / 8;
        std::vector<uint8_t> rgb(size_t(3 * step));
        const int colours[3][3] = {{255, 0, 10}, {30, 128, 200}, {7, 77, 177}};
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                rgb[size_t(x * step + k)] = uint8_t(colours[x][k]);
        MCImage image(rgb.data(), 3, 1, uint8_t(bits), false, 0, 255, 90, 140);
        ASSERT_TRUE(image.m_pBuffer);
        image.m_pBuffer->windowCentre = 90, image.m_pBuffer->windowWidth = 140;
        image.m_pBuffer->minimum = 0, image.m_pBuffer->maximum = 255;
        const Bounds b = WindowBounds(90, 140, 0, 255);
        for (const bool inverted : {false, true}) {
            const auto bitmap = ImageToBitmap(nullptr, &image, inverted, false, 0);
            ASSERT_TRUE(bitmap);
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(PixelAt(*bitmap, x, 0),
                          (Bgr{Level(colours[x][2], b, false, inverted), Level(colours[x][1], b, false, inverted),
                               Level(colours[x][0], b, false, inverted)}))
                    << bits << " bits, pixel " << x;
        }
    }
}

// A VOI LUT item maps 16-bit values (offset by its first mapped value, clamped to the table)
// through the range of its entries; the window is not used. Entries all equal map to that
// entry, clamped to 0..255.
TEST(DisplayBitmap, VoiLutPath)
{
    auto voiFile = [](std::vector<int> entries, int firstMapped) {
        return framefiles::MakeFile(
            {}, {testdata::Sequence(0x0028, 0x3010,
                                    {testdata::Item({testdata::Element(0x0028, 0x3002, "US",
                                                                       framefiles::Words({int(entries.size()), firstMapped, 16})),
                                                     testdata::Element(0x0028, 0x3006, "US", framefiles::Words(entries))})})});
    };
    const std::vector<int> entries = {100, 300, 500, 1000, 1100};
    auto file = voiFile(entries, 10);
    ASSERT_TRUE(file->HasVoiLut());
    const std::vector<uint16_t> words = Words16({0, 10, 11, 12, 13, 14, 500});
    MCImage image(words.data(), 7, 1, 16, false, 0, 500, 250, 500);
    const Bounds b{100, 1100};
    const int expectedIndex[] = {0, 0, 1, 2, 3, 4, 4};
    for (const bool inverted : {false, true}) {
        const auto bitmap = ImageToBitmap(file.get(), &image, inverted, true, 0);
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(PixelAt(*bitmap, x, 0), Grey(Level(entries[size_t(expectedIndex[x])], b, true, inverted))) << x;
    }
    // Off, or an item that does not exist: the window path.
    const Bounds window = WindowBounds(image.m_pBuffer->windowCentre, image.m_pBuffer->windowWidth,
                                       image.m_pBuffer->minimum, image.m_pBuffer->maximum);
    for (const auto& bitmap : {ImageToBitmap(file.get(), &image, false, false, 0), ImageToBitmap(file.get(), &image, false, true, 3)})
        EXPECT_EQ(PixelAt(*bitmap, 6, 0), Grey(Level(500, window, true, false)));

    auto flat = voiFile({180, 180}, 0);
    for (const bool inverted : {false, true}) {
        const auto bitmap = ImageToBitmap(flat.get(), &image, inverted, true, 0);
        EXPECT_EQ(PixelAt(*bitmap, 3, 0), Grey(inverted ? 75 : 180));
    }
    auto flatHigh = voiFile({4000}, 0);
    EXPECT_EQ(PixelAt(*ImageToBitmap(flatHigh.get(), &image, false, true, 0), 0, 0), Grey(255));
}

TEST(DisplayBitmap, RefusesImagesItCannotRead)
{
    EXPECT_FALSE(ImageToBitmap(nullptr, nullptr, false, false, 0));
    MCImage empty;
    EXPECT_FALSE(ImageToBitmap(nullptr, &empty, false, false, 0));
    std::vector<uint8_t> pixels(16);
    MCImage image(pixels.data(), 4, 4, 8, false, 0, 255, 128, 256);
    image.m_pBuffer->height = 400;  // a header promising more rows than the buffer holds
    EXPECT_FALSE(ImageToBitmap(nullptr, &image, false, false, 0));
}

// Thumbnails: fitted into 128 x 128 (centred on black when not square) and stored in the
// screen's format.
TEST(DisplayBitmap, Thumbnails)
{
    SeriesHooks saved = GetSeriesHooks();
    struct Case {
        int width, height;
        int shownWidth, shownHeight;
    };
    for (const Case& c : {Case{128, 128, 128, 128}, Case{256, 64, 128, 32}, Case{100, 300, 43, 128}, Case{64, 64, 128, 128}}) {
        std::vector<uint8_t> white(size_t(c.width * c.height), 255);
        MCImage image(white.data(), c.width, c.height, 8, false, 0, 255, 128, 256);
        QImage target;
        ASSERT_TRUE(MakeThumbnailBitmap(target, nullptr, &image));
        ASSERT_EQ(target.size(), QSize(128, 128));
        EXPECT_EQ(target.format(), QImage::Format_RGB32);
        const int left = (128 - c.shownWidth) / 2, top = (128 - c.shownHeight) / 2;
        EXPECT_EQ(qGray(target.pixel(64, 64)), 253) << c.width << "x" << c.height;
        EXPECT_EQ(qGray(target.pixel(left + c.shownWidth - 1, top + c.shownHeight - 1)), 253);
        if (left > 0) {
            EXPECT_EQ(qGray(target.pixel(left - 1, 64)), 0);
        }
        if (top > 0) {
            EXPECT_EQ(qGray(target.pixel(64, top - 1)), 0);
        }
        EXPECT_EQ(image.GetWidth(), c.width);  // the caller's image is left alone
    }
    // An 8-bit screen: black is byte 0, white byte 255.
    GetSeriesHooks().screenDepth = [] { return 8; };
    std::vector<uint8_t> half(128 * 128, 0);
    std::fill(half.begin() + 64 * 128, half.end(), 255);
    MCImage image(half.data(), 128, 128, 8, false, 0, 255, 127, 255);
    image.m_pBuffer->windowCentre = 127, image.m_pBuffer->windowWidth = 254;
    QImage target;
    ASSERT_TRUE(MakeThumbnailBitmap(target, nullptr, &image));
    EXPECT_EQ(target.format(), QImage::Format_Indexed8);
    EXPECT_EQ(target.constScanLine(0)[0], 0);
    EXPECT_EQ(target.constScanLine(127)[0], 255);
    // An unsupported depth clears the target and still succeeds.
    GetSeriesHooks().screenDepth = [] { return 4; };
    EXPECT_TRUE(MakeThumbnailBitmap(target, nullptr, &image));
    EXPECT_EQ(target.constScanLine(127)[0], 0);
    EXPECT_FALSE(MakeThumbnailBitmap(target, nullptr, nullptr));
    GetSeriesHooks() = saved;
}
