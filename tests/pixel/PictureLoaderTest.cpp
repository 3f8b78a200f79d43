// The picture-file loaders: 16-bit TIFF (our own parser, checked against files libtiff writes),
// JPEG 2000 (files made with the JPEG 2000 library's encoder through our memory stream), the
// platform's decoders, and dicom-probe picture, which tries them in the document's order.
#include "AddressSpace.h"

#include "pixel/Jpeg2000MemoryStream.h"
#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCBitmap.h"
#include "pixel/MCImage.h"
#include "pixel/PlatformPictureLoader.h"
#include "pixel/Tiff16Loader.h"

#include "ImageFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using imagefixtures::Sample16;

namespace {

// GoogleTest builds a new fixture for every test, so each test has its own temporary folder and
// file names may repeat between tests. The folder is removed together with the fixture.
class PictureFiles : public testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Returns the full path, ready for a loader. The file is closed when the local QFile goes out
    // of scope, so the bytes are on disk before the caller opens it. An existing file is
    // truncated, which lets loops reuse one name; a subfolder must be created beforehand.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
};

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12. Both positions
// must already exist in the array.
void Put16(QByteArray* bytes, int offset, uint16_t value)
{
    (*bytes)[offset] = char(value & 0xFF);
    (*bytes)[offset + 1] = char(value >> 8);
}

// Four bytes, lowest first, shifted out of the value so that the host's byte order plays no part.
void Put32(QByteArray* bytes, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// One LONG as a block of its own; joining several with + gives an offset array.
QByteArray Le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    Put32(&bytes, 0, value);
    return bytes;
}

// Row-major little-endian 16-bit samples: sample(x, y).
QByteArray Samples16(int width, int height, const std::function<int(int, int)>& sample)
{
    // Two bytes per sample and no row padding, so sample (x, y) starts at (y * width + x) * 2.
    QByteArray bytes(width * height * 2, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put16(&bytes, (y * width + x) * 2, uint16_t(sample(x, y)));
    return bytes;
}

// Every position in the small pictures gets its own value, so a shifted row or column shows up:
// (2, 1) gives 1000 + 74 + 501 = 1575. The values need both bytes, which also exposes a swapped
// byte order.
int Ramp(int x, int y)
{
    return 1000 + 37 * x + 501 * y;
}

// A little-endian TIFF put together entry by entry: data blocks first (right after the
// header), the directory last, so that offsets are known when entries are added.
class TiffBuilder {
public:
    // The explicit length 8 is needed because the literal contains zero bytes. The last four are
    // the directory offset, which Finish fills in; the first block therefore lands at offset 8.
    TiffBuilder() : m_bytes("II*\0\0\0\0\0", 8) {}

    // Appends a data block; returns its offset.
    uint32_t Block(const QByteArray& block)
    {
        // Taken before the append, so it is the position of the block's first byte.
        const uint32_t offset = uint32_t(m_bytes.size());
        m_bytes += block;
        // Pads to an even length so that whatever follows, block or directory, starts on an even
        // offset as TIFF requires.
        if (m_bytes.size() & 1)
            m_bytes += '\0';
        return offset;
    }

    // The value is written as given: the caller decides whether it is the value itself or the
    // offset of an array too big for four bytes. Entries keep the order of the calls and a tag may
    // be repeated; several tests add a second 273 entry that is meant to replace the one from
    // Grey16.
    TiffBuilder& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        m_entries.push_back({tag, type, count, value});
        return *this;
    }

    // The standard entries of a w x h 16-bit grey picture whose single strip is at `offset`.
    TiffBuilder& Grey16(uint32_t width, uint32_t height, uint32_t offset)
    {
        // In order: width, height, bits per sample, compression (1 is none), photometric (1 is
        // BlackIsZero), strip offset and samples per pixel. Rows per strip, tag 278, is left out
        // and added by the tests that split the picture.
        return Entry(256, 4, 1, width)
            .Entry(257, 4, 1, height)
            .Entry(258, 3, 1, 16)
            .Entry(259, 3, 1, 1)
            .Entry(262, 3, 1, 1)
            .Entry(273, 4, 1, offset)
            .Entry(277, 3, 1, 1);
    }

    // The file: the directory (with the next-directory value) and then `trailer`.
    QByteArray Finish(uint32_t nextDirectory = 0, const QByteArray& trailer = {}) const
    {
        // Works on a copy, so one builder can be finished several times with different arguments.
        QByteArray bytes = m_bytes;
        // The directory starts where the blocks end; with 32 bytes of samples after the header
        // that is offset 40.
        Put32(&bytes, 4, uint32_t(bytes.size()));
        // A two-byte entry count, twelve bytes per entry and the four-byte next-directory value:
        // seven entries take 2 + 84 + 4 = 90 bytes.
        QByteArray directory(2 + 12 * int(m_entries.size()) + 4, '\0');
        Put16(&directory, 0, uint16_t(m_entries.size()));
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const int at = 2 + 12 * int(i);
            Put16(&directory, at, m_entries[i].tag);
            Put16(&directory, at + 2, m_entries[i].type);
            Put32(&directory, at + 4, m_entries[i].count);
            // Written as 32 bits for every type. A SHORT is then read from the first two bytes,
            // which hold the low half, and the high half acts as padding.
            Put32(&directory, at + 8, m_entries[i].value);
        }
        Put32(&directory, 2 + 12 * int(m_entries.size()), nextDirectory);
        return bytes + directory + trailer;
    }

private:
    struct DirectoryEntry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value;
    };
    QByteArray m_bytes;
    std::vector<DirectoryEntry> m_entries;
};

// A TIFF written by libtiff.
struct LibTiffPicture {
    // Plain "w" writes in the host's byte order, so the default picture is little-endian on a
    // little-endian host.
    const char* mode = "w";  // "wb" for big-endian
    int width = 5;
    int height = 7;
    int bits = 16;
    int samples = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int compression = COMPRESSION_NONE;
    int rowsPerStrip = 0;  // 0: one strip
};

// Writes the picture with Ramp samples and tells whether the file was opened and every row
// accepted. The fields are set before the first scanline because libtiff lays out its strips from
// them.
bool WriteLibTiff(const QString& path, const LibTiffPicture& picture)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), picture.mode);
    if (!tiff)
        return false;
    // TIFFSetField takes variable arguments, so the compiler cannot convert them: the casts must
    // match the width libtiff reads for each tag, 32 bits for sizes and 16 for the small ones.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(picture.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(picture.samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(picture.photometric));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(picture.compression));
    // Interleaved samples let one scanline call carry all components of a row.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 uint32_t(picture.rowsPerStrip > 0 ? picture.rowsPerStrip : picture.height));
    const int sampleBytes = picture.bits / 8;
    std::vector<uint8_t> row(size_t(picture.width * picture.samples * sampleBytes));
    bool ok = true;
    for (int y = 0; y < picture.height && ok; ++y) {
        for (int x = 0; x < picture.width * picture.samples; ++x) {
            // With several samples per pixel x counts samples, not pixels. An 8-bit picture keeps
            // the low byte: 1000 becomes 232.
            const int value = Ramp(x, y);
            if (sampleBytes == 2) {
                const uint16_t sample = uint16_t(value);
                std::memcpy(row.data() + x * 2, &sample, 2);  // libtiff takes native order
            } else {
                row[size_t(x)] = uint8_t(value);
            }
        }
        // A failed row ends the loop through the condition on ok, and the handle is still closed
        // below.
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// The ASSERT macros leave just this function, not the calling test. The null and size checks come
// first because the loop would otherwise read through a missing buffer or outside the picture.
void ExpectRamp(const MCImage& image, int width, int height)
{
    ASSERT_NE(image.m_pBuffer, nullptr);
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    EXPECT_EQ(image.m_pBuffer->bits, 16);
    EXPECT_EQ(image.m_pBuffer->isSigned, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(Sample16(image.m_pBuffer, x, y), Ramp(x, y)) << x << ", " << y;
}

// ---------------------------------------------------------------------------------------------
// JPEG 2000 fixtures

struct Plane {
    // Subsampling steps: dx = 2 means one sample for every two picture columns.
    int dx = 1;
    int dy = 1;
    int precision = 8;
    bool isSigned = false;
    // Called with the plane's own coordinates, which run over fewer columns and rows than the
    // picture when dx or dy exceeds 1.
    std::function<int(int, int)> sample;
};

// A lossless JPEG 2000 code stream (J2K) or file (JP2) of the planes, encoded into our memory
// stream; empty on failure.
QByteArray EncodeJpeg2000(OPJ_CODEC_FORMAT format, int width, int height, const std::vector<Plane>& planes)
{
    std::vector<opj_image_cmptparm_t> parameters(planes.size());
    for (size_t c = 0; c < planes.size(); ++c) {
        opj_image_cmptparm_t& p = parameters[c];
        // Clears the fields that are not set below, so the library does not read leftover memory.
        std::memset(&p, 0, sizeof p);
        p.dx = OPJ_UINT32(planes[c].dx);
        p.dy = OPJ_UINT32(planes[c].dy);
        // Rounded up, so a partly covered last column still gets a sample: width 13 with dx 2
        // gives 7.
        p.w = OPJ_UINT32((width + planes[c].dx - 1) / planes[c].dx);
        p.h = OPJ_UINT32((height + planes[c].dy - 1) / planes[c].dy);
        p.prec = OPJ_UINT32(planes[c].precision);
        p.sgnd = planes[c].isSigned ? 1 : 0;
    }
    const OPJ_COLOR_SPACE space = planes.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    // The deleters release the image, and further down the codec, on every early return.
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
        opj_image_create(OPJ_UINT32(planes.size()), parameters.data(), space), opj_image_destroy);
    if (!image)
        return {};
    // The picture's area on the reference grid. With the origin at 0 the far corner equals the
    // size, and the component sizes computed above agree with it.
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    bool sameSizes = true;
    for (size_t c = 0; c < planes.size(); ++c) {
        opj_image_comp_t& component = image->comps[c];
        // Remembers whether all planes are at full size, which the colour transform below depends
        // on.
        sameSizes = sameSizes && planes[c].dx == 1 && planes[c].dy == 1;
        for (OPJ_UINT32 y = 0; y < component.h; ++y)
            for (OPJ_UINT32 x = 0; x < component.w; ++x)
                component.data[y * component.w + x] = planes[c].sample(int(x), int(y));
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // lossless
    settings.cp_disto_alloc = 1;
    // Two resolutions mean a single wavelet split, enough for pictures that go down to 3 x 2
    // samples.
    settings.numresolution = 2;
    // The colour transform mixes the first three components sample by sample, so it needs equal
    // sizes. It stays off for subsampled planes and for fewer than three.
    settings.tcp_mct = planes.size() >= 3 && sameSizes ? 1 : 0;
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(format), opj_destroy_codec);
    std::unique_ptr<Jpeg2000MemoryStream> stream = Jpeg2000MemoryStream::CreateWriter();
    if (!codec || !stream || !opj_setup_encoder(codec.get(), &settings, image.get()))
        return {};
    // The three calls must run in this order, and the short circuit stops at the first failure.
    // The last one completes the file, including the JP2 lengths that are known once the code
    // stream is written.
    if (!opj_start_compress(codec.get(), image.get(), stream->Stream()) || !opj_encode(codec.get(), stream->Stream())
        || !opj_end_compress(codec.get(), stream->Stream()))
        return {};
    uint64_t size = 0;
    // From here the buffer belongs to this function. The QByteArray makes its own copy, so the
    // buffer can be freed right afterwards.
    uint8_t* bytes = stream->TakeBuffer(&size);
    QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return result;
}

// A full-size plane: dx and dy keep their default of 1. RgbPlanes also uses it for its channels.
Plane Grey(int precision, bool isSigned, std::function<int(int, int)> sample)
{
    Plane plane;
    plane.precision = precision;
    plane.isSigned = isSigned;
    plane.sample = std::move(sample);
    return plane;
}

// Channels differ by 70, so swapped ones are noticed: at (1, 1) they hold 23, 93 and 163. Counts
// other than three give the alpha picture and the refused component counts.
std::vector<Plane> RgbPlanes(int count = 3)
{
    std::vector<Plane> planes;
    for (int c = 0; c < count; ++c)
        planes.push_back(Grey(8, false, [c](int x, int y) { return (x * 20 + y * 3 + c * 70) & 0xFF; }));
    return planes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 16-bit TIFF

TEST_F(PictureFiles, Tiff16FromLibTiffLoadsEveryStrip)
{
    // One strip, and strips of three rows (the last one short).
    for (int rowsPerStrip : {0, 3, 1}) {
        SCOPED_TRACE(rowsPerStrip);
        LibTiffPicture picture;
        // For seven rows, 3 gives strips of 3, 3 and 1 rows, and 1 gives seven strips, whose
        // offsets no longer fit in the directory entry.
        picture.rowsPerStrip = rowsPerStrip;
        const QString path = Path(QStringLiteral("ramp.tif"));
        ASSERT_TRUE(WriteLibTiff(path, picture));
        std::unique_ptr<MCImage> image(LoadTiff16Image(path));
        ASSERT_NE(image, nullptr);
        ExpectRamp(*image, picture.width, picture.height);
        // The constructor's rules from an empty range, until the caller recomputes them.
        EXPECT_EQ(image->m_pBuffer->minimum, 0);
        // The samples actually run from 1000 to 4154; the loader does not scan them.
        EXPECT_EQ(image->m_pBuffer->maximum, 255);
        EXPECT_EQ(image->m_pBuffer->windowCentre, 128);
        EXPECT_EQ(image->m_pBuffer->windowWidth, 256);
        EXPECT_EQ(image->m_pBuffer->inverted, 0);
    }
}

TEST_F(PictureFiles, Tiff16StripsAreReadWhereverTheyLie)
{
    // Three strips of two rows stored in reverse order, with gaps between them, the offset
    // array elsewhere in the file.
    const int width = 3;
    const int height = 6;
    const QByteArray samples = Samples16(width, height, Ramp);
    TiffBuilder builder;
    std::vector<uint32_t> offsets(3);
    // Strip s holds rows 2s and 2s + 1, twelve bytes. With the six-byte gaps, strip 2 lands at
    // offset 14, strip 1 at 32 and strip 0 at 50, so reading straight on from any strip but the
    // last stored would hit filler.
    for (int s = 2; s >= 0; --s) {
        builder.Block(QByteArray(6, 'x'));
        offsets[size_t(s)] = builder.Block(samples.mid(s * 2 * width * 2, 2 * width * 2));
    }
    // Three LONGs need twelve bytes, so the entry can hold just the offset of this array.
    const uint32_t array = builder.Block(Le32(offsets[0]) + Le32(offsets[1]) + Le32(offsets[2]));
    builder.Grey16(width, height, 0);
    // The second 273 entry has to win over the zero offset that Grey16 has just added.
    builder.Entry(273, 4, 3, array).Entry(278, 3, 1, 2);
    std::unique_ptr<MCImage> image(LoadTiff16Image(Write(QStringLiteral("strips.tif"), builder.Finish())));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, width, height);

    // Two SHORT offsets fit in the entry's value field itself.
    TiffBuilder inline16;
    // The lower half is stored first, at offset 8, and the upper half follows at 8 + 18 = 26.
    const uint32_t second = inline16.Block(samples.mid(3 * width * 2));
    const uint32_t first = inline16.Block(samples.left(3 * width * 2));
    inline16.Grey16(width, height, 0);
    // Count 2 of type SHORT fills the four bytes exactly: the first strip's offset, 26, in the low
    // half and the second's, 8, in the high half.
    inline16.Entry(273, 3, 2, first | (second << 16)).Entry(278, 4, 1, 3);
    image.reset(LoadTiff16Image(Write(QStringLiteral("inline.tif"), inline16.Finish())));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, width, height);
}

TEST_F(PictureFiles, Tiff16WhiteIsZeroIsMarkedInverted)
{
    LibTiffPicture picture;
    picture.photometric = PHOTOMETRIC_MINISWHITE;
    ASSERT_TRUE(WriteLibTiff(Path(QStringLiteral("white.tif")), picture));
    std::unique_ptr<MCImage> image(LoadTiff16Image(Path(QStringLiteral("white.tif"))));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, picture.width, picture.height);  // samples as stored
    // The samples are not flipped; the reversed meaning is carried by this flag alone.
    EXPECT_EQ(image->m_pBuffer->inverted, 1);
}

TEST_F(PictureFiles, Tiff16RefusesOtherKindsOfTiff)
{
    struct Case {
        const char* name;
        LibTiffPicture picture;
    };
    // Starts from the default picture and changes what the case names, so a refusal can be traced
    // to that property.
    auto with = [](const std::function<void(LibTiffPicture&)>& change) {
        LibTiffPicture picture;
        change(picture);
        return picture;
    };
    const Case cases[] = {
        {"big-endian", with([](LibTiffPicture& p) { p.mode = "wb"; })},
        {"LZW", with([](LibTiffPicture& p) { p.compression = COMPRESSION_LZW; })},
        {"deflate", with([](LibTiffPicture& p) { p.compression = COMPRESSION_ADOBE_DEFLATE; })},
        {"8-bit", with([](LibTiffPicture& p) { p.bits = 8; })},
        {"RGB", with([](LibTiffPicture& p) {
             p.samples = 3;
             p.photometric = PHOTOMETRIC_RGB;
         })},
        {"16-bit RGB", with([](LibTiffPicture& p) {
             p.samples = 3;
             p.bits = 16;
             p.photometric = PHOTOMETRIC_RGB;
         })},
        {"palette", with([](LibTiffPicture& p) { p.photometric = PHOTOMETRIC_PALETTE; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".tif"));
        // Without this check a file that was never written would also give a null image and pass
        // for a refusal.
        ASSERT_TRUE(WriteLibTiff(path, c.picture));
        EXPECT_EQ(LoadTiff16Image(path), nullptr);
    }
}

TEST_F(PictureFiles, Tiff16WithoutStripOffsetsReadsAfterTheDirectory)
{
    const QByteArray samples = Samples16(2, 2, Ramp);
    // Leaves out the strip offsets, and with them compression, samples per pixel and rows per
    // strip, so the loader must also do without those.
    auto withoutStrips = [](TiffBuilder& builder) {
        builder.Entry(256, 3, 1, 2).Entry(257, 3, 1, 2).Entry(258, 3, 1, 16).Entry(262, 3, 1, 1);
    };
    // Next-directory value 0: the samples follow the directory directly.
    TiffBuilder direct;
    withoutStrips(direct);
    // The builder has no blocks: the directory sits at 8 and takes 2 + 48 + 4 = 54 bytes, so the
    // samples begin at 62.
    std::unique_ptr<MCImage> image(LoadTiff16Image(Write(QStringLiteral("direct.tif"), direct.Finish(0, samples))));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, 2, 2);

    // A non-zero next-directory value is skipped over first.
    TiffBuilder gap;
    withoutStrips(gap);
    // The value 6 matches the six filler bytes, which puts the samples at 68 instead of 62.
    image.reset(LoadTiff16Image(Write(QStringLiteral("gap.tif"), gap.Finish(6, QByteArray(6, 'x') + samples))));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, 2, 2);

    // A header whose directory offset is 0 has its directory right after the header.
    QByteArray zero = direct.Finish(0, samples);
    // The directory really lies at offset 8, because no block was added before it; this removes
    // the pointer to it and leaves the rest unchanged.
    Put32(&zero, 4, 0);
    image.reset(LoadTiff16Image(Write(QStringLiteral("zero.tif"), zero)));
    ASSERT_NE(image, nullptr);
    ExpectRamp(*image, 2, 2);
}

TEST_F(PictureFiles, Tiff16TagForms)
{
    const QByteArray samples = Samples16(2, 1, Ramp);
    struct Case {
        const char* name;
        // Adds the case's entries; the second argument is the file offset of the samples.
        std::function<void(TiffBuilder&, uint32_t)> entries;
        bool loads;
    };
    const Case cases[] = {
        {"no photometric tag reads as BlackIsZero",
         [](TiffBuilder& b, uint32_t at) { b.Entry(256, 4, 1, 2).Entry(257, 4, 1, 1).Entry(273, 4, 1, at); }, true},
        {"SHORT sizes ignore the padding bytes",
         [](TiffBuilder& b, uint32_t at) {
             // A SHORT occupies the first two bytes of the value field, so 0xABCD0002 must read as
             // a width of 2.
             b.Entry(256, 3, 1, 0xABCD0002).Entry(257, 3, 1, 0xABCD0001).Entry(258, 3, 1, 0xABCD0010).Entry(273, 4, 1, at);
         },
         true},
        {"LONG bits per sample", [](TiffBuilder& b, uint32_t at) {
             b.Entry(256, 4, 1, 2).Entry(257, 4, 1, 1).Entry(258, 4, 1, 16).Entry(273, 4, 1, at);
         }, true},
        {"LONG bits per sample of another value", [](TiffBuilder& b, uint32_t at) {
             // The low half of 0x10010 is 16, so a loader that looked at just two bytes of this
             // LONG would accept the picture.
             b.Entry(256, 4, 1, 2).Entry(257, 4, 1, 1).Entry(258, 4, 1, 0x10010).Entry(273, 4, 1, at);
         }, false},
        {"photometric RGB", [](TiffBuilder& b, uint32_t at) {
             b.Entry(256, 4, 1, 2).Entry(257, 4, 1, 1).Entry(262, 3, 1, 2).Entry(273, 4, 1, at);
         }, false},
        {"zero width", [](TiffBuilder& b, uint32_t at) { b.Entry(256, 4, 1, 0).Entry(257, 4, 1, 1).Entry(273, 4, 1, at); },
         false},
        {"no height", [](TiffBuilder& b, uint32_t at) { b.Entry(256, 4, 1, 2).Entry(273, 4, 1, at); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBuilder builder;
        const uint32_t at = builder.Block(samples);
        c.entries(builder, at);
        std::unique_ptr<MCImage> image(LoadTiff16Image(Write(QStringLiteral("forms.tif"), builder.Finish())));
        // One comparison covers both outcomes; the samples are looked at below when a picture was
        // expected and came.
        EXPECT_EQ(image != nullptr, c.loads);
        if (image && c.loads)
            ExpectRamp(*image, 2, 1);
    }
}

TEST_F(PictureFiles, Tiff16HostileFilesFailCleanly)
{
    // 32 bytes at offset 8, which puts the directory at 40 in every file built by the helper
    // below.
    const QByteArray samples = Samples16(4, 4, Ramp);
    // The extra entries come after the standard ones, so a repeated tag can replace the valid
    // strip offset.
    auto picture = [&](uint32_t width, uint32_t height, const std::function<void(TiffBuilder&, uint32_t)>& extra = {}) {
        TiffBuilder builder;
        const uint32_t at = builder.Block(samples);
        builder.Grey16(width, height, at);
        if (extra)
            extra(builder, at);
        return builder.Finish();
    };
    QByteArray truncated = picture(4, 4);
    // The file is 130 bytes long with its directory at 40, so cutting it to 90 leaves 50 of the
    // directory's 90 bytes.
    truncated.chop(40);  // into the directory
    QByteArray offsetPastEnd = picture(4, 4);
    Put32(&offsetPastEnd, 4, 0x7FFFFFF0);
    QByteArray manyEntries = picture(4, 4);
    // Overwrites the entry count, the first two bytes of the directory. 65535 entries would need
    // 786,420 bytes.
    Put16(&manyEntries, 8 + samples.size(), 0xFFFF);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The size cases ask for more than the file can supply: 65535 x 65535 samples are over 8 GB,
    // and 4 x 64 samples are 512 bytes where 122 follow the strip offset.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"header only", QByteArray("II*\0", 4)},
        {"not a TIFF", QByteArray("GIF89a\0\0\0\0\0\0\0\0", 14)},
        {"huge dimensions", picture(65535, 65535)},
        {"size beyond 32 bits", picture(0xFFFFFFFF, 0xFFFFFFFF)},
        {"more rows than the file holds", picture(4, 64)},
        {"strip offset past the end", picture(4, 4, [](TiffBuilder& b, uint32_t) { b.Entry(273, 4, 1, 0x7FFFFFFF); })},
        {"strip offset array past the end",
         picture(4, 4, [](TiffBuilder& b, uint32_t) { b.Entry(273, 4, 4, 0x7FFFFFF0).Entry(278, 3, 1, 1); })},
        {"fewer strips than rows need",
         picture(4, 4, [](TiffBuilder& b, uint32_t at) { b.Entry(273, 3, 2, at | (at << 16)).Entry(278, 3, 1, 1); })},
        {"a zero strip offset", picture(4, 4, [](TiffBuilder& b, uint32_t at) {
             // Two SHORTs packed in one value: the low half is the true offset 8 and the high half
             // is 0, so the second strip has no position.
             b.Entry(273, 3, 2, at).Entry(278, 3, 1, 2);
         })},
        {"strip offsets of an odd type", picture(4, 4, [](TiffBuilder& b, uint32_t at) {
             // Type 1 is BYTE, which is not accepted for offsets even though the first byte reads
             // as 8.
             b.Entry(273, 1, 4, at).Entry(278, 3, 1, 1);
         })},
        {"truncated directory", truncated},
        {"directory offset past the end", offsetPastEnd},
        {"entry count beyond the file", manyEntries},
        {"zero entries", QByteArray("II*\0\x08\0\0\0\0\0", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so the result depends on the bytes and not on the
        // name.
        EXPECT_EQ(LoadTiff16Image(Write(QStringLiteral("hostile.tif"), c.bytes)), nullptr);
    }
    EXPECT_EQ(LoadTiff16Image(Path(QStringLiteral("missing.tif"))), nullptr);
}

// ---------------------------------------------------------------------------------------------
// JPEG 2000

TEST_F(PictureFiles, Jpeg2000PicturesLoadByExtension)
{
    const int width = 13;
    const int height = 9;
    auto grey8 = [](int x, int y) { return (x * 17 + y * 11) & 0xFF; };
    auto grey12 = [](int x, int y) { return (x * 300 + y * 7) & 0xFFF; };
    // Runs from -24000 at (0, 8) to 24000 at (12, 0), so both signs occur and the values stay
    // inside 16 bits.
    auto signed16 = [](int x, int y) { return x * 2000 - y * 3000; };
    // QFile does not create folders. The dots in this one check that the extension is taken from
    // the file name.
    QDir().mkpath(Path(QStringLiteral("folder.with.dots")));
    struct Case {
        const char* name;
        QString file;
        OPJ_CODEC_FORMAT format;
        std::vector<Plane> planes;
        // The depth of the loaded buffer, not of the stream: 12-bit samples are stored in 16 bits,
        // and four components come out as 24-bit colour with the alpha dropped.
        int bits;
        bool isSigned;
    };
    const Case cases[] = {
        {"8-bit code stream", QStringLiteral("grey.j2k"), OPJ_CODEC_J2K, {Grey(8, false, grey8)}, 8, false},
        {"8-bit JP2 in capitals under a dotted folder", QStringLiteral("folder.with.dots/grey.JP2"), OPJ_CODEC_JP2,
         {Grey(8, false, grey8)}, 8, false},
        {"12-bit", QStringLiteral("grey12.jp2"), OPJ_CODEC_JP2, {Grey(12, false, grey12)}, 16, false},
        {"signed 16-bit", QStringLiteral("signed.J2K"), OPJ_CODEC_J2K, {Grey(16, true, signed16)}, 16, true},
        {"RGB", QStringLiteral("rgb.jp2"), OPJ_CODEC_JP2, RgbPlanes(), 24, false},
        {"RGB and alpha", QStringLiteral("rgba.j2k"), OPJ_CODEC_J2K, RgbPlanes(4), 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = EncodeJpeg2000(c.format, width, height, c.planes);
        ASSERT_FALSE(bytes.isEmpty());
        std::unique_ptr<MCImage> image(LoadJpeg2000Image(Write(c.file, bytes)));
        ASSERT_NE(image, nullptr);
        const ImageBuffer* buffer = image->m_pBuffer;
        ASSERT_EQ(image->GetWidth(), width);
        ASSERT_EQ(image->GetHeight(), height);
        EXPECT_EQ(buffer->bits, c.bits);
        EXPECT_EQ(buffer->isSigned, c.isSigned ? 1 : 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (c.bits == 24) {
                    // Compares three channels also for the four-plane picture, whose last plane
                    // has no place in the result.
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(imagefixtures::Byte(buffer, x, y, k), c.planes[size_t(k)].sample(x, y));
                } else if (c.bits == 16) {
                    // The values must match unscaled: a 12-bit sample of 3600 stays 3600 in its
                    // 16-bit place.
                    ASSERT_EQ(Sample16(buffer, x, y), c.planes[0].sample(x, y)) << x << ", " << y;
                } else {
                    ASSERT_EQ(imagefixtures::Byte(buffer, x, y), c.planes[0].sample(x, y));
                }
            }
        }
    }
}

// The samples lie between 3994 and 4000, yet the header keeps the range 0 to 255 and the window
// 128/256, as with a 16-bit TIFF; the loader leaves the real range to its caller.
TEST_F(PictureFiles, Jpeg2000UnsignedSixteenBitGetsTheConstructorsRange)
{
    const QByteArray bytes =
        EncodeJpeg2000(OPJ_CODEC_J2K, 4, 4, {Grey(12, false, [](int x, int y) { return 4000 - x - y; })});
    std::unique_ptr<MCImage> image(LoadJpeg2000Image(Write(QStringLiteral("range.j2k"), bytes)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_pBuffer->minimum, 0);
    EXPECT_EQ(image->m_pBuffer->maximum, 255);
    EXPECT_EQ(image->m_pBuffer->windowCentre, 128);
    EXPECT_EQ(image->m_pBuffer->windowWidth, 256);
}

TEST_F(PictureFiles, Jpeg2000RefusesWhatItCannotShow)
{
    const QByteArray grey = EncodeJpeg2000(OPJ_CODEC_J2K, 16, 16, {Grey(8, false, [](int x, int) { return x; })});
    const QByteArray jp2 = EncodeJpeg2000(OPJ_CODEC_JP2, 16, 16, {Grey(8, false, [](int x, int) { return x; })});
    ASSERT_FALSE(grey.isEmpty());
    ASSERT_FALSE(jp2.isEmpty());

    // Components of different sizes cannot make one picture.
    std::vector<Plane> subsampled = RgbPlanes();
    // The second and third planes become 8 x 8 in a 16 x 16 picture.
    subsampled[1].dx = subsampled[1].dy = 2;
    subsampled[2].dx = subsampled[2].dy = 2;
    // Two components are neither grey nor colour; five are more than colour and alpha.
    std::vector<Plane> two = RgbPlanes(2);
    std::vector<Plane> five = RgbPlanes(5);

    // The code stream's size fields patched to 60000 x 60000 (SIZ follows SOC at offset 2).
    QByteArray huge = grey;
    // Offsets 8 and 12 are the picture's width and height, 24 and 28 the tile's. Patching both
    // pairs keeps a single tile over the whole picture, so the header stays consistent. JPEG 2000
    // stores numbers with the high byte first, hence the 3 - i.
    for (int field : {8, 12, 24, 28})
        for (int i = 0; i < 4; ++i)
            huge[field + i] = char((60000u >> (8 * (3 - i))) & 0xFF);
    QByteArray hugeJp2 = jp2;
    // In a JP2 file the code stream sits behind several boxes, so its start is found by the SOC
    // and SIZ markers. The boxes in front keep their original 16 x 16.
    const qsizetype soc = hugeJp2.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
    ASSERT_GT(soc, 0);
    for (int field : {8, 12, 24, 28})
        for (int i = 0; i < 4; ++i)
            hugeJp2[soc + field + i] = char((60000u >> (8 * (3 - i))) & 0xFF);

    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
    };
    // The names matter as much as the bytes: the intact stream is refused under .jp2, under an
    // unknown extension and without one.
    const Case cases[] = {
        {"subsampled chroma", QStringLiteral("sub.jp2"), EncodeJpeg2000(OPJ_CODEC_JP2, 16, 16, subsampled)},
        {"two components", QStringLiteral("two.j2k"), EncodeJpeg2000(OPJ_CODEC_J2K, 16, 16, two)},
        {"five components", QStringLiteral("five.j2k"), EncodeJpeg2000(OPJ_CODEC_J2K, 16, 16, five)},
        {"truncated code stream", QStringLiteral("cut.j2k"), grey.left(grey.size() / 2)},
        {"truncated JP2", QStringLiteral("cut.jp2"), jp2.left(jp2.size() / 2)},
        {"header only", QStringLiteral("head.j2k"), grey.left(40)},
        {"huge dimensions", QStringLiteral("huge.j2k"), huge},
        {"huge dimensions in a JP2", QStringLiteral("huge.jp2"), hugeJp2},
        {"a code stream named .jp2", QStringLiteral("wrong.jp2"), grey},
        {"empty file", QStringLiteral("empty.j2k"), QByteArray()},
        {"garbage", QStringLiteral("garbage.jp2"), QByteArray(300, '\x5A')},
        {"other extension", QStringLiteral("grey.jpx"), grey},
        {"no extension", QStringLiteral("grey"), grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadJpeg2000Image(Write(c.file, c.bytes)), nullptr);
    }
    // A dot in a folder does not make an extension.
    QDir().mkpath(Path(QStringLiteral("pictures.j2k")));
    // The name itself has no extension; searching the whole path for the last dot would find the
    // folder's j2k.
    EXPECT_EQ(LoadJpeg2000Image(Write(QStringLiteral("pictures.j2k/grey"), grey)), nullptr);
    EXPECT_EQ(LoadJpeg2000Image(Path(QStringLiteral("missing.j2k"))), nullptr);
}

// Three components declared 67 x 2,097,248 in a stream of a few hundred bytes: 1.7 GB of
// library samples, each component alone below what one picture may have. The header alone
// refuses it: the process never maps memory for the planes.
TEST_F(PictureFiles, Jpeg2000HeaderBeyondTheDecodingBoundAllocatesNothing)
{
    QByteArray tall = EncodeJpeg2000(OPJ_CODEC_J2K, 16, 16, RgbPlanes());
    ASSERT_FALSE(tall.isEmpty());
    ASSERT_LT(tall.size(), 2000);
    // Width and tile width become 67 here, height and tile height 2,097,248 below. That is about
    // 140 million samples per component, and three components of four bytes each make the 1.7 GB.
    for (int field : {8, 24})
        for (int i = 0; i < 4; ++i)
            tall[field + i] = char((67u >> (8 * (3 - i))) & 0xFF);
    for (int field : {12, 28})
        for (int i = 0; i < 4; ++i)
            tall[field + i] = char((2097248u >> (8 * (3 - i))) & 0xFF);
    const QString path = Write(QStringLiteral("tall.j2k"), tall);
    // Taken after the stream has been encoded and written, so the test's own allocations are not
    // counted against the loader.
    const addressspace::Sizes before = addressspace::Sizes::Now();
    EXPECT_EQ(LoadJpeg2000Image(path), nullptr);
    EXPECT_FALSE(addressspace::Sizes::Now().GrewBeyond(before, 512)) << "the planes were allocated";
}

TEST(Jpeg2000MemoryStream, WriterGrowsSeeksBackAndHandsOverItsBytes)
{
    std::unique_ptr<Jpeg2000MemoryStream> writer = Jpeg2000MemoryStream::CreateWriter();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Size(), 0u);
    // Starts at a value other than 0, so the check below proves that TakeBuffer wrote the size
    // even though it had no bytes to give.
    uint64_t size = 99;
    EXPECT_EQ(writer->TakeBuffer(&size), nullptr);
    EXPECT_EQ(size, 0u);

    // A JP2 file patches its box lengths after writing the code stream: a round trip through
    // the library's encoder and decoder uses every callback.
    const QByteArray jp2 = EncodeJpeg2000(OPJ_CODEC_JP2, 40, 30, RgbPlanes());
    ASSERT_GT(jp2.size(), 100);
    // A JP2 file opens with its signature box: four length bytes, then this type.
    EXPECT_EQ(jp2.mid(4, 4), QByteArray("jP  "));

    const uint8_t data[] = {1, 2, 3};
    std::unique_ptr<Jpeg2000MemoryStream> reader = Jpeg2000MemoryStream::CreateReader(data, 3);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Size(), 3u);
    // The reader points at the caller's array instead of copying it, so the array must outlive the
    // reader.
    EXPECT_EQ(reader->Data(), data);
    // A reader does not own its bytes and therefore hands none over; a caller that freed them
    // would be freeing memory of someone else.
    EXPECT_EQ(reader->TakeBuffer(&size), nullptr);
    // Null data is refused even when a length is given.
    EXPECT_EQ(Jpeg2000MemoryStream::CreateReader(nullptr, 5), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Platform pictures

TEST_F(PictureFiles, PlatformPicturesLoadAndRenderBack)
{
    // Flat 16 x 16 blocks (whole colour-subsampled cells) keep the lossy format close to the
    // original.
    const int side = 32;
    QImage picture(side, side, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 40, 220), qRgb(250, 250, 250)};
    // Integer division picks the quadrant: (20, 5) gives 0 * 2 + 1, the second colour.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    struct Case {
        const char* file;
        const char* format;
        int tolerance;
    };
    const Case cases[] = {
        {"picture.png", "PNG", 0},
        {"picture.bmp", "BMP", 0},
        {"picture.tif", "TIFF", 0},  // an 8-bit RGB TIFF: the platform's decoder, not ours
        {"picture.jpg", "JPEG", 12},
        {"picture.dat", "PNG", 0},   // the contents decide, not the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Path(QString::fromLatin1(c.file));
        ASSERT_TRUE(picture.save(path, c.format, 100));
        // Our TIFF loader must decline all of these, the 8-bit TIFF included, so that the
        // platform's decoder gets its turn.
        EXPECT_EQ(LoadTiff16Image(path), nullptr);
        std::unique_ptr<MCImage> image(LoadPlatformPicture(path));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->m_pBuffer->bits, 24);
        ASSERT_EQ(image->GetWidth(), side);
        ASSERT_EQ(image->GetHeight(), side);

        // Rendering with the default window 128/256 maps each component v to max(v - 1, 0).
        MCBitmap bitmap(image.get(), false);
        const QImage back = bitmap.ToImage();
        ASSERT_EQ(back.size(), picture.size());
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The lossy format blurs colour across block edges: look at block middles.
                const bool nearEdge = x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11;
                // The lossless formats have tolerance 0 and are compared at every pixel, edges
                // included.
                if (c.tolerance > 0 && nearEdge)
                    continue;
                const QRgb expected = picture.pixel(x, y);
                const QRgb actual = back.pixel(x, y);
                // A stored red of 200 must come back as 199; the maximum keeps a component of 0
                // from becoming -1.
                ASSERT_NEAR(qRed(actual), std::max(qRed(expected) - 1, 0), c.tolerance) << x << ", " << y;
                ASSERT_NEAR(qGreen(actual), std::max(qGreen(expected) - 1, 0), c.tolerance);
                ASSERT_NEAR(qBlue(actual), std::max(qBlue(expected) - 1, 0), c.tolerance);
            }
        }
    }
    // The PNG signature is intact but no chunk follows it, so the format is recognised and
    // decoding has to fail.
    EXPECT_EQ(LoadPlatformPicture(Write(QStringLiteral("noise.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17))),
              nullptr);
    EXPECT_EQ(LoadPlatformPicture(Path(QStringLiteral("missing.png"))), nullptr);
}

// ---------------------------------------------------------------------------------------------
// dicom-probe picture

namespace {

// The probe's line for samples given in row-major, channel-interleaved order.
QByteArray DigestLine(int width, int height, int samplesPerPixel, const std::vector<int>& samples)
{
    // The start value and multiplier of the 64-bit FNV-1a hash. They must agree with the probe's,
    // since the two lines are compared as text.
    uint64_t hash = 0xcbf29ce484222325ULL;
    int minimum = samples.empty() ? 0 : samples[0];
    int maximum = minimum;
    for (int sample : samples) {
        minimum = std::min(minimum, sample);
        maximum = std::max(maximum, sample);
        // Each sample is hashed as four bytes, lowest first, whatever its depth. A negative one
        // goes in as two's complement: -1000 is 0xFFFFFC18 and feeds 18, FC, FF, FF.
        const uint32_t bits = uint32_t(sample);
        for (int i = 0; i < 4; ++i) {
            // FNV-1a mixes the byte in before multiplying; the other order would give a different
            // hash.
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
    }
    // The hash is padded to 16 digits and the newline belongs to the line, because the test
    // compares the probe's whole output.
    return QString::asprintf("%d %d %d %d %d %016llx\n", width, height, samplesPerPixel, minimum, maximum,
                             static_cast<unsigned long long>(hash))
        .toLatin1();
}

} // namespace

TEST_F(PictureFiles, ProbePicturePrintsTheDigestOfTheLoadedImage)
{
    REQUIRE_PROBE();

    // A 16-bit TIFF goes through our loader.
    LibTiffPicture tiff;
    ASSERT_TRUE(WriteLibTiff(Path(QStringLiteral("ramp.TIFF")), tiff));
    // The same samples WriteLibTiff stored, in the row order DigestLine expects.
    std::vector<int> ramp;
    for (int y = 0; y < tiff.height; ++y)
        for (int x = 0; x < tiff.width; ++x)
            ramp.push_back(Ramp(x, y));

    // A PNG goes through the platform's decoder.
    QImage png(2, 1, QImage::Format_RGB32);
    png.setPixel(0, 0, qRgb(1, 2, 3));
    png.setPixel(1, 0, qRgb(250, 0, 9));
    ASSERT_TRUE(png.save(Path(QStringLiteral("two.png")), "PNG"));

    // A signed JPEG 2000 code stream goes through the JPEG 2000 loader.
    const QByteArray j2k =
        EncodeJpeg2000(OPJ_CODEC_J2K, 3, 2, {Grey(16, true, [](int x, int y) { return x * 1000 - 1000 + y; })});
    ASSERT_FALSE(j2k.isEmpty());
    Write(QStringLiteral("signed.j2k"), j2k);

    struct Case {
        QString file;
        QByteArray line;
    };
    // The expected lines come from the known samples and not from the loaders, so an error in a
    // loader cannot cancel itself out.
    const Case cases[] = {
        {QStringLiteral("ramp.TIFF"), DigestLine(tiff.width, tiff.height, 1, ramp)},
        {QStringLiteral("two.png"), DigestLine(2, 1, 3, {1, 2, 3, 250, 0, 9})},
        {QStringLiteral("signed.j2k"), DigestLine(3, 2, 1, {-1000, 0, 1000, -999, 1, 1001})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QByteArray out;
        // Exit code 0 is checked first; the output of a failed run would say nothing about the
        // digest.
        ASSERT_EQ(testsupport::RunProbe({QStringLiteral("picture"), Path(c.file)}, &out), 0);
        EXPECT_EQ(out, c.line);
    }

    // This name ends in .tif but the bytes are no picture, so no loader in the probe's sequence
    // may accept it.
    Write(QStringLiteral("junk.tif"), QByteArray("not a picture"));
    for (const QString& file : {QStringLiteral("junk.tif"), QStringLiteral("missing.png")}) {
        QByteArray out;
        QByteArray err;
        // Failure means exit code 1, nothing on standard output and a message on standard error,
        // so a script reading the digest never gets a partial line.
        EXPECT_EQ(testsupport::RunProbe({QStringLiteral("picture"), Path(file)}, &out, &err), 1);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.startsWith("dicom-probe: "));
    }
}
