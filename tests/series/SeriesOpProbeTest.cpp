// dicom-probe series-op with dcmdump as the outside reader: a series turned left and saved has
// the turned pixels, Rows, Columns, Image Orientation and overlay plane; turned and undone it
// saves as it was loaded.
#include "../common/TestSupport.h"
#include "SeriesFixtures.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The sides differ so that a file whose Rows and Columns were not exchanged cannot pass: 8 x 4 has
// to become 4 x 8.
constexpr int kColumns = 8, kRows = 4;

// With x below 10 each pixel has its own value, from 100 to 137, so a value names the place it
// came from: 117 is (7, 1).
int Stored(int x, int y)
{
    return 100 + 10 * y + x;
}

// The +L option makes dcmdump print long values in full; shortened pixel data could not be
// compared. A timeout or a non-zero exit code gives an empty string, which callers must rule out
// before they compare dumps.
QString Dump(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("dcmdump"), {QStringLiteral("+L"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The value field of the element's line, e.g. "US 8" or "DS [1\0\0\0\1\0]".
QString Field(const QString& dump, const char* tag)
{
    // The tag must be in lower-case hex, as dcmdump prints it. The lazy group stops at the blanks
    // before the # that opens the remark, and the first matching line wins, indented lines of
    // nested items included. No match gives an empty string.
    const QRegularExpression line(QStringLiteral("^\\s*\\(%1\\) (\\w\\w [^#]*?)\\s+#").arg(QLatin1String(tag)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(dump);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The lines that describe the image, not the file's identity (meta group and UIDs).
QStringList ImageLines(const QString& dump)
{
    QStringList lines;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Keeps element lines only, and drops group 0002 and elements with VR UI, since a saved
        // copy may carry other identifiers than its source while the image is the same.
        if (trimmed.startsWith(QLatin1Char('(')) && !trimmed.startsWith(QLatin1String("(0002,")) && !trimmed.contains(QLatin1String(") UI ")))
            lines.append(trimmed);
    }
    return lines;
}

// Formats words as dcmdump shows OW data: four lower-case hex digits joined by backslashes, so 100
// becomes 0064.
QString OwWords(const std::vector<int>& words)
{
    QStringList parts;
    for (int word : words)
        parts.append(QString::asprintf("%04x", word));
    return parts.join(QLatin1Char('\\'));
}

} // namespace

TEST(SeriesOpProbe, RotatedCopyReadsInDcmdumpAndUndoGivesTheOriginal)
{
    REQUIRE_TOOLS("dcmdump");
    if (!testsupport::ProbeBuilt())
        SKIP_OR_FAIL_WITHOUT_TOOL("dicom-probe is not built");
    QTemporaryDir folder;
    seriesfixtures::Slice s;
    s.columns = kColumns;
    s.rows = kRows;
    s.instance = 1;
    s.value = [](int x, int y, int) { return Stored(x, y); };
    auto file = seriesfixtures::MakeSlice(s);
    std::vector<bool> bits(kColumns * kRows, false);
    for (int x = 0; x < kColumns; ++x)
        bits[size_t(x)] = true;  // the first row
    seriestest::AddOverlay(*file, 0x6000, "G", kRows, kColumns, seriestest::PackBits(bits));
    seriestest::SetText(*file, 0x6000, 0x0040, "G");  // padded as the dictionary's CS is
    QDir(folder.path()).mkdir(QStringLiteral("in"));
    const QString input = folder.filePath(QStringLiteral("in/IM001.dcm"));
    ASSERT_TRUE(seriestest::SaveAsPart10(*file, input));

    const QString turnedFolder = folder.filePath(QStringLiteral("turned"));
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, turnedFolder, QStringLiteral("rotate-left")}, &out, &err), 0)
        << err.constData();
    EXPECT_TRUE(out.contains("0 4 8 ")) << out.constData();
    EXPECT_TRUE(out.contains("saved IM001.dcm")) << out.constData();
    const QString turned = Dump(turnedFolder + QStringLiteral("/IM001.dcm"));
    ASSERT_FALSE(turned.isEmpty());
    // Rows takes over the old Columns and the reverse.
    EXPECT_EQ(Field(turned, "0028,0010"), QStringLiteral("US 8"));
    EXPECT_EQ(Field(turned, "0028,0011"), QStringLiteral("US 4"));
    // mid(4) cuts off "DS [" and the closing bracket is removed after it. The parts are compared
    // as numbers, so the way a value is written does not matter.
    QStringList orientation = Field(turned, "0020,0037").mid(4).remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char('\\'));
    ASSERT_EQ(orientation.size(), 6) << turned.toStdString();
    // One step right in the turned image is one step down in the old one, (0, 1, 0). One step down
    // is one step left in the old one, (-1, 0, 0).
    const double expected[] = {0, 1, 0, -1, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(orientation[k].toDouble(), expected[k]);
    // The element stays in the file with an empty value, because the old position belonged to a
    // different corner pixel.
    EXPECT_EQ(Field(turned, "0020,0032"), QStringLiteral("DS (no value available)"));
    // The overlay's first row became its first column: bit 4 y of the 4 x 8 plane.
    EXPECT_EQ(Field(turned, "6000,0010"), QStringLiteral("US 8"));
    EXPECT_EQ(Field(turned, "6000,0011"), QStringLiteral("US 4"));
    // Bits 0, 4, 8 and 12 make 0x1111, and bits 16 to 28 make the same second word.
    EXPECT_EQ(Field(turned, "6000,3000"), QStringLiteral("OW ") + OwWords({0x1111, 0x1111}));
    // A left turn: the new pixel (x, y) is the old (columns - 1 - y, x).
    std::vector<int> pixels;
    // Runs through the turned image in storage order, so its 8 rows are the outer loop. The first
    // word is Stored(7, 0) = 107, written 006b.
    for (int y = 0; y < kColumns; ++y)
        for (int x = 0; x < kRows; ++x)
            pixels.push_back(Stored(kColumns - 1 - y, x));
    EXPECT_EQ(Field(turned, "7fe0,0010"), QStringLiteral("OW ") + OwWords(pixels));

    const QString undoneFolder = folder.filePath(QStringLiteral("undone"));
    // The blur lies on top of the turn, so the two undos have to take back a pixel change and then
    // a geometry change before the save. This run also refills out, whose first line is used again
    // further down.
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, undoneFolder, QStringLiteral("rotate-left"),
                                     QStringLiteral("blur"), QStringLiteral("undo"), QStringLiteral("undo")},
                                    &out, &err),
              0)
        << err.constData();
    const QString original = Dump(input);
    const QString undone = Dump(undoneFolder + QStringLiteral("/IM001.dcm"));
    // Without this check two failed dumps would both be empty and compare as equal.
    ASSERT_FALSE(undone.isEmpty());
    EXPECT_EQ(ImageLines(undone).join(QLatin1Char('\n')).toStdString(), ImageLines(original).join(QLatin1Char('\n')).toStdString());

    // The filter command's names reach the same series members: mean of radius 1 is Blur, and
    // Gaussian blur is the series' sigma 1.
    QByteArray mean, blur, gaussian, gaussianBlur;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("m")), QStringLiteral("mean"),
                                     QStringLiteral("1")},
                                    &mean, &err),
              0)
        << err.constData();
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("b")), QStringLiteral("blur")}, &blur, &err), 0);
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("g")), QStringLiteral("gaussian"),
                                     QStringLiteral("1")},
                                    &gaussian, &err),
              0);
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("h")), QStringLiteral("gaussian-blur")},
                                    &gaussianBlur, &err),
              0);
    EXPECT_EQ(mean.split('\n').first(), blur.split('\n').first());
    EXPECT_EQ(gaussian.split('\n').first(), gaussianBlur.split('\n').first());
    // At this point out holds the report of the undone run, that is of the unfiltered image. The
    // difference shows that the first line depends on the pixels, which gives the two equalities
    // above their meaning.
    EXPECT_NE(mean.split('\n').first(), out.split('\n').first());

    // Operations that do not parse are refused before anything is saved.
    EXPECT_NE(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("x")), QStringLiteral("crop"),
                                     QStringLiteral("1")},
                                    &out, &err),
              0);
    EXPECT_NE(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("x")), QStringLiteral("spin")},
                                    &out, &err),
              0);
    EXPECT_NE(testsupport::RunProbe({QStringLiteral("series-op"), input, folder.filePath(QStringLiteral("x")), QStringLiteral("gaussian"),
                                     QStringLiteral("2")},
                                    &out, &err),
              0);
    // The three refused runs share this output folder, so its absence covers a missing argument,
    // an unknown name and an unsupported sigma together.
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("x"))).exists());
}
