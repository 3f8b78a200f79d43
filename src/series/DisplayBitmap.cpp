// The display mapping: every possible stored value (256 values, the image's value range or a
// VOI LUT's output range) gets its level once, before the rows are converted; the rows are
// then table look-ups only, spread over the scheduler's threads.
#include "series/DisplayBitmap.h"

#include "pixel/DicomFile.h"
#include "pixel/BuiltinPalettes.h"
#include "pixel/FrameDisplayImage.h"
#include "pixel/MCImage.h"
#include "series/SeriesHooks.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

using WindowTable = std::array<uint8_t, 256>;

uint8_t Invert(uint8_t level, bool inverted)
{
    return inverted ? uint8_t(255 - level) : level;
}

WindowTable BuildWindowTable(const CDisplayWindow& window, bool inverted)
{
    WindowTable table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = Invert(window.Level8(v), inverted);
    return table;
}

// The level of a VOI LUT output between the LUT's smallest and largest entry (the entry
// itself, clamped, when they are equal).
uint8_t VoiLevel(int64_t value, int64_t lower, int64_t upper)
{
    double level = double(value);
    if (upper != lower) {
        const float ratio = float(value - lower) / float(upper - lower);
        level = std::trunc(double(ratio) * 255.0 + 0.5);
    }
    return uint8_t(std::clamp(level, 0.0, 255.0));
}

// Output pixels are blue, green, red.
void Put(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue)
{
    out[0] = blue;
    out[1] = green;
    out[2] = red;
}

void PutPalette(uint8_t* out, const uint8_t* palette, uint8_t level)
{
    const uint8_t* colour = palette + size_t(level) * 4;
    Put(out, colour[0], colour[1], colour[2]);
}

int32_t Sample16(const uint8_t* pixels, int64_t index, bool isSigned)
{
    uint16_t word;
    std::memcpy(&word, pixels + index * 2, 2);
    return isSigned ? int32_t(int16_t(word)) : int32_t(word);
}

// Converts every row of the image through convertRow(row, sourceRow, outputRow) in parallel.
template <typename Converter>
void ConvertRows(const ImageBuffer& in, QImage& out, Converter convertRow)
{
    const uint8_t* pixels = MCImage::GetBufferPixels(&in);
    const int64_t rowBytes = MCImage::GetRowBytes(&in);
    uint8_t* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    tbb::parallel_for(0, in.height, [&](int row) {
        convertRow(pixels + row * rowBytes, bits + qsizetype(row) * stride);
    });
}

bool HasWholePixelArea(const ImageBuffer& in)
{
    if (in.width <= 0 || in.height <= 0 || (in.bits != 8 && in.bits != 16 && in.bits != 24 && in.bits != 32))
        return false;
    return MCImage::GetRowBytes(&in) * in.height <= int64_t(in.pixelBytes);
}

// 16 bits through the chosen VOI LUT item; false when the data set has none to give.
bool ConvertVoiLut(const CDicomFile& dataSet, int item, const MCImage& image, bool inverted, QImage& out)
{
    std::vector<int32_t> lut;
    int32_t firstMapped = 0;
    if (item < 0 || !dataSet.GetVoiLut(uint32_t(item), lut, firstMapped) || lut.empty())
        return false;
    const auto [minIt, maxIt] = std::minmax_element(lut.begin(), lut.end());
    const int32_t lutMin = *minIt;
    const int32_t lutMax = *maxIt;
    std::vector<uint8_t> levels;
    levels.resize(size_t(int64_t(lutMax) - lutMin + 1));
    for (int64_t e = lutMin; e <= lutMax; ++e)
        levels[size_t(e - lutMin)] = Invert(VoiLevel(e, lutMin, lutMax), inverted);
    const ImageBuffer& in = *image.m_pBuffer;
    const bool isSigned = in.isSigned != 0;
    const uint8_t* palette = DisplayPaletteTable(image.m_nPalette);
    const int64_t count = int64_t(lut.size());
    ConvertRows(in, out, [&](const uint8_t* source, uint8_t* target) {
        for (int x = 0; x < in.width; ++x) {
            const int64_t index = std::clamp<int64_t>(int64_t(Sample16(source, x, isSigned)) - firstMapped, 0, count - 1);
            const int32_t entry = std::clamp(lut[size_t(index)], lutMin, lutMax);
            PutPalette(target + x * 3, palette, levels[size_t(entry - lutMin)]);
        }
    });
    return true;
}

// 16-bit grey through a level per value of the image's range. A padding sample is black
// whatever the inversion, also when it lies outside the range: it is recognised before any
// clamping and never given a table entry of its own.
void ConvertGrey16(const CDicomFile* dataSet, const MCImage& image, const CDisplayWindow& window, bool inverted,
                   QImage& out)
{
    const ImageBuffer& in = *image.m_pBuffer;
    const int32_t low = std::min(in.minimum, in.maximum);
    const int32_t high = std::max(in.minimum, in.maximum);
    std::vector<uint8_t> levels(size_t(int64_t(high) - low + 1));
    for (int64_t v = low; v <= high; ++v)
        levels[size_t(v - low)] = Invert(window.Level16(v), inverted);
    int padding = 0;
    const bool hasPadding = dataSet && dataSet->GetPixelPaddingValue(padding);
    const auto paddingPattern = uint16_t(padding);
    const bool isSigned = in.isSigned != 0;
    const uint8_t* palette = DisplayPaletteTable(image.m_nPalette);
    ConvertRows(in, out, [&](const uint8_t* source, uint8_t* target) {
        for (int x = 0; x < in.width; ++x) {
            const int32_t value = Sample16(source, x, isSigned);
            if (hasPadding && uint16_t(value) == paddingPattern) {
                PutPalette(target + x * 3, palette, 0);
                continue;
            }
            PutPalette(target + x * 3, palette, levels[size_t(std::clamp(value, low, high) - low)]);
        }
    });
}

// 16-bit samples that index the image's own table, windowed per channel; an index past the
// table takes its last entry.
void ConvertPalette16(const MCImage& image, const WindowTable& window, QImage& out)
{
    const ImageBuffer& in = *image.m_pBuffer;
    const uint8_t* own = MCImage::GetBufferTable(&in);
    const uint32_t entries = own ? in.paletteEntries : 0;
    ConvertRows(in, out, [&](const uint8_t* source, uint8_t* target) {
        for (int x = 0; x < in.width; ++x) {
            if (entries == 0) {
                Put(target + x * 3, window[0], window[0], window[0]);
                continue;
            }
            const uint32_t index = std::min<uint32_t>(uint32_t(Sample16(source, x, false)), entries - 1);
            const uint8_t* colour = own + size_t(index) * 4;
            Put(target + x * 3, window[colour[0]], window[colour[1]], window[colour[2]]);
        }
    });
}

} // namespace

std::unique_ptr<QImage> ImageToBitmap(const CDicomFile* dataSet, const MCImage* image, bool inverted,
                                      bool useVoiLut, int voiLutItem)
{
    if (!image || !image->m_pBuffer || !HasWholePixelArea(*image->m_pBuffer))
        return nullptr;
    const ImageBuffer& in = *image->m_pBuffer;
    auto out = std::make_unique<QImage>(in.width, in.height, kDisplayBitmapFormat);
    if (out->isNull())
        return nullptr;
    // Its bounds always differ (the upper one lies above the lower one), so a window never
    // comes out as 0 and 0 and the level of a value is always the ratio between them.
    const CDisplayWindow window(in.windowCentre, in.windowWidth, in.minimum, in.maximum);
    switch (in.bits) {
    case 8:
        if (image->HasColorPalette()) {
            const WindowTable table = BuildWindowTable(window, false);
            const uint8_t* own = MCImage::GetBufferTable(&in);
            ConvertRows(in, *out, [&](const uint8_t* source, uint8_t* target) {
                for (int x = 0; x < in.width; ++x) {
                    const uint8_t* colour = own + size_t(source[x]) * 4;
                    Put(target + x * 3, table[colour[0]], table[colour[1]], table[colour[2]]);
                }
            });
        } else {
            const WindowTable table = BuildWindowTable(window, inverted);
            const uint8_t* palette = DisplayPaletteTable(image->m_nPalette);
            ConvertRows(in, *out, [&](const uint8_t* source, uint8_t* target) {
                for (int x = 0; x < in.width; ++x)
                    PutPalette(target + x * 3, palette, table[source[x]]);
            });
        }
        break;
    case 16:
        if (useVoiLut && dataSet && ConvertVoiLut(*dataSet, voiLutItem, *image, inverted, *out))
            break;
        if (in.kind == kImageKindIndexed8 || in.kind == kImageKindIndexed16)
            ConvertPalette16(*image, BuildWindowTable(window, false), *out);
        else
            ConvertGrey16(dataSet, *image, window, inverted, *out);
        break;
    default: {
        const WindowTable table = BuildWindowTable(window, inverted);
        const int step = in.bits / 8;
        ConvertRows(in, *out, [&](const uint8_t* source, uint8_t* target) {
            for (int x = 0; x < in.width; ++x) {
                const uint8_t* pixel = source + x * step;
                Put(target + x * 3, table[pixel[0]], table[pixel[1]], table[pixel[2]]);
            }
        });
        break;
    }
    }
    return out;
}

namespace {

// The 128 x 128 display pixels in the screen's own format; a null image at an unsupported depth.
QImage ToScreenFormat(const QImage& bitmap, int depth)
{
    QImage screen;
    switch (depth) {
    case 32: screen = QImage(kThumbnailSide, kThumbnailSide, QImage::Format_RGB32); break;
    case 24: return bitmap.copy();
    case 16: screen = QImage(kThumbnailSide, kThumbnailSide, QImage::Format_RGB16); break;
    case 8: {
        screen = QImage(kThumbnailSide, kThumbnailSide, QImage::Format_Indexed8);
        // The system palette: black at 0, white at 255, greys 1/14 .. 13/14 at 234..246.
        QList<QRgb> colours(256, qRgb(0, 0, 0));
        colours[255] = qRgb(255, 255, 255);
        for (int q = 1; q < 14; ++q) {
            const int grey = q * 255 / 14;
            colours[233 + q] = qRgb(grey, grey, grey);
        }
        screen.setColorTable(colours);
        break;
    }
    default: return QImage();
    }
    for (int y = 0; y < kThumbnailSide; ++y) {
        const uint8_t* in = bitmap.constScanLine(y);
        uint8_t* out = screen.scanLine(y);
        for (int x = 0; x < kThumbnailSide; ++x) {
            const uint8_t blue = in[x * 3], green = in[x * 3 + 1], red = in[x * 3 + 2];
            if (depth == 32) {
                reinterpret_cast<QRgb*>(out)[x] = qRgb(red, green, blue);
            } else if (depth == 16) {
                const auto word = uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
                std::memcpy(out + x * 2, &word, 2);
            } else {
                const int q = int((0.29 * red + 0.59 * green + 0.12 * blue + 0.5) * 14 / 255);
                out[x] = q == 0 ? 0 : q >= 14 ? 255 : uint8_t(233 + q);
            }
        }
    }
    return screen;
}

} // namespace

bool MakeThumbnailBitmap(QImage& target, const CDicomFile* dataSet, const MCImage* image)
{
    const int depth = GetSeriesHooks().screenDepth();
    if (!target.isNull())
        target.fill(0);
    if (!image || !image->m_pBuffer)
        return false;
    MCImage copy(*image);
    if (!copy.m_pBuffer || copy.GetHeight() <= 0 || copy.GetWidth() <= 0)
        return false;
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    if (width != kThumbnailSide || height != kThumbnailSide) {
        if (width == height) {
            copy.Resize(kThumbnailSide, kThumbnailSide, 0);
            copy.ConvertToRgb24();
        } else {
            const double ratio = double(width) / double(height);
            // The short side keeps at least one pixel, however thin the image.
            const int fittedWidth = ratio > 1 ? kThumbnailSide : std::max(1, int(std::trunc(ratio * kThumbnailSide + 0.5)));
            const int fittedHeight = ratio > 1 ? std::max(1, int(std::trunc(kThumbnailSide / ratio + 0.5))) : kThumbnailSide;
            if (!copy.Resize(fittedWidth, fittedHeight, 0) || !copy.CenterOnThumbnailCanvas() || copy.ConvertToRgb24() == 0)
                return false;
        }
    }
    const bool inverted = dataSet && dataSet->IsMonochrome1();
    const std::unique_ptr<QImage> bitmap = ImageToBitmap(dataSet, &copy, inverted, false, 0);
    if (!bitmap || bitmap->width() != kThumbnailSide || bitmap->height() != kThumbnailSide)
        return false;
    const QImage screen = ToScreenFormat(*bitmap, depth);
    if (!screen.isNull())
        target = screen;
    return true;
}
