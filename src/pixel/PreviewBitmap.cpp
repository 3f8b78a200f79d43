/*
 * Turns a picture into a 128 x 128 preview bitmap in the pixel format of the screen. The depth of
 * the primary screen is looked up first; a working copy is then fitted to the square, converted to
 * 24-bit RGB and rewritten pixel by pixel as a QImage for that depth. At 8 bits the colour table
 * and the index calculation rely on the same numbering of grey steps, so they must change
 * together.
 */
#include "pixel/PreviewBitmap.h"

#include "pixel/MCImage.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The preview of the picture: a 24-bit 128 x 128 copy, fitted and centred; false when a step fails.
bool FitOnPreviewCanvas(MCImage* copy)
{
    const int width = copy->GetWidth();
    const int height = copy->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    // This exit and the square one below skip the RGB conversion, so the caller converts as well.
    if (width == kPreviewSide && height == kPreviewSide)
        return true;
    if (width == height)
        return copy->Resize(kPreviewSide, kPreviewSide, 0);
    // The longer side becomes 128 and the other is rounded: 512 x 256 gives ratio 2.0 and a height
    // of trunc(64.5) = 64.
    const double ratio = double(width) / double(height);
    int targetWidth = kPreviewSide;
    int targetHeight = kPreviewSide;
    if (ratio > 1.0)
        targetHeight = int(std::trunc(kPreviewSide / ratio + 0.5));
    else
        targetWidth = int(std::trunc(ratio * kPreviewSide + 0.5));
    // A very thin picture still shows as one line rather than as nothing.
    targetWidth = std::max(targetWidth, 1);
    targetHeight = std::max(targetHeight, 1);
    return copy->Resize(targetWidth, targetHeight, 0) && copy->CenterOnThumbnailCanvas()
        && copy->ConvertToRgb24() != 0;
}

// The 8-bit screen palette's steps: black, thirteen greys at 234 to 246, white.
QList<QRgb> GreyStepPalette()
{
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int level = 1; level <= 13; ++level) {
        const int grey = int(std::lround(level * 255.0 / 14.0));
        table[(level - 23) & 0xFF] = qRgb(grey, grey, grey);
    }
    table[255] = qRgb(255, 255, 255);
    return table;
}

// Weights the channels into one brightness and cuts it down to a step; the two ends go to entries
// 0 and 255. Grey 128 gives 128.5 * 14 / 255 = 7.05, so step 7 and index 240, whose table colour
// is again grey 128.
uint8_t GreyStepIndex(uint8_t red, uint8_t green, uint8_t blue)
{
    const int level = int((blue * 0.12 + green * 0.59 + red * 0.29 + 0.5) * 14.0 / 255.0);
    if (level <= 0)
        return 0;
    if (level >= 14)
        return 255;
    return uint8_t((level - 23) & 0xFF);
}

// The preview's pixels (24-bit RGB, 128 x 128) laid out for the screen depth; a null image for
// a depth without a layout.
QImage ScreenPicture(const uint8_t* rgb, int screenDepth)
{
    QImage picture;
    switch (screenDepth) {
    case 32: picture = QImage(kPreviewSide, kPreviewSide, QImage::Format_RGB32); break;
    case 24: picture = QImage(kPreviewSide, kPreviewSide, QImage::Format_BGR888); break;
    case 16: picture = QImage(kPreviewSide, kPreviewSide, QImage::Format_RGB16); break;
    case 8:
        picture = QImage(kPreviewSide, kPreviewSide, QImage::Format_Indexed8);
        picture.setColorTable(GreyStepPalette());
        break;
    default: return QImage();
    }
    if (picture.isNull())
        return QImage();
    for (int y = 0; y < kPreviewSide; ++y) {
        uint8_t* line = picture.scanLine(y);
        // Rows are 384 bytes, a multiple of four, so four-byte row alignment would add no padding.
        const uint8_t* in = rgb + y * kPreviewSide * 3;
        for (int x = 0; x < kPreviewSide; ++x, in += 3) {
            const uint8_t red = in[0];
            const uint8_t green = in[1];
            const uint8_t blue = in[2];
            switch (screenDepth) {
            case 32: reinterpret_cast<QRgb*>(line)[x] = qRgb(red, green, blue); break;
            case 24:
                line[x * 3 + 0] = blue;
                line[x * 3 + 1] = green;
                line[x * 3 + 2] = red;
                break;
            case 16: {
                // Green keeps its top five bits: three end the high byte, two start the low byte,
                // and bit 5 stays 0.
                const uint8_t high = uint8_t((red & 0xF8) | (green >> 5));
                const uint8_t low = uint8_t(((green >> 3) << 6) | (blue >> 3));
                reinterpret_cast<uint16_t*>(line)[x] = uint16_t((high << 8) | low);
                break;
            }
            default: line[x] = GreyStepIndex(red, green, blue); break;
            }
        }
    }
    return picture;
}

} // namespace

int PreviewScreenDepth()
{
    // Without a GUI application there is no screen to ask; the 0 returned matches no layout.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

bool MakePreviewBitmap(QImage* bitmap, const MCImage* image)
{
    return MakePreviewBitmapAtDepth(bitmap, image, PreviewScreenDepth());
}

bool MakePreviewBitmapAtDepth(QImage* bitmap, const MCImage* image, int screenDepth)
{
    // Cleared ahead of the checks, so a failed call leaves a blank instead of the previous
    // preview.
    if (bitmap && !bitmap->isNull())
        bitmap->fill(0);
    if (!bitmap || !image || !image->m_pBuffer)
        return false;
    MCImage copy(*image);
    if (!FitOnPreviewCanvas(&copy) || copy.ConvertToRgb24() == 0)
        return false;
    if (copy.GetWidth() != kPreviewSide || copy.GetHeight() != kPreviewSide)
        return false;
    QImage picture = ScreenPicture(copy.GetPixels(), screenDepth);
    // A depth without a layout still returns true, with the bitmap only cleared as above.
    if (!picture.isNull())
        *bitmap = picture;
    return true;
}
