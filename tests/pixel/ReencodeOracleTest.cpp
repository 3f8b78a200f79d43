// Files re-encoded through the program's save path (dicom-probe recode) against independent
// decoders: Debian's DICOM toolkits (dcmdrle, dcmdjpeg; gdcmconv --raw) turn them back into
// native files, which must hold exactly the values the source held (lossless syntaxes) or
// stay within a PSNR bound (lossy ones). The labels the Parts give, the Basic Offset Table and
// the even fragment lengths are checked on the way.
#include "WriteBackFixtures.h"

#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace writeback;

namespace {

constexpr uint32_t kRows = 13;
// Odd on purpose for the lossless syntaxes: rows of odd length, odd pixel counts. The lossy
// colour stream is labelled YBR_FULL_422, which wants an even width, so the lossy files are
// 16 wide.
constexpr uint32_t kColumns = 17;
constexpr uint32_t kLossyColumns = 16;
constexpr int kFrames = 2;

enum class Content { Grey8, Grey12, Grey16, Rgb };

// Values that use every bit of their width and change from pixel to pixel, or, for the lossy
// syntaxes, smooth gradients a lossy encoder is meant for.
QByteArray Frame(Content content, int frame, bool smooth)
{
    const int columns = int(smooth ? kLossyColumns : kColumns);
    const int pixels = int(kRows) * columns;
    const auto value = [&](int i, int span, int channel = 0) {
        const int x = i % columns;
        const int y = i / columns;
        if (smooth) {
            const int slopes[3][2] = {{11, 7}, {4, 16}, {9, 3}};
            return (x * slopes[channel][0] + y * slopes[channel][1] + frame * 17) * span / 320;
        }
        return (x * 4099 + y * 257 + frame * 1021 + ((x * y) % 97) * 13 + channel * 31) % span;
    };
    switch (content) {
    case Content::Grey8: return Bytes(pixels, [&](int i) { return value(i, 256); });
    case Content::Rgb: return Bytes(pixels * 3, [&](int i) { return value(i / 3, 256, i % 3); });
    case Content::Grey12:
    case Content::Grey16: {
        std::vector<int> words;
        for (int i = 0; i < pixels; ++i)
            words.push_back(value(i, content == Content::Grey12 ? 4096 : 65536));
        return Words(words);
    }
    }
    return {};
}

NativeSpec SpecFor(Content content, bool smooth)
{
    // The multi-frame Secondary Capture classes: a toolkit may refuse several frames in an
    // object of the single-frame class.
    NativeSpec spec{.rows = kRows, .columns = smooth ? kLossyColumns : kColumns,
                    .sopClass = "1.2.840.10008.5.1.4.1.1.7.2"};
    if (content == Content::Grey12 || content == Content::Grey16) {
        spec.bitsAllocated = 16;
        spec.bitsStored = content == Content::Grey12 ? 12 : 16;
        spec.sopClass = "1.2.840.10008.5.1.4.1.1.7.3";
    } else if (content == Content::Rgb) {
        spec.samples = 3;
        spec.photometric = "RGB";
        spec.sopClass = "1.2.840.10008.5.1.4.1.1.7.4";
    }
    return spec;
}

// What the re-encoded file must say in its pixel module.
struct Labels {
    const char* photometric;
    int samples;
    int bitsAllocated;
    int bitsStored;
    int planar;  // checked for colour only
};

struct OracleCase {
    const char* name;
    Content content;
    const char* syntax;
    int quality;        // 0: none given
    Labels labels;
    const char* dcmtk;  // the toolkit's decompressor, or null when it has none for the syntax
    double minimumPsnr; // 0: lossless, the values must be identical
};

const OracleCase kCases[] = {
    {"rle_grey8", Content::Grey8, kRle, 0, {"MONOCHROME2", 1, 8, 8, 0}, "dcmdrle", 0},
    {"rle_grey16", Content::Grey16, kRle, 0, {"MONOCHROME2", 1, 16, 16, 0}, "dcmdrle", 0},
    {"rle_rgb", Content::Rgb, kRle, 0, {"RGB", 3, 8, 8, 1}, "dcmdrle", 0},
    {"jpeg_lossless_8", Content::Grey8, kJpegLossless, 0, {"MONOCHROME2", 1, 8, 8, 0}, "dcmdjpeg", 0},
    {"jpeg_lossless_12", Content::Grey12, kJpegLossless, 0, {"MONOCHROME2", 1, 16, 12, 0}, "dcmdjpeg", 0},
    {"jpeg_lossless_16", Content::Grey16, kJpegLossless, 0, {"MONOCHROME2", 1, 16, 16, 0}, "dcmdjpeg", 0},
    {"jpeg_lossless_rgb", Content::Rgb, kJpegLossless, 0, {"RGB", 3, 8, 8, 0}, "dcmdjpeg", 0},
    {"j2k_lossless_8", Content::Grey8, kJpeg2000Lossless, 0, {"MONOCHROME2", 1, 8, 8, 0}, nullptr, 0},
    {"j2k_lossless_16", Content::Grey16, kJpeg2000Lossless, 0, {"MONOCHROME2", 1, 16, 16, 0}, nullptr, 0},
    {"j2k_lossless_rgb", Content::Rgb, kJpeg2000Lossless, 0, {"YBR_RCT", 3, 8, 8, 0}, nullptr, 0},
    // Lossy: the bound holds for quality 90 on these gradients with every decoder.
    {"jpeg_baseline_8", Content::Grey8, kJpegBaseline, 90, {"MONOCHROME2", 1, 8, 8, 0}, "dcmdjpeg", 35},
    {"jpeg_baseline_rgb", Content::Rgb, kJpegBaseline, 90, {"YBR_FULL_422", 3, 8, 8, 0}, "dcmdjpeg", 30},
    {"j2k_lossy_8", Content::Grey8, kJpeg2000Lossy, 90, {"MONOCHROME2", 1, 8, 8, 0}, nullptr, 35},
    {"j2k_lossy_rgb", Content::Rgb, kJpeg2000Lossy, 90, {"YBR_ICT", 3, 8, 8, 0}, nullptr, 30},
};

// Runs a toolkit's decompressor; the native file it wrote, or empty (with the reason).
QString Decompress(const QStringList& command, const QString& output, std::string* why)
{
    QProcess process;
    process.start(command.first(), command.mid(1) + QStringList{output});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = (command.join(' ') + ": " + QString::fromLocal8Bit(process.readAllStandardError())).toStdString();
        return {};
    }
    return output;
}

class ReencodeOracleTest : public ::testing::TestWithParam<OracleCase> {
protected:
    // Every frame of the decoded file against the source's, exactly or by PSNR.
    void ExpectSameFrames(const QString& path, const std::vector<QByteArray>& source, const char* decoder)
    {
        SCOPED_TRACE(decoder);
        std::unique_ptr<CDicomFile> file = LoadDecoded(path);
        ASSERT_TRUE(file) << path.toStdString();
        ASSERT_EQ(file->m_nFrames, uint32_t(source.size()));
        for (uint32_t i = 0; i < file->m_nFrames; ++i) {
            const QByteArray decoded = Pixels(file->GetFrameImage(i));
            if (GetParam().minimumPsnr == 0)
                EXPECT_EQ(decoded, source[i]) << "frame " << i;
            else
                EXPECT_GE(Psnr(decoded, source[i]), GetParam().minimumPsnr) << "frame " << i;
        }
    }
};

} // namespace

TEST_P(ReencodeOracleTest, SavedFileDecodesToTheSourceWithEveryDecoder)
{
    const OracleCase& c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    const bool smooth = c.minimumPsnr > 0;
    std::vector<QByteArray> frames;
    for (int f = 0; f < kFrames; ++f)
        frames.push_back(Frame(c.content, f, smooth));
    const QString source = WriteNativeFile(name + "_source.dcm", SpecFor(c.content, smooth), frames);
    ASSERT_FALSE(source.isEmpty());
    std::unique_ptr<CDicomFile> original = LoadDecoded(source);
    ASSERT_TRUE(original);
    const std::vector<QByteArray> shown = FramePixels(*original);

    const QString encoded = TempPath(name + "_encoded.dcm");
    QStringList args{QStringLiteral("recode"), source, encoded, QString::fromLatin1(c.syntax)};
    if (c.quality)
        args << QString::number(c.quality);
    QByteArray errors;
    ASSERT_EQ(testsupport::RunProbe(args, nullptr, &errors), 0) << errors.toStdString();

    // Labels, fragments and offset table, as read back.
    std::unique_ptr<CDicomFile> stored = LoadOnDemand(encoded, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Text(*stored, 0x0002, 0x0010), QString::fromLatin1(c.syntax));
    EXPECT_EQ(Text(*stored, 0x0028, 0x0004), QString::fromLatin1(c.labels.photometric));
    EXPECT_EQ(stored->GetSamplesPerPixel(), c.labels.samples);
    EXPECT_EQ(stored->m_nBitsAllocated, c.labels.bitsAllocated);
    EXPECT_EQ(stored->m_nBitsStored, c.labels.bitsStored);
    EXPECT_EQ(stored->m_nHighBit, c.labels.bitsStored - 1);
    if (c.labels.samples > 1) {
        EXPECT_EQ(stored->m_nPlanarConfiguration, c.labels.planar);
    }
    const std::vector<QByteArray> fragments = Fragments(*stored);
    ASSERT_EQ(fragments.size(), size_t(kFrames));
    for (const QByteArray& fragment : fragments)
        EXPECT_EQ(fragment.size() % 2, 0);
    const std::vector<uint32_t> table = OffsetTable(*stored);
    if (!table.empty()) {
        EXPECT_EQ(table, ExpectedOffsets(fragments));
    }

    ExpectSameFrames(encoded, shown, "our decoder");
    const struct {
        const char* tool;
        QStringList command;
    } oracles[] = {
        {c.dcmtk, {QString::fromLatin1(c.dcmtk ? c.dcmtk : ""), encoded}},
        {"gdcmconv", {QStringLiteral("gdcmconv"), QStringLiteral("--raw"), encoded}},
    };
    for (const auto& oracle : oracles) {
        if (!oracle.tool)
            continue;
        if (!testsupport::OptionalToolInstalled(oracle.tool, "its decoding of the saved file"))
            continue;
        std::string why;
        const QString native = Decompress(oracle.command, TempPath(name + "_" + oracle.tool + ".dcm"), &why);
        ASSERT_FALSE(native.isEmpty()) << why;
        ExpectSameFrames(native, shown, oracle.tool);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReencodeOracleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecodeProbeTest, RefusesWhatItCannotDo)
{
    const QString source = WriteNativeFile("probe_source.dcm", SpecFor(Content::Grey8, false), {Frame(Content::Grey8, 0, false)});
    const struct {
        QStringList args;
        const char* reason;
    } cases[] = {
        {{source, TempPath("probe_out.dcm"), kJpegBaseline, QStringLiteral("0")}, "quality"},
        {{source, TempPath("probe_out.dcm"), kJpegBaseline, QStringLiteral("9x")}, "quality"},
        {{TempPath("missing.dcm"), TempPath("probe_out.dcm"), kRle}, "cannot load"},
        {{source, TempPath("probe_out.dcm"), kJpegLsLossless}, "cannot encode"},
        {{source}, "takes"},
    };
    for (const auto& c : cases) {
        QByteArray errors;
        EXPECT_EQ(testsupport::RunProbe(QStringList{QStringLiteral("recode")} + c.args, nullptr, &errors), 1);
        EXPECT_TRUE(errors.contains(c.reason)) << errors.toStdString();
    }
}
