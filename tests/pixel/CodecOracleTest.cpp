// Frame decoding against Debian's DICOM toolkits: every fixture of
// tests/data/make_codec_fixtures.sh is decoded by `dicom-probe frames` and by the toolkits, and
// the stored values must agree frame by frame. Hostile copies of the native and RLE fixtures
// (cut short, bits flipped) must decode without fault, whatever they give.
#include "TestSupport.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- The fixtures, made once per test process.

const testsupport::MadeFixtures& MadeFixtures()
{
    static const testsupport::MadeFixtures made =
        testsupport::MakeFixtures(QStringLiteral("make_codec_fixtures.sh"), QStringLiteral("orvek-codecs"), 300000);
    return made;
}

#define REQUIRE_CODEC_FIXTURES() REQUIRE_MADE_FIXTURES(MadeFixtures())

QString FixturePath(const QString& name)
{
    return MadeFixtures().Path(name);
}

// --- The digest line of `dicom-probe frames`, computed from the toolkits' samples.

struct Frame {
    int width = 0;
    int height = 0;
    int samples = 0;
    std::vector<int32_t> values;  // row-major, channels interleaved
};

std::string DigestLine(size_t index, const Frame& frame)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    int64_t minimum = INT64_MAX;
    int64_t maximum = INT64_MIN;
    for (int32_t value : frame.values) {
        const auto bits = uint32_t(value);
        for (int k = 0; k < 4; ++k) {
            hash ^= (bits >> (8 * k)) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
        minimum = std::min<int64_t>(minimum, value);
        maximum = std::max<int64_t>(maximum, value);
    }
    if (frame.values.empty())
        minimum = maximum = 0;
    char line[128];
    std::snprintf(line, sizeof line, "%zu %d %d %d %lld %lld %016llx", index, frame.width, frame.height,
                  frame.samples, static_cast<long long>(minimum), static_cast<long long>(maximum),
                  static_cast<unsigned long long>(hash));
    return line;
}

// NAME.TOOL.raw with NAME.TOOL.txt: "ROWS COLUMNS FRAMES SAMPLES BITS SIGNED PLANAR PHOTOMETRIC".
bool ReadRawOracle(const QString& stem, std::vector<Frame>* frames, std::string* why)
{
    const QList<QByteArray> fields = testsupport::ReadAll(stem + QStringLiteral(".txt")).simplified().split(' ');
    const QByteArray pixels = testsupport::ReadAll(stem + QStringLiteral(".raw"));
    if (fields.size() < 8) {
        *why = "no description of the toolkit's decoding";
        return false;
    }
    const int rows = fields[0].toInt();
    const int columns = fields[1].toInt();
    const int count = fields[2].toInt();
    const int samples = fields[3].toInt();
    const int bits = fields[4].toInt();
    const bool isSigned = fields[5].toInt() != 0;
    const bool planar = fields[6].toInt() == 1;
    const QByteArray photometric = fields.mid(7).join(' ');
    if (samples == 3 ? photometric != "RGB" : !(photometric.startsWith("MONOCHROME") || photometric == "PALETTE COLOR")) {
        *why = "the toolkit decodes to " + photometric.toStdString();
        return false;
    }
    if ((bits != 8 && bits != 16) || (samples != 1 && samples != 3)) {
        *why = "a layout the comparison does not read";
        return false;
    }
    const int64_t pixelCount = int64_t(rows) * columns;
    const int64_t frameBytes = pixelCount * samples * (bits / 8);
    if (pixels.size() < frameBytes * count) {
        *why = "fewer pixel bytes than frames";
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.constData());
    for (int f = 0; f < count; ++f) {
        Frame frame{columns, rows, samples, std::vector<int32_t>(size_t(pixelCount * samples))};
        const uint8_t* in = bytes + f * frameBytes;
        for (int64_t k = 0; k < pixelCount * samples; ++k) {
            // Planes are interleaved: sample s of pixel p lies at s x P + p.
            const int64_t at = planar ? (k % samples) * pixelCount + k / samples : k;
            if (bits == 8) {
                frame.values[k] = in[at];
            } else {
                const auto word = uint16_t(in[2 * at] | in[2 * at + 1] << 8);
                frame.values[k] = isSigned ? int32_t(int16_t(word)) : int32_t(word);
            }
        }
        frames->push_back(std::move(frame));
    }
    return true;
}

// A PGM or PPM (P2, P3, P5, P6) of stored values: one frame.
bool ReadPnm(const QString& path, Frame* frame, std::string* why)
{
    const QByteArray bytes = testsupport::ReadAll(path);
    int position = 0;
    const auto token = [&]() {
        while (position < bytes.size()) {
            if (bytes[position] == '#') {
                while (position < bytes.size() && bytes[position] != '\n')
                    ++position;
            } else if (QChar::isSpace(uchar(bytes[position]))) {
                ++position;
            } else {
                break;
            }
        }
        const int start = position;
        while (position < bytes.size() && !QChar::isSpace(uchar(bytes[position])))
            ++position;
        return bytes.mid(start, position - start);
    };
    const QByteArray magic = token();
    frame->width = token().toInt();
    frame->height = token().toInt();
    const int maxValue = token().toInt();
    const bool binary = magic == "P5" || magic == "P6";
    frame->samples = magic == "P3" || magic == "P6" ? 3 : 1;
    if (!binary && magic != "P2" && magic != "P3") {
        *why = "not a PGM or PPM";
        return false;
    }
    const int64_t count = int64_t(frame->width) * frame->height * frame->samples;
    frame->values.resize(size_t(count));
    ++position;  // the single white-space character after the maximum
    const int width = maxValue > 255 ? 2 : 1;
    for (int64_t k = 0; k < count; ++k) {
        if (!binary) {
            frame->values[k] = token().toInt();
            continue;
        }
        const qsizetype at = position + qsizetype(k) * width;
        if (at + width > bytes.size()) {
            *why = "short PGM";
            return false;
        }
        frame->values[k] = width == 2 ? (uchar(bytes[at]) << 8 | uchar(bytes[at + 1])) : uchar(bytes[at]);
    }
    return true;
}

bool ReadPnmOracle(const QString& stem, std::vector<Frame>* frames, std::string* why)
{
    for (int f = 0;; ++f) {
        QString path = stem + QStringLiteral(".%1.pgm").arg(f);
        if (!QFile::exists(path))
            path = stem + QStringLiteral(".%1.ppm").arg(f);
        if (!QFile::exists(path))
            break;
        Frame frame;
        if (!ReadPnm(path, &frame, why))
            return false;
        frames->push_back(std::move(frame));
    }
    if (frames->empty())
        *why = "no frame written";
    return !frames->empty();
}

std::vector<std::string> ProbeLines(const QString& path)
{
    QByteArray out;
    QByteArray err;
    const int code = testsupport::RunProbe({QStringLiteral("frames"), path}, &out, &err);
    EXPECT_EQ(code, 0) << err.toStdString();
    std::vector<std::string> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            lines.push_back(line.trimmed().toStdString());
    return lines;
}

struct OracleCase {
    const char* name;
    std::vector<const char*> tools;  // oracles whose decoding is compared
};

const OracleCase kCases[] = {
    // Native data in both byte orders and both planar configurations.
    {"native_mono8", {"dcmtk", "gdcm"}},
    {"native_mono16_signed", {"dcmtk", "gdcm"}},
    {"native_mono16_signed_big", {"dcmtk", "gdcm"}},
    {"native_rgb_planar0", {"dcmtk", "gdcm"}},
    {"native_rgb_planar1", {"dcmtk", "gdcm"}},
    {"native_rgb_planar1_big", {"dcmtk", "gdcm"}},
    {"native_palette8", {"dcmtk", "gdcm"}},
    {"native_palette16", {"dcmtk"}},
    {"native_packed12", {"dcmtk"}},
    {"native_packed12_frames", {"dcmtk"}},
    // RLE from both toolkits' encoders: 8 and 16 bits, grey, palette and colour, one and several
    // frames, a frame over several fragments.
    {"rle_mono8", {"dcmtk", "gdcm"}},
    {"rle_mono16_signed", {"dcmtk", "gdcm"}},
    {"rle_rgb", {"dcmtk", "gdcm"}},
    {"rle_mono8_fragments", {"dcmtk", "gdcm"}},
    {"rle_palette8", {"dcmtk", "gdcm"}},
    {"rle_gdcm_mono16", {"dcmtk", "gdcm"}},
    {"rle_gdcm_rgb", {"dcmtk", "gdcm"}},
    // JPEG: baseline grey and YBR_FULL_422, extended 12-bit, lossless SV1 at 8, 12 and 16 bits,
    // colour, and frames split over fragments with and without an offset table.
    {"jpeg_baseline_mono8", {"dcmtk", "gdcm"}},
    {"jpeg_baseline_ybr422", {"dcmtk"}},
    {"jpeg_extended12", {"dcmtk", "gdcm"}},
    {"jpeg_lossless8", {"dcmtk", "gdcm"}},
    {"jpeg_lossless12", {"dcmtk", "gdcm"}},
    {"jpeg_lossless16", {"dcmtk", "gdcm"}},
    {"jpeg_lossless_rgb", {"dcmtk", "gdcm"}},
    {"jpeg_lossless16_fragments", {"dcmtk", "gdcm"}},
    {"jpeg_lossless8_fragments_no_table", {"dcmtk", "gdcm"}},
    // Lossy RGB without a JFIF or Adobe marker: stored as R, G, B, as the data set says.
    {"jpeg_baseline_rgb_unmarked", {"dcmtk", "gdcm"}},
    // JPEG 2000 lossless and lossy, as a code stream and as a JP2 file.
    {"j2k_lossless_mono16", {"gdcm"}},
    {"j2k_lossless_mono16_signed", {"gdcm"}},
    {"j2k_lossless_rgb", {"gdcm"}},
    {"j2k_lossy_mono8", {"gdcm"}},
    {"j2k_lossy_rgb", {"gdcm"}},
    {"jp2_mono8", {"gdcm", "opj"}},
    {"jp2_lossy_rgb", {"gdcm", "opj"}},
};

} // namespace

class CodecOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(CodecOracleTest, ProbePrintsTheValuesTheToolkitsDecode)
{
    REQUIRE_CODEC_FIXTURES();
    const OracleCase& c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    const std::vector<std::string> probed = ProbeLines(FixturePath(name + QStringLiteral(".dcm")));
    for (const char* tool : c.tools) {
        SCOPED_TRACE(tool);
        const QString stem = FixturePath(name + QLatin1Char('.') + QLatin1String(tool));
        std::vector<Frame> frames;
        std::string why;
        const bool read = QFile::exists(stem + QStringLiteral(".raw")) ? ReadRawOracle(stem, &frames, &why)
                                                                        : ReadPnmOracle(stem, &frames, &why);
        ASSERT_TRUE(read) << why;
        std::vector<std::string> expected;
        for (size_t f = 0; f < frames.size(); ++f)
            expected.push_back(DigestLine(f, frames[f]));
        EXPECT_EQ(probed, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodecOracleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// Palette colour: each stored value shows the colour the toolkit gives it (the table's 16-bit
// entries, of which the image keeps the high bytes), values below the first mapped one
// included.
TEST(CodecPaletteColours, FramesShowTheToolkitsColours)
{
    REQUIRE_CODEC_FIXTURES();
    for (const char* name : {"native_palette8", "native_palette16", "rle_palette8"}) {
        SCOPED_TRACE(name);
        Frame colours;
        std::string why;
        ASSERT_TRUE(ReadPnm(FixturePath(QString::fromLatin1(name) + QStringLiteral(".dcmtk.colour.ppm")), &colours, &why))
            << why;
        CDicomFile file;
        ASSERT_TRUE(file.LoadOnDemand(FixturePath(QString::fromLatin1(name) + QStringLiteral(".dcm")), true));
        const MCImage* image = file.GetFrameImage(0);
        ASSERT_NE(image, nullptr);
        const ImageBuffer* buffer = image->m_pBuffer;
        ASSERT_EQ(buffer->width, colours.width);
        ASSERT_EQ(buffer->height, colours.height);
        ASSERT_EQ(colours.samples, 3);
        const uint8_t* table = MCImage::GetBufferTable(buffer);
        ASSERT_NE(table, nullptr);
        const uint8_t* pixels = MCImage::GetBufferPixels(buffer);
        const int64_t entries = buffer->bits == 8 ? 256 : int64_t(buffer->paletteEntries);
        int mismatches = 0;
        for (int64_t p = 0; p < int64_t(buffer->width) * buffer->height; ++p) {
            const int64_t value = buffer->bits == 8 ? pixels[p] : (pixels[2 * p] | pixels[2 * p + 1] << 8);
            const uint8_t* entry = table + 4 * std::min(value, entries - 1);
            for (int c = 0; c < 3; ++c)
                if (entry[c] != colours.values[size_t(3 * p + c)] >> 8 && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << p << " value " << value << " component " << c << ": "
                                  << int(entry[c]) << " for " << colours.values[size_t(3 * p + c)];
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// --- Hostile copies.

namespace {

// Decodes every frame of the file on demand; only faults count, not the result.
void DecodeEveryFrame(const QString& path)
{
    CDicomFile file;
    if (!file.LoadOnDemand(path, true))
        return;
    for (uint32_t i = 0; i < file.GetFrameTableSize(); ++i)
        file.GetFrameImage(i);
}

void WriteCopy(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(CodecHostileInput, CutAndFlippedCopiesOfEveryCodecFixtureDecodeWithoutFault)
{
    REQUIRE_CODEC_FIXTURES();
    const char* names[] = {"native_mono8", "native_mono16_signed_big", "native_rgb_planar1", "native_palette16",
                           "native_packed12", "native_packed12_frames", "rle_mono8", "rle_mono16_signed",
                           "rle_rgb", "rle_palette8", "rle_gdcm_mono16", "rle_gdcm_rgb",
                           "jpeg_baseline_mono8", "jpeg_baseline_ybr422", "jpeg_extended12", "jpeg_lossless8",
                           "jpeg_lossless12", "jpeg_lossless16", "jpeg_lossless16_fragments",
                           "jpeg_lossless8_fragments_no_table", "jpeg_lossless_rgb", "j2k_lossless_mono16",
                           "j2k_lossless_mono16_signed", "j2k_lossless_rgb", "j2k_lossy_mono8", "j2k_lossy_rgb",
                           "jp2_lossy_rgb", "jp2_mono8"};
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString copy = scratch.filePath(QStringLiteral("copy.dcm"));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QByteArray original = testsupport::ReadAll(FixturePath(QString::fromLatin1(name) + QStringLiteral(".dcm")));
        ASSERT_FALSE(original.isEmpty());
        const qsizetype size = original.size();
        // Cut inside the pixel data (the end of the file) and a byte short of the end.
        for (const qsizetype cut : {size - 1, size - 7, size * 9 / 10, size * 2 / 3, size / 2}) {
            WriteCopy(copy, original.left(cut));
            DecodeEveryFrame(copy);
        }
        // Bytes flipped, most of them in the pixel data, some in the codec headers that start it.
        uint32_t state = 12345;
        for (int round = 0; round < 24; ++round) {
            QByteArray flipped = original;
            for (int k = 0; k < 8; ++k) {
                state = state * 1103515245u + 12345u;
                const qsizetype at = round < 8 ? size - 1 - qsizetype(state >> 8) % qMin<qsizetype>(size, 4096)
                                               : 132 + qsizetype(state >> 8) % (size - 132);
                flipped[at] = char(flipped[at] ^ char(1 << (state >> 29)));
            }
            WriteCopy(copy, flipped);
            DecodeEveryFrame(copy);
        }
    }
}

// The fragments of an RLE file, each corrupted in memory: headers with every offset pattern,
// values cut to any length. Decoding fails or succeeds, but never reads outside a fragment.
TEST(CodecHostileInput, RleFragmentsCutAndCorruptedInMemory)
{
    REQUIRE_CODEC_FIXTURES();
    for (const char* name : {"rle_rgb", "rle_mono16_signed"}) {
        SCOPED_TRACE(name);
        CDicomFile file;
        ASSERT_TRUE(file.LoadOnDemand(FixturePath(QString::fromLatin1(name) + QStringLiteral(".dcm")), true));
        CDicomTag* pixelData = file.FindTag(0x7FE0, 0x0010);
        ASSERT_NE(pixelData, nullptr);
        ASSERT_GT(pixelData->m_Children.size(), 1u);
        CDicomTag* fragment = pixelData->m_Children[1];
        const uint32_t length = fragment->m_Data.GetLength();
        const QByteArray original(reinterpret_cast<const char*>(fragment->m_Data.m_pValue), int(length));
        uint32_t state = 99;
        for (int round = 0; round < 200; ++round) {
            state = state * 1103515245u + 12345u;
            // A value of its own size, so a read past it shows under the address sanitizer.
            const uint32_t cut = round % 3 == 0 ? (state >> 8) % (length + 1) : length;
            auto* value = static_cast<uint8_t*>(std::malloc(cut ? cut : 1));
            std::memcpy(value, original.constData(), cut);
            for (int k = 0; k < 4 && cut > 0; ++k) {
                state = state * 1103515245u + 12345u;
                // Most flips land in the 64-byte header: counts and offsets.
                const uint32_t span = round % 2 ? std::min<uint32_t>(cut, 64) : cut;
                value[(state >> 8) % span] = uint8_t(state >> 16);
            }
            std::free(fragment->m_Data.m_pValue);
            fragment->m_Data.m_pValue = value;
            fragment->m_Data.m_nLongLength = cut;
            fragment->m_Data.m_nShortLength = 0;
            file.DropFrameImage(0);
            file.GetFrameImage(0);
        }
    }
}
