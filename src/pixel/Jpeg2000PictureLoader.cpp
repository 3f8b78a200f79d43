#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/OpenJpegHandles.h"

#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/Jpeg2000StreamHeader.h"
#include "pixel/MCImage.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>

#include <openjpeg.h>

#include <cstdint>
#include <memory>
#include <new>

namespace {

// The components a picture shows: grey, or red, green and blue (an alpha component is left
// out); 0 for a count that makes no picture.
OPJ_UINT32 ShownComponents(OPJ_UINT32 declared)
{
    if (declared == 1)
        return 1;
    return declared >= 3 && declared <= kMaxJpeg2000Components ? 3 : 0;
}

enum class PictureFormat { None, Jp2, J2k };

PictureFormat FormatFromExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return PictureFormat::None;
    const QString extension = path.mid(dot);
    if (extension.compare(QLatin1String(".jp2"), Qt::CaseInsensitive) == 0)
        return PictureFormat::Jp2;
    if (extension.compare(QLatin1String(".j2k"), Qt::CaseInsensitive) == 0)
        return PictureFormat::J2k;
    return PictureFormat::None;
}

bool HasPlane(const opj_image_comp_t& component, uint32_t width, uint32_t height)
{
    return component.data && component.w == width && component.h == height;
}

// The image the picture's components make, or null when they make none.
MCImage* ImageFromComponents(const opj_image_t& picture)
{
    if (picture.numcomps != 1 && picture.numcomps < 3)
        return nullptr;
    const opj_image_comp_t& first = picture.comps[0];
    const uint32_t width = first.w;
    const uint32_t height = first.h;
    if (width == 0 || height == 0 || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX))
        return nullptr;
    const int64_t count = int64_t(width) * int64_t(height);
    if (uint64_t(count) > kMaxJpeg2000DecodedBytes / sizeof(OPJ_INT32))
        return nullptr;
    // Every component read must cover the same pixels as the first.
    const uint32_t used = picture.numcomps == 1 ? 1 : 3;
    for (uint32_t c = 0; c < used; ++c) {
        if (!HasPlane(picture.comps[c], width, height))
            return nullptr;
    }

    const uint8_t bits = used == 3 ? 24 : (first.prec == 8 ? 8 : 16);
    const bool isSigned = bits == 16 && first.sgnd != 0;
    // Range and window as the constructor's rules make them from an empty range.
    const int maximum = bits == 16 ? 0 : 255;
    auto* image = new (std::nothrow)
        MCImage(nullptr, int(width), int(height), bits, isSigned, 0, maximum, 0, 0);
    if (!image || !image->m_pBuffer) {
        delete image;
        return nullptr;
    }
    uint8_t* pixels = image->GetPixels();
    if (bits == 24) {
        InterleaveRgb8(picture, uint64_t(count), pixels);
    } else if (bits == 8) {
        for (int64_t i = 0; i < count; ++i)
            pixels[i] = uint8_t(first.data[i]);
    } else {
        for (int64_t i = 0; i < count; ++i) {
            const uint16_t sample = uint16_t(first.data[i]);
            pixels[i * 2 + 0] = uint8_t(sample & 0xFF);
            pixels[i * 2 + 1] = uint8_t(sample >> 8);
        }
    }
    return image;
}

MCImage* DecodePicture(const QByteArray& bytes, PictureFormat format)
{
    // Tiles and sizes the file's bytes cannot back are refused before the library reads the
    // header (it builds every declared tile while it does).
    Jpeg2000StreamHeader declared;
    if (!ReadJpeg2000StreamHeader(reinterpret_cast<const uint8_t*>(bytes.constData()), uint64_t(bytes.size()), &declared)
        || !Jpeg2000StreamIsBounded(declared, kMaxJpeg2000DecodedBytes))
        return nullptr;
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateReader(
        reinterpret_cast<const uint8_t*>(bytes.constData()), uint64_t(bytes.size()));
    if (!stream)
        return nullptr;
    const OPJ_CODEC_FORMAT codecFormat = format == PictureFormat::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
    OpenJpegCodec codec = CreateQuietDecompressor(codecFormat, false);
    if (!codec)
        return nullptr;

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream->Stream(), codec.get(), &header);
    OpenJpegImage picture(header);
    if (!headerRead || !picture)
        return nullptr;
    // Refuse what the picture cannot show, and a size beyond the bound, before the library
    // allocates for it; let it decode only the components shown.
    const OPJ_UINT32 shown = ShownComponents(picture->numcomps);
    if (shown == 0 || !PrepareBoundedDecode(codec.get(), codecFormat, *picture, shown))
        return nullptr;

    if (!opj_decode(codec.get(), stream->Stream(), picture.get()))
        return nullptr;
    opj_end_decompress(codec.get(), stream->Stream());
    return ImageFromComponents(*picture);
}

} // namespace

MCImage* LoadJpeg2000Image(const QString& path)
{
    const PictureFormat format = FormatFromExtension(path);
    if (format == PictureFormat::None)
        return nullptr;
    QFile file;
    if (!platform::OpenRegularFile(path, file))
        return nullptr;
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxImagePixelBytes)
        return nullptr;
    QByteArray bytes = file.read(size);
    file.close();
    if (bytes.size() != size)
        return nullptr;
    return DecodePicture(bytes, format);
}
