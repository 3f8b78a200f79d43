/*
 * Checks the header text export as bytes in memory and as a file on disk. A tiny data set is
 * exported both ways and compared with one expected text, which a local encoder turns into UTF-16
 * independently of the code under test. The other tests cover a header without elements and
 * targets that cannot be written, where the call must return false.
 */
#include "DataSetBuilder.h"

#include "dicom/HeaderTextExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace testdata;

namespace {

// The export's bytes of a text written with LF line ends: the byte-order mark FF FE, then
// every UTF-16 unit low byte first, each LF as CR LF. A sequence has no value of its own, so
// its line ends after the length.
QByteArray Utf16LeWithCrLf(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        // Only the CR is added here; the LF itself goes through the append below, so one line end
        // becomes 0D 00 0A 00.
        if (c == QLatin1Char('\n')) {
            bytes.append('\r').append('\0');
        }
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString Name48(const char* name)
{
    return QString::fromLatin1(name).leftJustified(48, QLatin1Char(' '));
}

// Small, but it takes in nested items, a private tag without a known name, a number with its
// trailing space and OW data.
void FillTinyDataSet(CDicomHeader& header)
{
    Fill(header, {
        Text(0x0008, 0x0005, "CS", "ISO_IR 100"),
        Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1150, "UI", "1.23")})}),
        Text(0x0009, 0x1001, "LO", "AB"),
        Text(0x0010, 0x0020, "LO", "PID1"),
        Element(0x0028, 0x0010, "US", Numbers<uint16_t>({512})),
        Element(0x0028, 0x1201, "OW", QByteArray("\x01\x02", 2)), // shorter than four bytes
    });
}

} // namespace

TEST(HeaderTextExport, TinyDataSetGivesTheGoldenBytes)
{
    CDicomHeader header;
    FillTinyDataSet(header);
    const QString golden =
        "(0008,0005)\t" + Name48("Specific Character Set") + "\tVR: CS\tLength: 10\t Value: ISO_IR 100\n" +
        "(0008,1140)\t" + Name48("Referenced Image Sequence") + "\tVR: SQ\tLength: FFFFFFFF\t \n" +
        "\t(FFFE,E000)\t\n" +
        "\t\t(0008,1150)\t" + Name48("Referenced SOP Class UID") + "\tVR: UI\tLength: 4\t Value: 1.23\n" +
        "(0009,1001)\t" + Name48("<Unknown Tag>") + "\tVR: LO\tLength: 2\t Value: AB\n" +
        "(0010,0020)\t" + Name48("Patient ID") + "\tVR: LO\tLength: 4\t Value: PID1\n" +
        "(0028,0010)\t" + Name48("Rows") + "\tVR: US\tLength: 2\t Value: 512 \n" +
        "(0028,1201)\t" + Name48("Red Palette Color Lookup Table Data") + "\tVR: OW\tLength: 2\t Value: 1,2\n";
    EXPECT_EQ(HeaderTextBytes(header), Utf16LeWithCrLf(golden));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tiny-Header.txt"));
    // The file must hold the same bytes as the in-memory export, with no further line-end
    // translation on the way to disk.
    ASSERT_TRUE(WriteHeaderTextFile(header, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Utf16LeWithCrLf(golden));
}

TEST(HeaderTextExport, EmptyDataSetIsTheByteOrderMarkAlone)
{
    CDicomHeader header;
    EXPECT_EQ(HeaderTextBytes(header), QByteArray("\xFF\xFE", 2));
}

TEST(HeaderTextExport, FailedWriteReportsFailureAndLeavesWhatWasThere)
{
    CDicomHeader header;
    FillTinyDataSet(header);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The target is a folder holding a file: the export cannot replace it.
    const QString target = folder.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    // A file inside keeps the folder from being empty, and reading it back afterwards shows that
    // the failed export removed nothing.
    QFile inside(target + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("old");
    inside.close();
    EXPECT_FALSE(WriteHeaderTextFile(header, target));
    ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
    EXPECT_EQ(inside.readAll(), QByteArray("old"));
    // The parent folders do not exist, and the export must report that as a failure.
    EXPECT_FALSE(WriteHeaderTextFile(header, folder.filePath(QStringLiteral("missing/folder/x.txt"))));
}
