// The data set's loaders, its copy and reset, its recorded path, and the shared path helpers.
#include "ReaderTestStream.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PathText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <memory>

using readertest::Describe;
using readertest::Files;
using readertest::Load;
using readertest::LoadBytes;
using readertest::LoadPath;
using readertest::Stream;
using readertest::ValueOf;

namespace {

// A bare explicit little-endian data set of `count` elements, long enough for a preamble.
QByteArray BareDataSet(int count, bool explicitVR = true)
{
    // An eight-byte header and an eight-byte date make 16 bytes, and each LO element adds 8 + 30 =
    // 38. Six elements therefore give 206 bytes and five give 168, both more than the 132 that a
    // preamble and its magic take, while three give only 92.
    Stream s(explicitVR);
    s.Text(0x0008, 0x0020, "DA", "20240101");
    for (int i = 1; i < count; ++i)
        s.Text(0x0009, static_cast<uint16_t>(0x1000 + i), "LO", "A VALUE OF THIRTY BYTES LONG  ");
    return s.Bytes();
}

// A Part 10 image: meta group, patient, a 2x2 8-bit image of three frames.
Stream ImageFile(const char* modality = "OT", const char* photometric = "MONOCHROME2 ")
{
    // Returned as a stream, so that a test can still append elements before the pixels. Values of
    // odd length carry a trailing space here, because DICOM values have an even length.
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1");
    s.Element(0x0008, 0x0016, "UI", Stream::Uid("1.2.840.10008.5.1.4.1.1.7"));
    s.Text(0x0008, 0x0060, "CS", modality);
    s.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    s.Short(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", photometric);
    s.Text(0x0028, 0x0008, "IS", "3 ").Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 2);
    s.Text(0x0028, 0x0030, "DS", "0.5\\0.25").Short(0x0028, 0x0100, 8);
    return s;
}

// Works on its own copy of the stream, so a test can call it twice with the same one and get the
// same bytes. The default of 12 bytes matches ImageFile: 2 x 2 pixels of one byte in three frames.
// The values count up from 0, which makes the bytes of the frames differ.
QByteArray WithPixels(Stream s, int bytes = 12)
{
    QByteArray pixels;
    for (int i = 0; i < bytes; ++i)
        pixels.append(static_cast<char>(i));
    s.Element(0x7FE0, 0x0010, "OB", pixels);
    return s.Bytes();
}

} // namespace

// The limit depends on the number of elements: six load in every listed mode, and five load only
// in the raw one.
TEST(DataSetLoadingTest, MoreThanFiveElementsInEveryModeButRaw)
{
    const Load loads[] = {Load::Header, Load::HeaderReadAhead, Load::DicomDir, Load::File,
                          Load::FileWhole, Load::FirstFrame, Load::FirstFrameReadAhead, Load::Raw};
    for (const Load load : loads) {
        SCOPED_TRACE(readertest::LoadName(load));
        CDicomHeader header;
        EXPECT_TRUE(LoadBytes(header, BareDataSet(6), load));
        EXPECT_EQ(header.m_Tags.size(), 6u);
        // Loads into the header that already holds six elements. If those still counted, five more
        // would pass the limit in the other modes too, so the refusal also shows that a load
        // starts afresh.
        EXPECT_EQ(LoadBytes(header, BareDataSet(5), load), load == Load::Raw);
    }
}

TEST(DataSetLoadingTest, WindowAndWholeFileReadingGiveTheSameElements)
{
    // The two ways of holding the bytes must agree: a window that starts small and grows as the
    // parse goes (header, file and first-frame loads) against the whole file read at once
    // (DICOMDIR loads, and full loads of files up to 64 KiB) or large values read straight from
    // the file into their buffers (full loads of larger files). A header longer than the
    // window, a value larger than a window, and frames beyond the window.
    for (const int valueBytes : {20000, 300000}) {
        // The two sizes lie on either side of the 64 KiB limit: 20000 value bytes, one frame of
        // 10000 and 200 short private elements stay below 65536, while 300000 bytes exceed it by
        // themselves.
        SCOPED_TRACE(valueBytes);
        // The pattern repeats every 256 bytes, but a frame of 10000 bytes is 39 repeats and 16
        // bytes. Frame 1 therefore starts with 16 * 7 = 112 rather than 0, and a frame taken from
        // another frame's offset fails the comparison below.
        QByteArray frames(3 * 100 * 100, '\0');
        for (qsizetype i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<char>(i * 7);
        const int frameCount = valueBytes > 100000 ? 3 : 1;
        frames.truncate(frameCount * 10000);
        Stream file;
        file.Preamble().Meta("1.2.840.10008.1.2.1");
        file.Text(0x0008, 0x0060, "CS", "OT").Text(0x0010, 0x0010, "PN", "DOE^JOHN");
        // OB has a 32-bit length field in explicit VR, which 300000 bytes need; a 16-bit field
        // ends at 65535.
        file.Element(0x0009, 0x1010, "OB", QByteArray(valueBytes, '\x5A'));
        // The elements run from (0019,1000) to (0019,10C7), in ascending order, and put some 4 KB
        // between the large value and the image attributes.
        for (int i = 0; i < 200; ++i)
            file.Text(0x0019, static_cast<uint16_t>(0x1000 + i), "LO", "PRIVATE VALUE");
        file.Text(0x0028, 0x0008, "IS", frameCount == 3 ? "3 " : "1 ").Short(0x0028, 0x0010, 100).Short(0x0028, 0x0011, 100);
        file.Short(0x0028, 0x0100, 8).Element(0x7FE0, 0x0010, "OB", frames);
        // The padding element after the pixel data is followed by four bytes that belong to no
        // element. The loader has to count them as trailing bytes and not try to parse them as a
        // tag.
        file.Element(0xFFFC, 0xFFFC, "OB", QByteArray(4, '\0')).Raw("TAIL");

        Files files;
        const QString path = files.Write(file.Bytes());
        // Joins the dump of the elements and the trailing length into one string, so a single
        // comparison covers both. A failed load is reported under the mode's name, and the lambda
        // still returns, so the other modes are compared as well.
        const auto describe = [&](Load load) {
            CDicomHeader header;
            EXPECT_TRUE(LoadPath(header, path, load)) << readertest::LoadName(load);
            return Describe(header) + std::to_string(header.m_nTrailingLength);
        };
        const std::string whole = describe(Load::FileWhole);
        EXPECT_EQ(describe(Load::File), whole);
        // Guards the comparison above: two dumps that both lacked the frames would be equal too.
        EXPECT_NE(whole.find("frame:"), std::string::npos);
        const std::string header = describe(Load::Header);
        // Both modes leave out the pixel data, so their dumps can be compared with each other but
        // not with the full one.
        EXPECT_EQ(header, describe(Load::DicomDir));
        EXPECT_EQ(header.find("(7FE0,0010)"), std::string::npos) << "a header load stops before the pixel data";

        CDicomHeader loaded;
        ASSERT_TRUE(LoadPath(loaded, path, Load::File));
        // The pixel data has to be an element of the derived class. The cast gives null for a
        // missing element as well as for one of another class, and the assertion after it stops
        // the test before the pointer is used.
        const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(loaded.FindTag(0x7FE0, 0x0010));
        ASSERT_TRUE(pixelData && pixelData->GetFrameCount() == uint32_t(frameCount));
        for (int f = 0; f < frameCount; ++f)
            EXPECT_EQ(std::memcmp(pixelData->GetFrameData(uint32_t(f)), frames.constData() + f * 10000, 10000), 0) << f;
        // The four bytes are those of TAIL; the padding element before them is not counted.
        EXPECT_EQ(loaded.m_nTrailingLength, 4u);

        CDicomHeader first;
        ASSERT_TRUE(LoadPath(first, path, Load::FirstFrame));
        const auto* firstPixels = dynamic_cast<const CDicomTag7FE0*>(first.FindTag(0x7FE0, 0x0010));
        // Asks for at least one frame, not for exactly one, as only frame 0 is compared for this
        // mode.
        ASSERT_TRUE(firstPixels && firstPixels->GetFrameCount() >= 1);
        EXPECT_EQ(std::memcmp(firstPixels->GetFrameData(0), frames.constData(), 10000), 0);
    }
}

TEST(DataSetLoadingTest, FollowUpsOfTheModes)
{
    // One header serves both loads, so the second also has to replace what the first recorded: the
    // file kind goes from 1 after a header load to 0 after a full one.
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, WithPixels(ImageFile()), Load::HeaderReadAhead));
    EXPECT_EQ(header.m_nFrames, 3u);
    EXPECT_EQ(header.m_nFileKind, 1);
    // The text holds two numbers separated by a backslash; the first goes to index 0 and the
    // second to index 1, without swapping.
    EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[0], 0.5);
    EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[1], 0.25);
    EXPECT_GT(header.m_nEstimatedMemorySize, 0u);
    EXPECT_EQ(header.m_Source.HeldCount(), 0u);  // the read buffer is gone after every load
    EXPECT_GT(header.m_nFileSize, 0u);

    ASSERT_TRUE(LoadBytes(header, WithPixels(ImageFile()), Load::FileWhole));
    EXPECT_EQ(header.m_nFileKind, 0);
    EXPECT_GT(header.m_nEstimatedMemorySize, 0u);
    EXPECT_EQ(header.m_Source.HeldCount(), 0u);
}

TEST(DataSetLoadingTest, DicomDirKind)
{
    // The two data sets differ in both (0004,1200) and (0004,1220), so the test shows that a
    // directory with them is kind 3 and one without them kind 0, not which of the two decides.
    for (const bool records : {true, false}) {
        Stream s;
        s.Preamble().Meta("1.2.840.10008.1.2.1");
        s.Element(0x0004, 0x1130, "CS", "DISC").Short(0x0004, 0x1200, 0);  // offset, a UL in real files
        if (records)
            s.Header(0x0004, 0x1220, "SQ", 0xFFFFFFFF).SequenceEnd();
        s.Text(0x0008, 0x0060, "CS", "OT").Text(0x0010, 0x0010, "PN", "DOE^JOHN");
        QByteArray bytes = s.Bytes();
        if (!records) {
            // The same data set without the first record offset.
            Stream plain;
            plain.Preamble().Meta("1.2.840.10008.1.2.1").Element(0x0004, 0x1130, "CS", "DISC");
            plain.Text(0x0008, 0x0060, "CS", "OT").Text(0x0010, 0x0010, "PN", "DOE^JOHN");
            plain.Text(0x0010, 0x0020, "LO", "ID");
            bytes = plain.Bytes();
        }
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, bytes, Load::DicomDir));
        // Loading in DICOMDIR mode does not make a file a directory: without the record elements
        // the load still succeeds, but the kind is the 0 that a full load gives.
        EXPECT_EQ(header.m_nFileKind, records ? 3 : 0);
    }
}

TEST(DataSetLoadingTest, RawDataSets)
{
    // With three elements a case is only 92 bytes, shorter than a preamble with its magic, so a
    // raw load can demand neither these nor more than five elements.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool explicitAfter;
    } cases[] = {
        {"explicit", BareDataSet(3), true},
        {"implicit, read on the second attempt", BareDataSet(3, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, c.bytes, Load::Raw));
        EXPECT_EQ(header.m_nFileKind, 5);
        // The flag has to describe the attempt that succeeded. For the implicit case it ends up
        // false, although Reset sets it to true.
        EXPECT_EQ(header.m_bExplicitVR, c.explicitAfter);
        EXPECT_FALSE(header.m_bHasMeta);
        // Another difference from the state after Reset, where this flag is true.
        EXPECT_FALSE(header.m_bGroupLength);
        EXPECT_EQ(header.m_Tags.size(), 3u);
        // No transfer syntax element is made up for a data set that came without a meta group.
        EXPECT_EQ(header.FindTag(0x0002, 0x0010), nullptr);
    }
    // A raw load stops at the pixel data.
    Stream s;
    // A single 8-bit pixel takes one byte; the value has two to keep its length even.
    s.Text(0x0008, 0x0060, "CS", "OT").Short(0x0028, 0x0010, 1).Short(0x0028, 0x0011, 1);
    s.Short(0x0028, 0x0100, 8).Element(0x7FE0, 0x0010, "OB", QByteArray(2, '\0'));
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes(), Load::Raw));
    EXPECT_EQ(header.FindTag(0x7FE0, 0x0010), nullptr);
    // The image attributes come before the pixel data, so they are read although the load stops
    // there.
    EXPECT_EQ(header.m_nRows, 1u);
}

TEST(DataSetLoadingTest, PaletteColourNeedsReadableTables)
{
    // The descriptors announce four entries. Tables of 4 bytes hold one byte per entry, whereas 12
    // bytes match neither one byte (4) nor two bytes (8) per entry, and the whole load has to
    // fail, in header mode as well.
    for (const bool readable : {true, false}) {
        Stream s = ImageFile("OT", "PALETTE COLOR ");
        // Elements 1101 to 1103 describe the red, green and blue tables. Each holds three 16-bit
        // numbers, six bytes in all: the number of entries, the first pixel value mapped and the
        // bits per entry.
        for (uint16_t colour = 0; colour < 3; ++colour)
            s.Header(0x0028, 0x1101 + colour, "US", 6).U16(4).U16(0).U16(8);
        for (uint16_t colour = 0; colour < 3; ++colour)
            s.Element(0x0028, 0x1201 + colour, "OW", QByteArray(readable ? 4 : 12, 'c'));
        CDicomHeader header;
        EXPECT_EQ(LoadBytes(header, WithPixels(s), Load::FileWhole), readable);
        EXPECT_EQ(LoadBytes(header, WithPixels(s), Load::Header), readable);
        if (readable) {
            // The blue table is the last of the three, and the values checked come from the header
            // load, the later of the two.
            EXPECT_EQ(header.m_BlueLutDescriptor.m_nEntries, 4);
            EXPECT_NE(header.m_BlueLutData.m_pData, nullptr);
        }
    }
}

TEST(DataSetLoadingTest, UltrasoundRegionsAreBuiltAtLoad)
{
    // The region sequence has one item with one element. There is no frame count element, so the
    // four pixel bytes are the single 2 x 2 frame.
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1");
    s.Text(0x0008, 0x0060, "CS", "US").Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    s.Header(0x0018, 0x6011, "SQ", 0xFFFFFFFF).Item().Short(0x0018, 0x6012, 1).ItemEnd().SequenceEnd();
    s.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 2).Short(0x0028, 0x0100, 8);
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, WithPixels(s, 4), Load::FileWhole));
    ASSERT_EQ(header.m_UltrasoundRegions.m_Regions.size(), 1u);
    EXPECT_EQ(header.m_UltrasoundRegions.m_Regions[0]->m_nRegionSpatialFormat, 1);

    CDicomHeader copy(&header);
    ASSERT_EQ(copy.m_UltrasoundRegions.m_Regions.size(), 1u);
    // The copy's regions belong to the copy's items.
    EXPECT_EQ(copy.m_UltrasoundRegions.m_Regions[0]->m_pItem,
              copy.FindTag(0x0018, 0x6011)->m_Children[0]);
}

TEST(DataSetLoadingTest, CopyOfALoadedImage)
{
    Stream s = ImageFile();
    // Appended after group 0028, so the loader has to accept an element out of tag order.
    s.Element(0x0008, 0x0000, "UL", QByteArray(4, '\0'));
    QByteArray bytes = WithPixels(s);
    // Three loose bytes after the padding element are fewer than a tag takes, so they can only be
    // trailing bytes.
    bytes.append(Stream().Element(0xFFFC, 0xFFFC, "OB", QByteArray(2, '\0')).Raw("XYZ").Bytes());
    Files files;
    const QString path = files.Write(bytes, QStringLiteral("image.dcm"));
    CDicomHeader header;
    ASSERT_TRUE(header.LoadFile(path, true));
    // The quality after Reset is 96, so the 80 found in the copy can only come from the source.
    header.m_nCompressionQuality = 80;
    header.m_nJpeg2000Format = 2;

    CDicomHeader copy(&header);
    EXPECT_EQ(copy.m_Tags.size(), header.m_Tags.size());
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(copy.FindTag(0x7FE0, 0x0010));
    ASSERT_NE(pixelData, nullptr);
    // The copy keeps the pixel data element and its length of 12 bytes but none of its frames.
    // Code that needs pixels cannot get them from a copied header.
    EXPECT_EQ(pixelData->GetFrameCount(), 0u);
    EXPECT_EQ(pixelData->GetLength(), 12u);
    EXPECT_TRUE(copy.m_bGroupLength);
    EXPECT_EQ(std::memcmp(copy.m_Preamble, header.m_Preamble, 128), 0);
    EXPECT_STREQ(copy.m_Magic, "DICM");
    ASSERT_EQ(copy.m_nTrailingLength, 3u);
    // The trailing bytes have to be in a buffer of the copy's own, with equal content at another
    // address; sharing one would tie the copy to the lifetime of the source.
    EXPECT_NE(copy.m_pTrailingBytes, header.m_pTrailingBytes);
    EXPECT_EQ(std::memcmp(copy.m_pTrailingBytes, "XYZ", 3), 0);
    EXPECT_EQ(copy.GetFilePath(), path);
    EXPECT_EQ(copy.m_nFrames, 3u);
    EXPECT_EQ(copy.m_nCompressionQuality, 80);
    EXPECT_EQ(copy.m_nJpeg2000Format, 2);
    EXPECT_DOUBLE_EQ(copy.m_dPixelSpacing[0], header.m_dPixelSpacing[0]);
    EXPECT_EQ(copy.m_nFileKind, 0);
    // The path is copied but the file size is not: it stays at 0.
    EXPECT_EQ(copy.m_nFileSize, 0u);
    for (const CDicomTag* element : copy.m_Tags)
        EXPECT_EQ(element->m_pParent, nullptr);

    // A null source is allowed and gives an empty header with the usual defaults, such as a
    // rescale slope of 1.
    CDicomHeader empty(nullptr);
    EXPECT_TRUE(empty.m_Tags.empty());
    EXPECT_DOUBLE_EQ(empty.m_dRescaleSlope, 1.0);
}

TEST(DataSetLoadingTest, ResetRestoresTheDefaults)
{
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, WithPixels(ImageFile()), Load::FileWhole));
    // Both members are moved away from their defaults first, so that the checks below fail if
    // Reset skips them.
    header.m_bLittleEndian = false;
    header.m_nCompressionQuality = 50;
    header.Reset();
    EXPECT_TRUE(header.m_Tags.empty());
    EXPECT_TRUE(header.m_bExplicitVR && header.m_bLittleEndian && header.m_bGroupLength);
    EXPECT_FALSE(header.m_bHasMeta);
    EXPECT_EQ(header.m_nCompressionQuality, 96);
    EXPECT_DOUBLE_EQ(header.m_dRescaleSlope, 1.0);
    EXPECT_EQ(header.m_nRows, 0u);
    EXPECT_EQ(header.m_nFileSize, 0u);
    EXPECT_TRUE(header.GetFilePath().isEmpty());
    EXPECT_STREQ(header.m_Magic, "");
}

TEST(DataSetLoadingTest, PathIsRecordedWhateverTheParseGave)
{
    Files files;
    const QString path = files.Write("not a DICOM file at all", QStringLiteral("notes.txt"));
    CDicomHeader header;
    // The parse fails and leaves no elements, yet the path is recorded, so a caller can still name
    // the file that was refused.
    EXPECT_FALSE(header.LoadFile(path, true));
    EXPECT_TRUE(header.m_Tags.empty());
    EXPECT_EQ(header.GetFilePath(), path);
    EXPECT_EQ(header.GetFileName(), QStringLiteral("notes.txt"));

    // A file that cannot be opened is treated differently: the path is emptied, and the one from
    // the load before does not linger.
    EXPECT_FALSE(header.LoadFile(files.Folder() + QStringLiteral("/absent.dcm"), true));
    EXPECT_TRUE(header.GetFilePath().isEmpty());
}

TEST(DataSetLoadingTest, SetFilePath)
{
    // The current directory ends in exactly one slash, which lets a bare file name be appended to
    // it directly, as the second case expects.
    const QString current = GetCurrentDirectoryPath();
    ASSERT_TRUE(current.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(current.endsWith(QStringLiteral("//")));
    // A bare name is completed with the current directory. A path that ends in a slash has no file
    // name, so directory and name both give the whole path, and the full path must not be the two
    // joined together. An empty path stays empty and does not become the current directory.
    struct Case {
        QString path, directory, name, full;
    } cases[] = {
        {QStringLiteral("/disc/DICOM/IM1"), QStringLiteral("/disc/DICOM/"), QStringLiteral("IM1"),
         QStringLiteral("/disc/DICOM/IM1")},
        {QStringLiteral("IM1"), current, QStringLiteral("IM1"), current + QStringLiteral("IM1")},
        {QStringLiteral("/disc/DICOM/"), QStringLiteral("/disc/DICOM/"), QStringLiteral("/disc/DICOM/"),
         QStringLiteral("/disc/DICOM/")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        // Sets another path first, so that each case, the empty one above all, also shows that
        // nothing of the old path remains.
        header.SetFilePath(QStringLiteral("/old/path"));
        header.SetFilePath(c.path);
        EXPECT_EQ(header.GetDirectory(), c.directory) << c.path.toStdString();
        EXPECT_EQ(header.GetFileName(), c.name) << c.path.toStdString();
        EXPECT_EQ(header.GetFilePath(), c.full) << c.path.toStdString();
    }
}

// The helpers only split text. A bare name has an empty directory here, and it is SetFilePath that
// fills in the current one.
TEST(DataSetLoadingTest, PathHelpers)
{
    struct Case {
        QString path, directory, name;
    } cases[] = {
        {QStringLiteral("/a/b/c.dcm"), QStringLiteral("/a/b/"), QStringLiteral("c.dcm")},
        {QStringLiteral("c.dcm"), QString(), QStringLiteral("c.dcm")},
        {QStringLiteral("/a/b/"), QStringLiteral("/a/b/"), QStringLiteral("/a/b/")},
        {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathDirectory(c.path), c.directory) << c.path.toStdString();
        EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path.toStdString();
    }
}

TEST(DataSetLoadingTest, WideToAnsiIsWindows1252)
{
    EXPECT_EQ(WideToAnsi(QStringLiteral("1.2.840")), QByteArray("1.2.840"));
    // The u-umlaut becomes the single byte FC, as in Latin-1. The euro sign becomes 80, which sets
    // Windows-1252 apart from Latin-1, where that byte is a control character.
    EXPECT_EQ(WideToAnsi(QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC")), QByteArray("M\xFCller \x80"));
    // A character outside the code page gives one question mark, not one for each of its three
    // UTF-8 bytes.
    EXPECT_EQ(WideToAnsi(QString::fromUtf8("\xE6\x97\xA5")), QByteArray("?"));
    // Results are the caller's own: a second call leaves the first result alone.
    const QByteArray first = WideToAnsi(QStringLiteral("first"));
    // The long text would overwrite the first result if both shared a buffer, and it has to come
    // back uncut at 5000 bytes.
    const QByteArray second = WideToAnsi(QString(5000, QLatin1Char('x')));
    EXPECT_EQ(first, QByteArray("first"));
    EXPECT_EQ(second.size(), 5000);
}
