/*
 * Exercises CDicomHeader on small data sets built in memory: reading VOI LUTs, telling file kinds
 * apart, estimating memory and writing elements as text lines. Builders from testdata make the
 * elements, Fill or a push onto m_Tags puts them into a header, and the test then calls one method
 * and compares its result with values written out beside the input. The dump tests go through two
 * small helpers that collect WriteTagText output in a string. The last test runs the probe program
 * on fixture files and compares its output byte for byte with stored texts, decoding it to lines
 * only when the bytes differ.
 */
#include "DataSetBuilder.h"
#include "FixtureFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTextStream>

using namespace testdata;

namespace {

// Text of one element and of everything below it. A line is indented by level + 1 tabs, so level
// -1 puts the element at the margin and its children one tab in.
QString DumpOf(const CDicomHeader& header, CDicomTag* element, int level, const QString& characterSet)
{
    QString text;
    QTextStream stream(&text);
    header.WriteTagText(stream, element, level, characterSet);
    stream.flush();
    return text;
}

// Joins the dumps of the top-level elements in m_Tags order. Passing the header's own character
// set is what lets nested elements without one of their own decode correctly.
QString DumpOfDataSet(const CDicomHeader& header)
{
    QString text;
    QTextStream stream(&text);
    for (CDicomTag* element : header.m_Tags)
        header.WriteTagText(stream, element, -1, header.GetSpecificCharacterSet());
    stream.flush();
    return text;
}

// The name column: the name padded with spaces to 48 characters.
QString Named(const char* name)
{
    // leftJustified pads but does not cut: "Rows" gets 44 spaces, while a name over 48 characters
    // would come back whole. Expected lines with shortened names are therefore spelled out instead
    // of built here.
    return QString::fromLatin1(name).leftJustified(48, QLatin1Char(' '));
}

// One item of a VOI LUT sequence: the descriptor (0028,3002) and, unless dataVr is null, the LUT
// data (0028,3006). With a null dataVr the data argument is ignored.
CDicomTag* VoiLutItem(const char* descriptorVr, const QByteArray& descriptor, const char* dataVr, const QByteArray& data)
{
    CDicomTag* item = Item({Element(0x0028, 0x3002, descriptorVr, descriptor)});
    if (dataVr)
        item->AppendChild(Element(0x0028, 0x3006, dataVr, data));
    return item;
}

} // namespace

// --- VOI LUT

TEST(VoiLut, UsableOnlyWithASixByteUsOrSsDescriptorAndLutData)
{
    // The three descriptor values are the number of entries, the first input value mapped and the
    // bits per entry: 4 entries starting at input 10, 16 bits each. Dropping the third value gives
    // the 4-byte case, which must be refused.
    const QByteArray descriptor = Numbers<uint16_t>({4, 10, 16});
    const QByteArray data = Numbers<uint16_t>({1, 2, 3, 4});
    struct Case {
        const char* label;
        CDicomTag* firstItem;
        bool usable;
    };
    const QList<Case> cases = {
        {"US descriptor, US data", VoiLutItem("US", descriptor, "US", data), true},
        {"SS descriptor, OW data", VoiLutItem("SS", descriptor, "OW", data), true},
        {"US descriptor, SS data", VoiLutItem("US", descriptor, "SS", data), true},
        {"no LUT data", VoiLutItem("US", descriptor, nullptr, {}), false},
        {"descriptor of 4 bytes", VoiLutItem("US", Numbers<uint16_t>({4, 10}), "US", data), false},
        {"OW descriptor", VoiLutItem("OW", descriptor, "US", data), false},
        {"LO data", VoiLutItem("US", descriptor, "LO", data), false},
        {"empty item", Item({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader header;
        Fill(header, {Sequence(0x0028, 0x3010, {c.firstItem})});
        EXPECT_EQ(header.HasVoiLut(), c.usable);
        // Both outputs start with values that no usable case expects, so a call that returns true
        // without filling them fails the checks below.
        std::vector<int32_t> lut = {99};
        int32_t first = -7;
        EXPECT_EQ(header.GetVoiLut(0, lut, first), c.usable);
        if (c.usable) {
            EXPECT_EQ(first, 10);
            EXPECT_EQ(lut, (std::vector<int32_t>{1, 2, 3, 4}));
        }
    }
    // A header without the sequence must answer false as well, not just one whose first item is
    // unusable.
    CDicomHeader none;
    EXPECT_FALSE(none.HasVoiLut());
}

TEST(VoiLut, EntriesAreSignedOrUnsignedByVr)
{
    // The same two data bytes FF FF read as -1 in the signed row and as 65535 in the others. The
    // first mapped value follows suit: -100 is stored as the same 16 bits as 65436, which is 65536
    // - 100.
    const QList<std::tuple<const char*, const char*, QByteArray, int32_t, std::vector<int32_t>>> cases = {
        {"SS", "SS", Numbers<int16_t>({-1, -100, 16}), -100, {-1}},
        {"US", "US", Numbers<uint16_t>({65535, 65436, 16}), 65436, {65535}},
        {"US", "OW", Numbers<uint16_t>({65535, 0, 16}), 0, {65535}},
    };
    for (const auto& [descriptorVr, dataVr, descriptor, expectedFirst, expectedLut] : cases) {
        CDicomHeader header;
        // The descriptors announce 65535 entries (-1 when signed), but two bytes hold just one.
        // The expected tables have one entry, so the length of the data must bound the read, not
        // the announced count.
        Fill(header, {Sequence(0x0028, 0x3010, {VoiLutItem(descriptorVr, descriptor, dataVr, QByteArray("\xFF\xFF", 2))})});
        std::vector<int32_t> lut;
        int32_t first = 0;
        ASSERT_TRUE(header.GetVoiLut(0, lut, first)) << descriptorVr << " " << dataVr;
        EXPECT_EQ(first, expectedFirst);
        EXPECT_EQ(lut, expectedLut);
    }
}

// An OW descriptor makes the first item unusable in the test further up, yet item 1 here is read
// with one. HasVoiLut answers true because item 0 is usable; that says nothing about the later
// items, each of which can still fail on its own.
TEST(VoiLut, LaterItemsAcceptAnOwDescriptorAndIndexesPastTheEndFail)
{
    const QByteArray descriptor = Numbers<uint16_t>({2, 5, 16});
    CDicomHeader header;
    Fill(header, {Sequence(0x0028, 0x3010, {VoiLutItem("US", descriptor, "US", Numbers<uint16_t>({7, 8})),
                                            VoiLutItem("OW", descriptor, "US", Numbers<uint16_t>({9, 10})),
                                            VoiLutItem("US", descriptor, "US", QByteArray("\x01", 1)),
                                            VoiLutItem("LO", descriptor, "US", Numbers<uint16_t>({1}))})});
    ASSERT_TRUE(header.HasVoiLut());
    std::vector<int32_t> lut;
    int32_t first = 0;
    ASSERT_TRUE(header.GetVoiLut(1, lut, first));
    EXPECT_EQ(lut, (std::vector<int32_t>{9, 10}));
    EXPECT_EQ(first, 5);

    EXPECT_TRUE(header.GetVoiLut(2, lut, first)); // one byte of data: no entry
    EXPECT_TRUE(lut.empty());
    EXPECT_FALSE(header.GetVoiLut(3, lut, first)); // the descriptor VR decides the sign: LO fails

    // Refilled so that the empty result proves the failing call cleared it. Index 4 is one past
    // the last of the four items.
    lut = {1};
    EXPECT_FALSE(header.GetVoiLut(4, lut, first));
    EXPECT_TRUE(lut.empty());
}

// --- File kind and memory estimate

TEST(FileKind, NameFirstThenWaveformOrDirectoryRecordsWithoutPhotometric)
{
    // Kind 3 is a directory, 2 a waveform and 1 everything else.
    struct Case {
        const char* label;
        const char* fileName;
        const char* photometric; // null: absent
        bool waveform;
        bool records;
        int kind;
    };
    // The rows fix the order of the checks. A DICOMDIR name wins in either letter case, even over
    // a photometric interpretation or a waveform. Next, a non-empty photometric interpretation
    // makes it an image; an empty one counts as absent. Without it, a waveform sequence beats
    // directory records, as the row holding both gives 2, and a header with none of these falls
    // back to 1.
    const QList<Case> cases = {
        {"DICOMDIR by name", "DICOMDIR", "MONOCHROME2", false, false, 3},
        {"dicomdir.old by name", "dicomdir.old", "RGB", true, false, 3},
        {"waveform", "ecg.dcm", nullptr, true, true, 2},
        {"waveform with empty photometric", "ecg.dcm", "", true, false, 2},
        {"image with waveform sequence", "img.dcm", "MONOCHROME2", true, false, 1},
        {"directory records", "DIR2", nullptr, false, true, 3},
        {"nothing at all", "x.dcm", nullptr, false, false, 1},
        {"plain image", "x.dcm", "MONOCHROME2", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader header;
        header.m_strFileName = QString::fromLatin1(c.fileName);
        if (c.records)
            header.m_Tags.push_back(Sequence(0x0004, 0x1220, {Item({Text(0x0004, 0x1430, "CS", "PATIENT ")})}));
        if (c.photometric)
            header.m_Tags.push_back(Text(0x0028, 0x0004, "CS", c.photometric));
        if (c.waveform)
            header.m_Tags.push_back(Sequence(0x5400, 0x0100, {}));
        // The name and the tags must be in place before this call, since the kind is worked out
        // from them and stored in m_nFileKind.
        header.DetectFileKind();
        EXPECT_EQ(header.m_nFileKind, c.kind);
    }
}

TEST(FileKind, EmptySequencesDoNotCount)
{
    CDicomHeader header;
    CDicomTag* waveform = Sequence(0x5400, 0x0100, {});
    // Sequence builds an undefined length, which the waveform rows above accept even without
    // items. A length of zero is what makes the sequence count as empty, so the kind falls back to
    // 1.
    waveform->m_Data.m_nLongLength = 0;
    header.m_Tags.push_back(waveform);
    header.DetectFileKind();
    EXPECT_EQ(header.m_nFileKind, 1);
}

TEST(MemoryEstimate, FileSizePlusDisplayAndDecodedBytesPerFrame)
{
    struct Case {
        const char* photometric;
        int bitsAllocated;
        uint64_t expected;
    };
    // Each of the 2 frames has 4 x 4 = 16 pixels. Display takes 3 bytes a pixel, 48 in all, even
    // for monochrome. Decoded data takes samples x bytes per sample: 16 x 2 = 32 for 16-bit
    // monochrome, 16 x 3 = 48 for RGB, 16 x 4 = 64 for ARGB and CMYK. The first row thus gives 500
    // + 2 x 80 = 660. Twelve bits count as one byte, because 12 / 8 is rounded down.
    const QList<Case> cases = {
        {"MONOCHROME2", 16, 500 + 2 * (48 + 32)},
        {"RGB", 8, 500 + 2 * (48 + 48)},
        {"YBR_FULL_422", 8, 500 + 2 * (48 + 48)},
        {"ARGB", 8, 500 + 2 * (48 + 64)},
        {"CMYK", 8, 500 + 2 * (48 + 64)},
        {"MONOCHROME1", 12, 500 + 2 * (48 + 16)},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        Fill(header, {Text(0x0028, 0x0004, "CS", c.photometric)});
        header.m_nFileSize = 500;
        header.m_nRows = 4;
        header.m_nColumns = 4;
        header.m_nFrames = 2;
        header.m_nBitsAllocated = static_cast<int16_t>(c.bitsAllocated);
        header.EstimateMemorySize();
        EXPECT_EQ(header.m_nEstimatedMemorySize, c.expected) << c.photometric;
    }
}

TEST(MemoryEstimate, LargeHeadersDoNotWrap)
{
    CDicomHeader header;
    Fill(header, {Text(0x0028, 0x0004, "CS", "RGB")});
    header.m_nFileSize = 1000;
    header.m_nRows = 65535;
    header.m_nColumns = 65535;
    header.m_nFrames = 1000;
    header.m_nBitsAllocated = 16;
    header.EstimateMemorySize();
    // The ull suffixes keep the expected value in 64 bits. One frame has 4294836225 pixels at 3
    // display and 6 decoded bytes each, so 1000 frames come to about 38.7 million million bytes,
    // far beyond 32 bits.
    const uint64_t pixels = 65535ull * 65535ull;
    EXPECT_EQ(header.m_nEstimatedMemorySize, 1000 + 1000 * (pixels * 3 + 3 * pixels * 2));

    // Here even one frame overflows 64 bits: nearly 2^62 pixels times 9 bytes. The estimate must
    // stop at the largest value, as a wrapped sum could look small.
    header.m_nRows = header.m_nColumns = 0x7FFFFFFF;
    header.m_nFrames = 0xFFFFFFFF;
    header.EstimateMemorySize();
    EXPECT_EQ(header.m_nEstimatedMemorySize, UINT64_MAX);
}

// --- Text dump of elements

TEST(HeaderTextDump, LineLayoutByVr)
{
    // The element is not put into a header, so the loop below deletes it after use.
    struct Case {
        const char* label;
        CDicomTag* element;
        QString line;
    };
    // Replaces the name the element was made with, to reach the column limits with exact lengths.
    auto withName = [](CDicomTag* tag, const QString& name) {
        tag->m_strName = name;
        return tag;
    };
    const QString sixty = QStringLiteral("N").repeated(60);
    // Numbers are each followed by a space, hence the blank before the line end, and bytes that do
    // not fill a whole value are dropped: 12 bytes of FD show one double. OW shows at most four
    // bytes in hex without leading zeros, so 00 0A FF 10 22 gives 0,a,ff,10. Names of 48
    // characters or more are cut to 45 plus three dots, while 47 still fit with one space. An
    // empty value leaves out the "Value:" label, and an item line stops after its tag.
    QList<Case> cases = {
        {"US values", Element(0x0028, 0x0010, "US", Numbers<uint16_t>({1, 2, 3})),
         "(0028,0010)\t" + Named("Rows") + "\tVR: US\tLength: 6\t Value: 1 2 3 \r\n"},
        {"SS value", Element(0x0028, 0x0106, "SS", Numbers<int16_t>({-2})),
         "(0028,0106)\t" + Named("Smallest Image Pixel Value") + "\tVR: SS\tLength: 2\t Value: -2 \r\n"},
        {"UL above 2^31 stays positive", Element(0x0004, 0x1400, "UL", Numbers<uint32_t>({4000000000u, 7})),
         "(0004,1400)\t" + Named("Offset of the Next Directory Record") + "\tVR: UL\tLength: 8\t Value: 4000000000 7 \r\n"},
        {"dictionary name longer than the column", Element(0x0004, 0x1200, "UL", Numbers<uint32_t>({0})),
         "(0004,1200)\tOffset of the First Directory Record of the R...\tVR: UL\tLength: 4\t Value: 0 \r\n"},
        {"SL", Element(0x0018, 0x6020, "SL", Numbers<int32_t>({-5})),
         "(0018,6020)\t" + Named("Reference Pixel X0") + "\tVR: SL\tLength: 4\t Value: -5 \r\n"},
        {"FL", Element(0x0018, 0x9305, "FL", Numbers<float>({1.5f, -0.25f})),
         "(0018,9305)\t" + Named("Revolution Time") + "\tVR: FL\tLength: 8\t Value: 1.500000 -0.250000 \r\n"},
        {"FD, trailing bytes ignored", Element(0x0018, 0x602C, "FD", Numbers<double>({0.0125}) + "abcd"),
         "(0018,602C)\t" + Named("Physical Delta X") + "\tVR: FD\tLength: 12\t Value: 0.012500 \r\n"},
        {"OW first four bytes", Element(0x7FE0, 0x0010, "OW", QByteArray("\x00\x0A\xFF\x10\x22", 5)),
         "(7FE0,0010)\t" + Named("Frame Data") + "\tVR: OW\tLength: 5\t Value: 0,a,ff,10\r\n"},
        {"OW shorter than four bytes", Element(0x0028, 0x1201, "OW", QByteArray("\x01\x02", 2)),
         "(0028,1201)\t" + Named("Red Palette Color Lookup Table Data") + "\tVR: OW\tLength: 2\t Value: 1,2\r\n"},
        {"US shorter than one value", Element(0x0028, 0x0011, "US", QByteArray("\x01", 1)),
         "(0028,0011)\t" + Named("Columns") + "\tVR: US\tLength: 1\t Value: \r\n"},
        {"text", Text(0x0010, 0x0010, "PN", "DOE^JOHN"),
         "(0010,0010)\t" + Named("Patient's Name") + "\tVR: PN\tLength: 8\t Value: DOE^JOHN\r\n"},
        {"empty text", Element(0x0010, 0x0020, "LO", QByteArray()),
         "(0010,0020)\t" + Named("Patient ID") + "\tVR: LO\tLength: 0\t \r\n"},
        {"AT through the display text", Element(0x0028, 0x0009, "AT", QByteArray("\x28\x00\x10\x00", 4)),
         "(0028,0009)\t" + Named("Frame Increment Pointer") + "\tVR: AT\tLength: 4\t Value: 0028, 0010\r\n"},
        {"unknown private tag", Text(0x0009, 0x1001, "LO", "X1"),
         "(0009,1001)\t" + Named("<Unknown Tag>") + "\tVR: LO\tLength: 2\t Value: X1\r\n"},
        {"long name cut to 45 and dots", withName(Text(0x0009, 0x1002, "SH", "A"), sixty),
         "(0009,1002)\t" + QStringLiteral("N").repeated(45) + "...\tVR: SH\tLength: 1\t Value: A\r\n"},
        {"48-character name is cut too", withName(Text(0x0009, 0x1003, "SH", "A"), QStringLiteral("M").repeated(48)),
         "(0009,1003)\t" + QStringLiteral("M").repeated(45) + "...\tVR: SH\tLength: 1\t Value: A\r\n"},
        {"47-character name is padded", withName(Text(0x0009, 0x1004, "SH", "A"), QStringLiteral("K").repeated(47)),
         "(0009,1004)\t" + QStringLiteral("K").repeated(47) + " \tVR: SH\tLength: 1\t Value: A\r\n"},
        {"long text", Text(0x0008, 0x1030, "LO", QByteArray(200, 'x').constData()),
         "(0008,1030)\t" + Named("Study Description") + "\tVR: LO\tLength: 200\t Value: (Long Size Data)\r\n"},
        {"item line", Item({}), "(FFFE,E000)\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader header;
        EXPECT_EQ(DumpOf(header, c.element, -1, QString()), c.line);
        delete c.element;
    }
    CDicomHeader header;
    // A null element must write nothing at all, not even a line end.
    EXPECT_EQ(DumpOf(header, nullptr, -1, QString()), QString());
}

TEST(HeaderTextDump, NestingIndentsAndUndefinedLengthsShowFFFFFFFF)
{
    CDicomHeader header;
    Fill(header, {Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1150, "UI", "1.2")}), Item({})})});
    const QString expected =
        "(0008,1140)\t" + Named("Referenced Image Sequence") + "\tVR: SQ\tLength: FFFFFFFF\t \r\n"
        "\t(FFFE,E000)\t\r\n"
        "\t\t(0008,1150)\t" + Named("Referenced SOP Class UID") + "\tVR: UI\tLength: 3\t Value: 1.2\r\n"
        "\t(FFFE,E000)\t\r\n";
    EXPECT_EQ(DumpOfDataSet(header), expected);
    // The same item started at level 1 gets two tabs and its child three, so the indent depends on
    // the level passed in and not on where the element sits in the data set.
    EXPECT_EQ(DumpOf(header, header.m_Tags[0]->m_Children[0], 1, QString()),
              "\t\t(FFFE,E000)\t\r\n\t\t\t(0008,1150)\t" + Named("Referenced SOP Class UID") +
                  "\tVR: UI\tLength: 3\t Value: 1.2\r\n");
}

// Items without a (0008,0005) of their own decode with the character set around them (the
// data set's at the top); an item's own (0008,0005) holds for that item and below.
TEST(HeaderTextDump, ItemsInheritTheNearestCharacterSet)
{
    CDicomHeader header;
    // The same name is stored in two encodings: C3 BC C3 9F in UTF-8 and FC DF in Latin-1. The
    // last element follows the sequence on purpose: it decodes as UTF-8 only if the second item's
    // ISO_IR 100 ended with that item.
    Fill(header, {Text(0x0008, 0x0005, "CS", "ISO_IR 192"),
                  Sequence(0x0008, 0x1115, {Item({Text(0x0010, 0x0010, "PN", "Gr\xC3\xBC\xC3\x9F")}),
                                            Item({Text(0x0008, 0x0005, "CS", "ISO_IR 100"),
                                                  Text(0x0010, 0x0010, "PN", "Gr\xFC\xDF ")})}),
                  Text(0x0010, 0x0010, "PN", "M\xC3\xBCller")});
    // The prefix stops before the length because that counts stored bytes, not characters: the
    // first name shows 4 characters for 6 bytes. The second counts its trailing space, which the
    // dump keeps.
    const QString patientName = "(0010,0010)\t" + Named("Patient's Name") + "\tVR: PN\tLength: ";
    const QString expected =
        "(0008,0005)\t" + Named("Specific Character Set") + "\tVR: CS\tLength: 10\t Value: ISO_IR 192\r\n"
        "(0008,1115)\t" + Named("Referenced Series Sequence") + "\tVR: SQ\tLength: FFFFFFFF\t \r\n"
        "\t(FFFE,E000)\t\r\n"
        "\t\t" + patientName + QStringLiteral("6\t Value: Gr\u00FC\u00DF\r\n") +
        "\t(FFFE,E000)\t\r\n"
        "\t\t(0008,0005)\t" + Named("Specific Character Set") + "\tVR: CS\tLength: 10\t Value: ISO_IR 100\r\n"
        "\t\t" + patientName + QStringLiteral("5\t Value: Gr\u00FC\u00DF \r\n") +
        patientName + QStringLiteral("7\t Value: M\u00FCller\r\n");
    EXPECT_EQ(DumpOfDataSet(header), expected);
}

// --- dicom-probe dump against goldens worked out by hand

namespace {

// The golden text (UTF-8, LF, literal tabs) as the export writes it: UTF-16LE, BOM, CR LF.
QByteArray ExportBytes(const QString& text)
{
    // The input must have bare LF line ends; a CR LF already there would become CR CR LF.
    QString crlf = text;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : crlf) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Turns the output back into text for the failure report. The byte count is halved after taking
// off the mark, so an odd last byte is lost here; the verdict therefore rests on the raw bytes.
QString DecodeExport(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no byte-order mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace

TEST(HeaderTextDumpGolden, ProbeDumpIsByteExact)
{
    REQUIRE_FIXTURES();
    for (const char* name : {"dump_vr", "dump_vr_implicit", "dump_vr_big"}) {
        SCOPED_TRACE(name);
        QFile goldenFile(testsupport::DataPath(QStringLiteral("dump/%1.golden").arg(QLatin1String(name))));
        ASSERT_TRUE(goldenFile.open(QIODevice::ReadOnly));
        const QString golden = QString::fromUtf8(goldenFile.readAll());

        QByteArray out, err;
        ASSERT_EQ(testsupport::RunProbe({QStringLiteral("dump"), fixtures::Path(QLatin1String(name) + ".dcm")}, &out, &err), 0)
            << err.constData();
        // The bytes decide. The line comparison below only shows where they differ.
        if (out == ExportBytes(golden))
            continue;
        const QStringList expected = golden.split(QLatin1Char('\n'));
        const QStringList actual = DecodeExport(out).split(QStringLiteral("\r\n"));
        // Runs to the longer of the two lists, with a placeholder for the side that has ended, so
        // missing and surplus lines are reported too.
        for (int i = 0; i < std::max(expected.size(), actual.size()); ++i)
            EXPECT_EQ((i < actual.size() ? actual[i] : QStringLiteral("<missing>")).toStdString(),
                      (i < expected.size() ? expected[i] : QStringLiteral("<extra>")).toStdString())
                << "line " << i + 1;
        // Needed because the decoded lines can all agree although the bytes do not, for instance
        // with one stray byte at the end.
        ADD_FAILURE() << "the dump differs from the golden";
    }
}
