// The MCImage constructor from a platform picture, in a file of its own: it is the image's only
// use of the GUI library, so a program that decodes DICOM frames without pictures (a
// command-line loader) links no GUI library when it does not use this constructor.
#include "pixel/MCImage.h"

#include <QImage>

MCImage::MCImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return;
    ImageBuffer* header = CreateRgb24Buffer(argb.width(), argb.height());
    if (!header)
        return;
    uint8_t* out = GetBufferPixels(header);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            *out++ = uint8_t(qRed(in[x]));
            *out++ = uint8_t(qGreen(in[x]));
            *out++ = uint8_t(qBlue(in[x]));
        }
    }
    m_pBuffer = header;
    m_nBufferSize = GetBufferSize(header);
}
