/*
 * Checks the export of frames to picture files and of headers to text files, including names,
 * contents and what happens when a target cannot be written. SeriesOf writes slices under chosen
 * names and loads them, because the export names derive from the source names. Picture exports
 * return the paths that failed and carry on, while the text export returns the number of files
 * written and lets a callback decide whether to go on. The last test compares the text with
 * dcmdump's listing of the same files.
 */
#include "export/PictureFiles.h"
#include "export/TextExport.h"

#include "../series/SeriesFixtures.h"

#include "DcmdumpListing.h"
#include "TestSupport.h"
#include "render/AnnotatedFrame.h"
#include "series/DicomSeries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// A series of the files written under these names into the folder.
std::unique_ptr<CDicomSeries> SeriesOf(const QTemporaryDir& folder, const std::vector<seriesfixtures::Slice>& slices,
                                       const QStringList& names)
{
    // There must be a name for each slice, as names is indexed by the slice's position. A file
    // that cannot be saved or a series that does not load gives null, which the tests assert on
    // before using the result.
    QStringList paths;
    for (size_t i = 0; i < slices.size(); ++i) {
        const QString path = folder.filePath(names[qsizetype(i)]);
        auto file = seriesfixtures::MakeSlice(slices[i]);
        if (!seriestest::SaveAsPart10(*file, path))
            return nullptr;
        paths << path;
    }
    auto series = std::make_unique<CDicomSeries>();
    return series->LoadFiles(paths) ? std::move(series) : nullptr;
}

} // namespace

// A dot in a folder name does not count, so "/a.png/x" has no type, and neither has an extension
// that is not supported.
TEST(PictureExport, TypeComesFromTheLastDotIgnoringCase)
{
    const struct {
        const char* path;
        std::optional<PictureType> type;
    } cases[] = {
        {"/a.b/x.PNG", PictureType::Png}, {"x.tiff", PictureType::Tiff}, {"x.Tif", PictureType::Tiff},
        {"x.jpe", PictureType::Jpeg},     {"x.JPEG", PictureType::Jpeg}, {"x.bmp", PictureType::Bmp},
        {"x.gif", std::nullopt},          {"/a.png/x", std::nullopt},    {"x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureTypeFromPath(QString::fromUtf8(c.path)), c.type) << c.path;
}

TEST(PictureExport, FramesOfAMultiFrameFileAreNumberedWithTheRenderedPixels)
{
    QTemporaryDir folder;
    seriesfixtures::Slice multi;
    multi.frames = 3;
    multi.bits = 8;
    // The f * 60 term makes the frames differ, so a mixed-up frame is noticed: pixel (0, 0) is 0,
    // 60 and 120 in the three frames. The remainder keeps values within 8 bits.
    multi.value = [](int x, int y, int f) { return (x * 20 + y * 5 + f * 60) % 256; };
    seriesfixtures::Slice single;
    single.instance = 2;
    single.z = 5;
    auto series = SeriesOf(folder, {multi, single}, {QStringLiteral("MR1.dcm"), QStringLiteral("MR2.dcm")});
    ASSERT_TRUE(series);
    ASSERT_EQ(series->GetFrameCount(), 4);
    const QString out = folder.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QDir().mkpath(out);
    EXPECT_TRUE(ExportFramesToPictures(*series, out, PictureType::Png, AnnotationLayerChoice{}).isEmpty());
    // Frames of the multi-frame file get a four-digit number, while the file with a single frame
    // keeps its plain name.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              QStringList({"MR1_0001.png", "MR1_0002.png", "MR1_0003.png", "MR2.png"}));
    for (int i = 0; i < 3; ++i) {
        // m_nFrameNumber counts from zero and the file names from one, so frame 0 is in
        // MR1_0001.png.
        const QImage saved(out + QString::asprintf("MR1_%04d.png", series->GetFrame(i)->m_nFrameNumber + 1));
        const auto rendered = RenderAnnotatedFrame(series.get(), i, AnnotationLayerChoice{});
        ASSERT_TRUE(rendered);
        // PNG loses nothing, so the pixels must match exactly. Both sides are converted first
        // because the loaded image may come back in another pixel format.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), rendered->convertToFormat(QImage::Format_RGB32)) << i;
    }
}

TEST(PictureExport, UidNamedFilesOfOneRunKeepApartAndAFailureKeepsTheOldFile)
{
    QTemporaryDir folder;
    seriesfixtures::Slice second;
    second.instance = 2;
    second.z = 1;
    auto series = SeriesOf(folder, {seriesfixtures::Slice{}, second}, {QStringLiteral("1.2.3.4.15"), QStringLiteral("1.2.3.4.16")});
    ASSERT_TRUE(series);
    const QString out = folder.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QDir().mkpath(out);
    EXPECT_TRUE(ExportFramesToPictures(*series, out, PictureType::Bmp, AnnotationLayerChoice{}).isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"1.2.3.4.16.bmp", "1.2.3.4.bmp"}));

    // The first target is a folder now: it is reported, the second picture is still written
    // over the old one.
    QFile::remove(out + QStringLiteral("1.2.3.4.bmp"));
    // A folder of the same name makes this one target impossible to write and leaves the other
    // alone.
    QDir().mkpath(out + QStringLiteral("1.2.3.4.bmp"));
    EXPECT_EQ(ExportFramesToPictures(*series, out, PictureType::Bmp, AnnotationLayerChoice{}),
              QStringList({out + QStringLiteral("1.2.3.4.bmp")}));
    EXPECT_FALSE(QImage(out + QStringLiteral("1.2.3.4.16.bmp")).isNull());
}

TEST(TextExport, HeaderFilesStartWithOneByteOrderMarkAndFailuresAsk)
{
    QTemporaryDir folder;
    auto series = SeriesOf(folder, seriesfixtures::Numbered({1, 2}), {QStringLiteral("A.dcm"), QStringLiteral("B.dcm")});
    ASSERT_TRUE(series);
    const QString out = folder.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QDir().mkpath(out);
    int asked = 0;
    // The callback runs only for a file that could not be written, so here it must stay unused and
    // both files are counted.
    EXPECT_EQ(ExportHeadersToText(*series, out, [&](const QString&) { return ++asked, true; }), 2);
    EXPECT_EQ(asked, 0);
    for (const char* name : {"A.txt", "B.txt"}) {
        const QByteArray bytes = testsupport::ReadAll(out + QLatin1String(name));
        // FF FE is the byte order mark of UTF-16 in little-endian order, the encoding used to
        // decode the rest.
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << name;
        const QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
        EXPECT_FALSE(text.contains(QChar(0xFEFF))) << name;
        // The listing begins with the file meta group, ahead of the data set itself.
        EXPECT_TRUE(text.startsWith(QStringLiteral("(0002,0000)\t"))) << name;
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n'))) << name;
    }
    // Both targets unwritable: the first asks and stops the export.
    QFile::remove(out + QStringLiteral("A.txt"));
    QFile::remove(out + QStringLiteral("B.txt"));
    QDir().mkpath(out + QStringLiteral("A.txt"));
    QDir().mkpath(out + QStringLiteral("B.txt"));
    QStringList failures;
    // The callback returns false, which ends the export: B.txt is never tried, so one path is
    // recorded and no file is counted.
    EXPECT_EQ(ExportHeadersToText(*series, out, [&](const QString& path) { return failures << path, false; }), 0);
    EXPECT_EQ(failures, QStringList({out + QStringLiteral("A.txt")}));
}

// The (tag, length) of every top-level line of the probe's export equals dcmdump's listing.
TEST(TextExport, TopLevelRowsEqualDcmdump)
{
    REQUIRE_TOOLS("dcmdump");
    const testsupport::MadeFixtures made = testsupport::MakeFixtures(QStringLiteral("make_fixtures.sh"), QStringLiteral("export"));
    REQUIRE_MADE_FIXTURES(made);
    QTemporaryDir out;
    // The pattern is anchored to the line start, so a line that begins with anything but the tag's
    // bracket is passed over. The groups catch the tag without brackets and the length, which is
    // decimal or FFFFFFFF when undefined.
    static const QRegularExpression row(QStringLiteral(R"(^\(([0-9A-F]{4},[0-9A-F]{4})\)\t.*\tLength: (\d+|FFFFFFFF)\t)"));
    for (const char* name : {"ct_explicit.dcm", "ct_implicit.dcm", "dump_vr.dcm", "ct_explicit_undefined.dcm"}) {
        const QString target = out.filePath(QLatin1String(name) + QStringLiteral(".txt"));
        QProcess probe;
        // The export runs in a separate probe program, which takes the source file and then the
        // text file to write.
        probe.start(QStringLiteral(ORVEK_PROBE_PATH), {QStringLiteral("export-text"), made.Path(QLatin1String(name)), target});
        ASSERT_TRUE(probe.waitForFinished(30000));
        ASSERT_EQ(probe.exitCode(), 0) << name;
        // The first two bytes are the byte order mark and are dropped before decoding.
        const QString text = QStringDecoder(QStringConverter::Utf16LE)(testsupport::ReadAll(target).mid(2));
        std::map<QString, QString> ours;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            const QRegularExpressionMatch match = row.match(line);
            if (match.hasMatch())
                ours[match.captured(1)] = match.captured(2);
        }
        std::map<QString, QString> theirs = testsupport::DcmdumpTopLevel(made.Path(QLatin1String(name)));
        // Without this, two empty maps would compare equal and the test would pass on nothing.
        ASSERT_FALSE(theirs.empty()) << name;
        // dcmdump writes an undefined length as "u/l" where the export writes FFFFFFFF, so one
        // form is translated before comparing.
        for (auto& [tag, length] : theirs)
            if (length == QLatin1String("u/l"))
                length = QStringLiteral("FFFFFFFF");
        // Comparing whole maps catches a missing element, an extra one and a wrong length alike.
        EXPECT_EQ(ours, theirs) << name;
    }
}
