// The stream writer: the bytes it writes for each kind of element and encoding, the data sets it
// refuses to write, and saving over an existing file.
#include "DataSetBuilder.h"
#include "ReaderTestStream.h"
#include "WriterTestData.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/WriteBuffer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using readertest::Stream;
using testdata::Element;
using testdata::Fill;
using testdata::Item;
using testdata::Numbers;
using testdata::Sequence;
using testdata::Text;
using writertest::EncapsulatedPixelData;
using writertest::Fragment;
using writertest::NativePixelData;
using writertest::SavedToMemory;

namespace {

// A data set without meta information in the given form (no (0002,0010), so the flags stay).
void BareForm(CDicomHeader& header, bool explicitVR, bool littleEndian)
{
    header.m_bHasMeta = false;
    header.m_bExplicitVR = explicitVR;
    header.m_bLittleEndian = littleEndian;
    header.m_bGroupLength = false;
}

// A UN sequence of undefined length holding one item of one element.
void FillUnknownVRSequence(CDicomHeader& header)
{
    CDicomTag* sequence = Sequence(0x0009, 0x1002, {Item({Text(0x0010, 0x0020, "LO", "ID7 ")})});
    sequence->SetVR(QStringLiteral("UN"));
    Fill(header, {sequence});
}

struct LayoutCase {
    const char* name;
    std::function<void(CDicomHeader&)> build;
    std::function<void(Stream&)> expected;
    bool explicitVR = true;
    bool littleEndian = true;
};

class WriterLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WriterLayoutTest, WritesTheLayoutTheReaderReads)
{
    const LayoutCase& layout = GetParam();
    CDicomHeader header;
    BareForm(header, layout.explicitVR, layout.littleEndian);
    layout.build(header);
    Stream expected(layout.explicitVR, layout.littleEndian);
    layout.expected(expected);
    const std::optional<QByteArray> bytes = SavedToMemory(header);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toHex().toStdString(), expected.Bytes().toHex().toStdString());
    EXPECT_EQ(header.GetEncodedFileSize(), uint64_t(bytes->size()));
}

const LayoutCase kLayoutCases[] = {
    {"OddTextKeepsItsStoredLength",
     [](CDicomHeader& h) { Fill(h, {Text(0x0010, 0x0010, "PN", "DOE^J")}); },
     [](Stream& s) { s.Text(0x0010, 0x0010, "PN", "DOE^J"); }},
    {"LongLengthVRsTakeReservedBytesAnd32Bits",
     [](CDicomHeader& h) { Fill(h, {Element(0x0009, 0x1001, "OB", "abcdef"), Text(0x0020, 0x4000, "UT", "ut")}); },
     [](Stream& s) {
         s.Tag(0x0009, 0x1001).Raw("OB").U16(0).U32(6).Raw("abcdef");
         s.Tag(0x0020, 0x4000).Raw("UT").U16(0).U32(2).Raw("ut");
     }},
    {"LongLengthVRHeldInThe16BitFieldIsWrittenLong",
     [](CDicomHeader& h) {
         CDicomTag* element = Element(0x0009, 0x1001, "OB", "abcdef");
         element->AttachValue(6, 0, static_cast<uint8_t*>(std::calloc(6, 1)));
         Fill(h, {element});
     },
     [](Stream& s) { s.Tag(0x0009, 0x1001).Raw("OB").U16(0).U32(6).Raw(QByteArray(6, '\0')); }},
    {"ImplicitVRWritesOnly32BitLengths",
     [](CDicomHeader& h) { Fill(h, {Text(0x0010, 0x0010, "PN", "DOE^JOHN"), Element(0x0028, 0x0010, "US", Numbers<uint16_t>({0x0102}))}); },
     [](Stream& s) {
         s.Tag(0x0010, 0x0010).U32(8).Raw("DOE^JOHN");
         s.Tag(0x0028, 0x0010).U32(2).Raw(QByteArray("\x02\x01", 2));
     },
     false},
    {"ImplicitBigEndianSwapsTagsLengthsAndNumbers",
     [](CDicomHeader& h) { Fill(h, {Element(0x0028, 0x0010, "US", Numbers<uint16_t>({0x0102}))}); },
     [](Stream& s) { s.Raw(QByteArray("\x00\x28\x00\x10\x00\x00\x00\x02\x01\x02", 10)); },
     false, false},
    {"UndefinedSequenceWithUndefinedItem",
     [](CDicomHeader& h) {
         Fill(h, {Sequence(0x0008, 0x1140, {Item({Element(0x0028, 0x0010, "US", Numbers<uint16_t>({7}))})})});
     },
     [](Stream& s) {
         s.Tag(0x0008, 0x1140).Raw("SQ").U16(0).U32(0xFFFFFFFF).Item();
         s.Short(0x0028, 0x0010, 7).ItemEnd().SequenceEnd();
     }},
    {"DefinedSequenceAndItemLengthsAreRecomputed",
     [](CDicomHeader& h) {
         CDicomTag* item = Item({Text(0x0008, 0x1155, "UI", "1.2.3.4")});
         item->m_Data.m_nLongLength = 2;  // stale
         CDicomTag* sequence = Sequence(0x0008, 0x1140, {item});
         sequence->m_Data.m_nLongLength = 100;  // stale
         Fill(h, {sequence});
     },
     [](Stream& s) {
         s.Tag(0x0008, 0x1140).Raw("SQ").U16(0).U32(23).Item(15);
         s.Text(0x0008, 0x1155, "UI", "1.2.3.4");
     }},
    {"DefinedItemInsideUndefinedSequenceIsRecomputed",
     [](CDicomHeader& h) {
         CDicomTag* item = Item({Text(0x0010, 0x0020, "LO", "ID12")});
         item->m_Data.m_nLongLength = 40;  // stale: would swallow the delimiter
         Fill(h, {Sequence(0x0008, 0x1140, {item})});
     },
     [](Stream& s) {
         s.Tag(0x0008, 0x1140).Raw("SQ").U16(0).U32(0xFFFFFFFF).Item(12);
         s.Text(0x0010, 0x0020, "LO", "ID12").SequenceEnd();
     }},
    {"UnknownVRSequenceHoldsImplicitItems", FillUnknownVRSequence,
     [](Stream& s) {
         s.Tag(0x0009, 0x1002).Raw("UN").U16(0).U32(0xFFFFFFFF).Item();
         s.Tag(0x0010, 0x0020).U32(4).Raw("ID7 ").ItemEnd().SequenceEnd();
     }},
    {"UnknownVRSequenceInBigEndianIsWrittenAsASequence", FillUnknownVRSequence,
     [](Stream& s) {
         s.Tag(0x0009, 0x1002).Raw("SQ").U16(0).U32(0xFFFFFFFF).Item();
         s.Text(0x0010, 0x0020, "LO", "ID7 ").ItemEnd().SequenceEnd();
     },
     true, false},
    {"GuessedVRIsWrittenAsUnknown",
     [](CDicomHeader& h) {
         auto* element = new CDicomTag(0x0009, 0x1001);
         element->SetValue(12, reinterpret_cast<const uint8_t*>("private text"));
         Fill(h, {element});
     },
     [](Stream& s) { s.Tag(0x0009, 0x1001).Raw("UN").U16(0).U32(12).Raw("private text"); }},
    {"NativePixelDataIsPaddedToEvenLength",
     [](CDicomHeader& h) { Fill(h, {NativePixelData({QByteArray("123456789")})}); },
     [](Stream& s) { s.Tag(0x7FE0, 0x0010).Raw("OB").U16(0).U32(10).Raw("123456789").Raw(QByteArray(1, '\0')); }},
    {"NativeFramesFollowEachOther",
     [](CDicomHeader& h) { Fill(h, {NativePixelData({QByteArray("ab"), QByteArray("cd")})}); },
     [](Stream& s) { s.Tag(0x7FE0, 0x0010).Raw("OB").U16(0).U32(4).Raw("abcd"); }},
    {"BigEndianWordPixelDataIsSwappedAcrossFrames",
     [](CDicomHeader& h) {
         CDicomTag7FE0* pixelData = NativePixelData({QByteArray("abc"), QByteArray("def")});
         pixelData->SetVR(QStringLiteral("OW"));
         Fill(h, {pixelData});
     },
     [](Stream& s) { s.Tag(0x7FE0, 0x0010).Raw("OW").U16(0).U32(6).Raw("badcfe"); },
     true, false},
    {"EncapsulatedPixelDataWithEmptyOffsetTableAndTwoFragments",
     [](CDicomHeader& h) { Fill(h, {EncapsulatedPixelData({Fragment({}), Fragment("0123"), Fragment("45")})}); },
     [](Stream& s) {
         s.Tag(0x7FE0, 0x0010).Raw("OB").U16(0).U32(0xFFFFFFFF);
         s.Item(0).Item(4).Raw("0123").Item(2).Raw("45").SequenceEnd();
     }},
    {"MetaGroupOfABareDataSetComesFirstInExplicitLittleEndian",
     [](CDicomHeader& h) {
         Fill(h, {Text(0x0002, 0x0013, "SH", "NAME"), Text(0x0010, 0x0010, "PN", "DOE^JOHN")});
     },
     [](Stream& s) {
         s.SetEncoding(true, true).Text(0x0002, 0x0013, "SH", "NAME");
         s.SetEncoding(false, false).Tag(0x0010, 0x0010).U32(8).Raw("DOE^JOHN");
     },
     false, false},
};

INSTANTIATE_TEST_SUITE_P(Writer, WriterLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriterTest, PreambleMagicAndMetaGroupAlwaysExplicitLittleEndian)
{
    CDicomHeader header;
    header.m_bHasMeta = true;
    header.m_bGroupLength = false;
    std::memset(header.m_Preamble, 0x5A, sizeof header.m_Preamble);
    Fill(header, {Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.2"), Element(0x0028, 0x0010, "US", Numbers<uint16_t>({0x0102}))});
    const std::optional<QByteArray> bytes = SavedToMemory(header);
    ASSERT_TRUE(bytes);

    Stream expected;
    expected.Raw(QByteArray(128, 0x5A)).Raw("DICM").Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.2");
    expected.SetEncoding(true, false).Short(0x0028, 0x0010, 0x0102);
    EXPECT_EQ(bytes->toHex().toStdString(), expected.Bytes().toHex().toStdString());
    EXPECT_FALSE(header.m_bLittleEndian);  // the flags follow (0002,0010) at every write
}

TEST(WriterTest, GroupLengthsOtherThanTheMetaGroupOnlyWithTheFlag)
{
    for (const bool flag : {false, true}) {
        CDicomHeader header;
        header.m_bHasMeta = true;
        Fill(header, {Element(0x0002, 0x0000, "UL", Numbers<uint32_t>({0})), Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1"),
                      Element(0x0010, 0x0000, "UL", Numbers<uint32_t>({0})), Text(0x0010, 0x0010, "PN", "DOE^JOHN")});
        header.m_bGroupLength = flag;
        const std::optional<QByteArray> bytes = SavedToMemory(header);
        ASSERT_TRUE(bytes);
        Stream expected;
        expected.Preamble().Element(0x0002, 0x0000, "UL", Numbers<uint32_t>({27}));
        expected.Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
        if (flag)
            expected.Element(0x0010, 0x0000, "UL", Numbers<uint32_t>({16}));
        expected.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
        EXPECT_EQ(bytes->toHex().toStdString(), expected.Bytes().toHex().toStdString()) << "group-length flag " << flag;
    }
}

// Big endian swaps numbers by their unit, on a copy; everything else is written as stored.
TEST(WriterTest, BigEndianSwapsValuesByTheirUnit)
{
    struct Row {
        const char* vr;
        QByteArray stored;
        QByteArray written;
    };
    const Row rows[] = {
        {"US", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x02\x01\x04\x03", 4)},
        {"SS", QByteArray("\x01\x02", 2), QByteArray("\x02\x01", 2)},
        {"OW", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x02\x01\x04\x03", 4)},
        {"AT", QByteArray("\x28\x00\x10\x00", 4), QByteArray("\x00\x28\x00\x10", 4)},
        {"UL", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x04\x03\x02\x01", 4)},
        {"SL", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x04\x03\x02\x01", 4)},
        {"FL", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x04\x03\x02\x01", 4)},
        {"OF", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x04\x03\x02\x01", 4)},
        {"OL", QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x04\x03\x02\x01", 4)},
        {"FD", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {"OD", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {"OB", QByteArray("\x01\x02", 2), QByteArray("\x01\x02", 2)},
        {"UN", QByteArray("\x01\x02", 2), QByteArray("\x01\x02", 2)},
        {"LO", QByteArray("AB", 2), QByteArray("AB", 2)},
    };
    for (const Row& row : rows) {
        CDicomHeader header;
        BareForm(header, true, false);
        Fill(header, {Element(0x0009, 0x1010, row.vr, row.stored)});
        const std::optional<QByteArray> bytes = SavedToMemory(header);
        ASSERT_TRUE(bytes) << row.vr;
        EXPECT_EQ(bytes->right(row.written.size()).toHex(), row.written.toHex()) << row.vr;
        EXPECT_EQ(readertest::ValueOf(header.FindTag(0x0009, 0x1010)).toHex(), row.stored.toHex())
            << row.vr << ": the element keeps machine order";
    }
}

// A write that cannot be read back as written fails instead of writing a corrupt stream.
TEST(WriterTest, RefusesWhatTheEncodingCannotHold)
{
    struct Row {
        const char* name;
        bool explicitVR;
        std::function<CDicomTag*()> element;
    };
    const Row rows[] = {
        {"explicit VR value over 65,535 bytes with a 16-bit length", true,
         [] { return Element(0x0028, 0x3006, "US", QByteArray(70000, '\1')); }},
        {"encapsulated pixel data in implicit VR", false,
         [] { return EncapsulatedPixelData({Fragment({}), Fragment("0123")}); }},
        {"a recorded length without value bytes", true,
         [] {
             CDicomTag* element = Text(0x0010, 0x0010, "PN", "");
             element->m_Data.m_nShortLength = 8;
             return element;
         }},
        {"an undefined length outside the forms that allow one", true,
         [] {
             CDicomTag* element = Element(0x0009, 0x1001, "OB", {});
             element->m_Data.m_nLongLength = 0xFFFFFFFF;
             return element;
         }},
    };
    for (const Row& row : rows) {
        CDicomHeader header;
        BareForm(header, row.explicitVR, true);
        Fill(header, {Text(0x0008, 0x0060, "CS", "OT"), row.element()});
        EXPECT_FALSE(SavedToMemory(header)) << row.name;

        QTemporaryDir folder;
        std::FILE* file = std::fopen(QFile::encodeName(folder.filePath("out.dcm")).constData(), "wb");
        ASSERT_TRUE(file);
        EXPECT_FALSE(header.WriteFile(file)) << row.name;  // closes the file
    }
    // The same long value is fine in implicit VR, where every length has 32 bits.
    CDicomHeader header;
    BareForm(header, false, true);
    Fill(header, {Element(0x0028, 0x3006, "US", QByteArray(70000, '\1'))});
    EXPECT_TRUE(SavedToMemory(header));
}

TEST(WriterTest, ElementWriterWritesOneElementInTheCurrentForm)
{
    CDicomHeader header;
    BareForm(header, true, true);
    CDicomTag* sequence = Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1155, "UI", "1.2")})});
    Fill(header, {sequence});
    uint8_t* bytes = nullptr;
    CWriteBuffer sink(&bytes, 0);
    ASSERT_TRUE(header.WriteElement(sink, sequence));
    Stream expected;
    expected.Tag(0x0008, 0x1140).Raw("SQ").U16(0).U32(0xFFFFFFFF).Item().Text(0x0008, 0x1155, "UI", "1.2");
    expected.ItemEnd().SequenceEnd();
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), qsizetype(sink.GetUsed())).toHex(), expected.Bytes().toHex());
    EXPECT_EQ(header.GetEncodedElementSize(sequence), sink.GetUsed());
    std::free(bytes);
}

// Measuring and writing are questions: an element without a VR is written as the sequence
// its items make it, and keeps no VR in memory afterwards (a save's normaliser gives it one).
TEST(WriterTest, MeasuringAndWritingLeaveAnElementWithoutVRAsItWas)
{
    CDicomHeader header;
    BareForm(header, true, true);
    auto* sequence = new CDicomTag(0x0009, 0x1010);
    sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
    sequence->AppendChild(Item({Text(0x0009, 0x1011, "LO", "AB")}));
    Fill(header, {sequence});
    ASSERT_TRUE(sequence->GetTagVR().isEmpty());
    const uint32_t size = header.GetEncodedElementSize(sequence);
    uint8_t* bytes = nullptr;
    CWriteBuffer sink(&bytes, 0);
    ASSERT_TRUE(header.WriteElement(sink, sequence));
    Stream expected;
    expected.Tag(0x0009, 0x1010).Raw("SQ").U16(0).U32(0xFFFFFFFF).Item().Text(0x0009, 0x1011, "LO", "AB");
    expected.ItemEnd().SequenceEnd();
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), qsizetype(sink.GetUsed())).toHex(), expected.Bytes().toHex());
    EXPECT_EQ(size, sink.GetUsed());
    EXPECT_TRUE(sequence->GetTagVR().isEmpty()) << "no VR was stored by a question";
    std::free(bytes);
}

// A group length is the count of the bytes the writer writes for the group: frames whose bits
// make no whole number of bytes are written joined at their bits, and the length counts that.
TEST(WriterTest, GroupLengthsCountTheBytesWritten)
{
    Stream stream;
    stream.Preamble().Meta("1.2.840.10008.1.2.1").Patient();
    stream.Short(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2").Text(0x0028, 0x0008, "IS", "3");
    stream.Short(0x0028, 0x0010, 3).Short(0x0028, 0x0011, 3).Short(0x0028, 0x0100, 1).Short(0x0028, 0x0101, 1);
    stream.Short(0x0028, 0x0102, 0).Short(0x0028, 0x0103, 0);
    stream.Element(0x7FE0, 0x0010, "OB", QByteArray("\x12\x34\x56\x78", 4));  // 3 frames of 9 bits
    CDicomHeader header;
    ASSERT_TRUE(readertest::LoadBytes(header, stream.Bytes()));
    header.m_bGroupLength = true;
    const std::optional<QByteArray> saved = SavedToMemory(header);
    ASSERT_TRUE(saved);
    const qsizetype pixelData = saved->indexOf(QByteArray("\xE0\x7F\x10\x00", 4));
    ASSERT_GT(pixelData, 12);
    ASSERT_EQ(saved->mid(pixelData - 12, 4), QByteArray("\xE0\x7F\x00\x00", 4)) << "a group length first";
    uint32_t groupLength = 0;
    std::memcpy(&groupLength, saved->constData() + pixelData - 4, 4);
    EXPECT_EQ(groupLength, uint32_t(saved->size() - pixelData));
    EXPECT_EQ(saved->right(4).left(3), QByteArray("\x12\x34\x56", 3)) << "27 bits and the pad";
}

// --- Saving over an existing file.

class SaveOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_Path = m_Folder.filePath(QStringLiteral("image.dcm"));
        QFile file(m_Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_Original = QByteArray("the old file, which an on-demand load may still read");
        file.write(m_Original);
        file.close();
        m_Header.m_bHasMeta = true;
        m_Header.m_bGroupLength = false;
        Fill(m_Header, {Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1"), Text(0x0010, 0x0010, "PN", "DOE^JOHN"),
                        NativePixelData({QByteArray(256 * 1024, '\7')})});
    }

    QByteArray OnDisk() const
    {
        QFile file(m_Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the save in a child process, so that limits and identities stay there.
    static bool SavedInChild(const std::function<void()>& prepare, const std::function<bool()>& save)
    {
        const pid_t child = fork();
        if (child == 0) {
            prepare();
            _exit(save() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    mode_t ModeOnDisk() const
    {
        struct stat facts {};
        return stat(QFile::encodeName(m_Path).constData(), &facts) == 0 ? facts.st_mode & 07777 : mode_t(-1);
    }

    QStringList FolderEntries() const { return QDir(m_Folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_Folder;
    QString m_Path;
    QByteArray m_Original;
    CDicomHeader m_Header;
};

TEST_F(SaveOverTest, SuccessfulSaveReplacesTheFileAndLeavesItWritable)
{
    ASSERT_TRUE(m_Header.SaveFile(m_Path));
    EXPECT_EQ(uint64_t(OnDisk().size()), m_Header.GetEncodedFileSize());
    EXPECT_TRUE(QFile::permissions(m_Path) & QFileDevice::WriteOwner);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("image.dcm")});
}

TEST_F(SaveOverTest, FullDiskLeavesTheOldFileByteIdentical)
{
    const bool saved = SavedInChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        [this] { return m_Header.SaveFile(m_Path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(OnDisk(), m_Original);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("image.dcm")}) << "no temporary file is left behind";
}

TEST_F(SaveOverTest, ReadOnlyFolderLeavesTheOldFileByteIdentical)
{
    ASSERT_TRUE(QFile::setPermissions(m_Folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                           | QFileDevice::ExeOther));
    const bool saved = SavedInChild(
        [] {
            // The super-user writes anywhere: take an ordinary identity for the attempt.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
        },
        [this] { return m_Header.SaveFile(m_Path); });
    QFile::setPermissions(m_Folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(saved);
    EXPECT_EQ(OnDisk(), m_Original);
}

// A file without its owner's write permission is the user's protection: the save is refused
// and the file stays as it is, even for the super-user (who could write it) and although the
// folder would let the temporary file be renamed over it.
TEST_F(SaveOverTest, ReadOnlyTargetIsRefusedAndLeftAsItIs)
{
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0464), mode_t(0555)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(QFile::encodeName(m_Path).constData(), mode), 0);
        EXPECT_FALSE(m_Header.SaveFile(m_Path));
        EXPECT_EQ(OnDisk(), m_Original);
        EXPECT_EQ(ModeOnDisk(), mode);
        EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("image.dcm")});
    }
}

TEST_F(SaveOverTest, ReplacedFileKeepsItsModeAndOwner)
{
    const QByteArray path = QFile::encodeName(m_Path);
    // Another owner and group, where this process may give them.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(chown(path.constData(), 4321, 4322), 0);
    }
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0751), mode_t(0606)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(path.constData(), mode), 0);
        ASSERT_TRUE(m_Header.SaveFile(m_Path));
        EXPECT_NE(OnDisk(), m_Original);
        EXPECT_EQ(ModeOnDisk(), mode);
        struct stat facts {};
        ASSERT_EQ(stat(path.constData(), &facts), 0);
        if (asRoot) {
            EXPECT_EQ(facts.st_uid, 4321u);
            EXPECT_EQ(facts.st_gid, 4322u);
        }
    }
}

TEST_F(SaveOverTest, UnwritableDataSetLeavesTheOldFileByteIdentical)
{
    m_Header.AttachTag(Element(0x0028, 0x3006, "US", QByteArray(70000, '\1')));
    EXPECT_FALSE(m_Header.SaveFile(m_Path));
    EXPECT_EQ(OnDisk(), m_Original);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("image.dcm")});
}

} // namespace
