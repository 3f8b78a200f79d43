// dicom-probe edit: the header dialog's edits on files saved from it, checked with dcmdump and
// dciodvfy; one file or the whole series; refusals write nothing; a new size is saved with
// frames of that size; the pixel module and image size editors asked for by `special`.
#include "DcmdumpListing.h"
#include "SeriesOnDisk.h"
#include "TagsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

// dcmdump's value text of a top-level element ("[...]" or the number list), empty when absent.
QString DumpedValue(const QString& path, const char* tag)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QString::fromLatin1(tag), path});
    dump.waitForFinished(30000);
    const QString line = QString::fromLatin1(dump.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    return line.mid(15).section(QLatin1Char('#'), 0, 0).trimmed();
}

bool VerifiesClean(const QString& path)
{
    QProcess verify;
    verify.start(QStringLiteral("dciodvfy"), {path});
    verify.waitForFinished(30000);
    return !QString::fromLatin1(verify.readAllStandardError() + verify.readAllStandardOutput()).contains(QLatin1String("Error"));
}

// A small CT series of 16 x 12 frames on disk.
QStringList SmallSeries(const QTemporaryDir& dir, int frames)
{
    seriesondisk::CtSeries ct;
    ct.frames = frames;
    ct.columns = 16;
    ct.rows = 12;
    return seriesondisk::WriteCtSeries(dir.path(), ct);
}

} // namespace

TEST(EditProbe, OneFileAndTheWholeSeriesFromOutside)
{
    REQUIRE_PROBE();
    QTemporaryDir dir;
    const QStringList paths = SmallSeries(dir, 3);
    ASSERT_EQ(paths.size(), 3);
    const bool sourceClean = VerifiesClean(paths[0]);

    const QString one = dir.filePath(QStringLiteral("one.dcm"));
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({"edit", paths[1], one, "0010,0010=Doe^Jane", "0020,0013=42", "0008,0050=ACC7"}, &out, &err), 0) << err.constData();
    EXPECT_EQ(DumpedValue(one, "0010,0010"), QStringLiteral("[Doe^Jane]"));
    EXPECT_EQ(DumpedValue(one, "0020,0013"), QStringLiteral("[42]"));
    EXPECT_EQ(DumpedValue(one, "0008,0050"), QStringLiteral("[ACC7]"));
    EXPECT_EQ(testsupport::DcmdumpTopLevel(one).count(QStringLiteral("7FE0,0010")), 1u);
    if (sourceClean) {
        EXPECT_TRUE(VerifiesClean(one));
    }

    // The whole series: the name reaches every file, the instance number none but its own.
    const QString folder = dir.filePath(QStringLiteral("all"));
    ASSERT_EQ(testsupport::RunProbe({"edit", paths[0], folder, "0010,0010=ALL^FILES", "0020,0013=9", "all"}, &out, &err), 0)
        << err.constData();
    const QStringList saved = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 3);
    for (int i = 0; i < saved.size(); ++i) {
        const QString file = QDir(folder).filePath(saved[i]);
        EXPECT_EQ(DumpedValue(file, "0010,0010"), QStringLiteral("[ALL^FILES]")) << i;
        EXPECT_EQ(DumpedValue(file, "0020,0013"), QStringLiteral("[%1]").arg(i + 1)) << i;
    }
}

TEST(EditProbe, RefusedValuesWriteNothing)
{
    REQUIRE_PROBE();
    QTemporaryDir dir;
    const QStringList paths = SmallSeries(dir, 1);
    ASSERT_EQ(paths.size(), 1);
    const struct {
        const char* edit;
        const char* message;
    } cases[] = {
        {"0008,0020=2026-12-01", "form of its VR"},                 // the date check
        {"0008,0054=    ", "shall not be used"},                    // an AE of spaces
        {"0008,0050=ABCDEFGHIJKLMNOPQ", "16"},                      // SH holds 16 characters
        {"0002,0010=1.2.840.10008.1.2.4.59", "cannot be saved"},    // no encoder writes it
        {"0002,0010=1.2.840.10008.1.2.4.80", "cannot be saved"},    // JPEG-LS
        {"0028,0004=HSV", "cannot be stored"},                      // no layout for it
        {"0028,0100=24", "cannot be stored"},
        {"0028,0101=10", "cannot be stored"},                       // values up to 4095 in 10 bits
    };
    for (const auto& c : cases) {
        const QString target = dir.filePath(QString::fromLatin1(c.edit).left(9).remove(QLatin1Char(',')));
        QByteArray out, err;
        EXPECT_EQ(testsupport::RunProbe({"edit", paths[0], target, c.edit}, &out, &err), 1) << c.edit;
        EXPECT_TRUE(err.contains(c.message)) << err.constData();
        EXPECT_FALSE(QFileInfo::exists(target)) << c.edit;
    }
}

TEST(EditProbe, ASavedSizeChangeResamplesTheFrames)
{
    REQUIRE_PROBE();
    QTemporaryDir dir;
    const QStringList paths = SmallSeries(dir, 1);
    const QString target = dir.filePath(QStringLiteral("half.dcm"));
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({"edit", paths[0], target, "0028,0010=6", "0028,0011=8"}, &out, &err), 0) << err.constData();
    EXPECT_EQ(DumpedValue(target, "0028,0010"), QStringLiteral("6"));
    EXPECT_EQ(DumpedValue(target, "0028,0011"), QStringLiteral("8"));
    EXPECT_EQ(testsupport::DcmdumpTopLevel(target)[QStringLiteral("7FE0,0010")], QStringLiteral("96")); // 6 x 8 x 2 bytes

    // A new depth converts the frames: 8 bits allocated and stored, one byte a pixel.
    const QString bytes = dir.filePath(QStringLiteral("bytes.dcm"));
    ASSERT_EQ(testsupport::RunProbe({"edit", paths[0], bytes, "0028,0100=8", "0028,0101=8", "0028,0102=7"}, &out, &err), 0)
        << err.constData();
    EXPECT_EQ(DumpedValue(bytes, "0028,0100"), QStringLiteral("8"));
    EXPECT_EQ(testsupport::DcmdumpTopLevel(bytes)[QStringLiteral("7FE0,0010")], QStringLiteral("192")); // 16 x 12 x 1
}

TEST(EditProbe, ThePixelModuleAndSizeEditorsFromOutside)
{
    REQUIRE_PROBE();
    QTemporaryDir dir;
    const QStringList paths = SmallSeries(dir, 1);
    ASSERT_EQ(paths.size(), 1);
    QByteArray out, err;

    // Eight bits picked in the editor (the stored bits, high bit and sign follow it), three samples
    // by plane, a new size by the chosen method: the frames are stored as the header now says.
    const struct {
        const char* name;
        std::vector<const char*> edits;
        std::vector<std::pair<const char*, const char*>> values;
        const char* pixelLength;
    } saved[] = {
        {"bytes", {"0028,0100=8"},
         {{"0028,0100", "8"}, {"0028,0101", "8"}, {"0028,0102", "7"}, {"0028,0103", "0"}, {"0028,0004", "[MONOCHROME2]"}},
         "192"}, // 16 x 12 x 1
        {"colour", {"0028,0100=8", "0028,0002=3", "0028,0006=1"},
         {{"0028,0002", "3"}, {"0028,0004", "[RGB]"}, {"0028,0006", "1"}, {"0028,0101", "8"}}, "576"}, // 16 x 12 x 3
        {"nearest", {"0028,0011=8x6,nearest"}, {{"0028,0010", "6"}, {"0028,0011", "8"}}, "96"}, // 6 x 8 x 2
    };
    for (const auto& c : saved) {
        const QString target = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".dcm"));
        QStringList args = {QStringLiteral("edit"), paths[0], target};
        for (const char* edit : c.edits)
            args << QString::fromLatin1(edit);
        args << QStringLiteral("special");
        ASSERT_EQ(testsupport::RunProbe(args, &out, &err), 0) << c.name << ": " << err.constData();
        for (const auto& [tag, value] : c.values)
            EXPECT_EQ(DumpedValue(target, tag), QString::fromLatin1(value)) << c.name << " " << tag;
        EXPECT_EQ(testsupport::DcmdumpTopLevel(target)[QStringLiteral("7FE0,0010")], QString::fromLatin1(c.pixelLength)) << c.name;
        EXPECT_EQ(tagstest::ErrorsAdded(paths[0], target), QStringList()) << c.name;
    }

    // Refusals write nothing: stored bits the values do not fit, an entry a fixed list lacks.
    const struct {
        const char* edit;
        const char* message;
    } refused[] = {
        {"0028,0101=10", "cannot be stored with this pixel module"},
        {"0028,0002=3", "offers no entry 3"},
        {"0028,0010=8x6,cubic", "not a size"},
    };
    for (const auto& r : refused) {
        const QString target = dir.filePath(QStringLiteral("refused.dcm"));
        EXPECT_EQ(testsupport::RunProbe({"edit", paths[0], target, r.edit, "special"}, &out, &err), 1) << r.edit;
        EXPECT_TRUE(err.contains(r.message)) << err.constData();
        EXPECT_FALSE(QFileInfo::exists(target)) << r.edit;
    }
}
