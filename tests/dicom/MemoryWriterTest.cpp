// The memory writer and the encoded sizes: sizes of each kind of element as the writer writes
// it, the whole-file size against the bytes written to memory and to a file, and the sink's
// growth rules.
#include "DataSetBuilder.h"
#include "ReaderTestStream.h"
#include "WriterTestData.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/WriteBuffer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

using testdata::Element;
using testdata::Fill;
using testdata::Item;
using testdata::Numbers;
using testdata::Sequence;
using testdata::Text;
using writertest::EncapsulatedPixelData;
using writertest::NativePixelData;

namespace {

// Starts from pixel data without fragments and appends one per size, in order. An offset table is
// not added here, so a caller that wants an empty first item passes 0 as the first size.
CDicomTag* FragmentsOf(std::initializer_list<int> sizes)
{
    CDicomTag* pixelData = EncapsulatedPixelData({});
    for (int size : sizes)
        pixelData->AppendChild(writertest::Fragment(QByteArray(size, 'f')));
    return pixelData;
}

// One item around one US element, both left at undefined length, so each is closed by an 8-byte
// delimiter. The US element takes 10 bytes in either VR form: explicit 4 + 2 + 2 + 2, implicit 4 +
// 4 + 2.
CDicomTag* UndefinedItemSequence()
{
    return Sequence(0x0008, 0x1140, {Item({Element(0x0028, 0x0010, "US", Numbers<uint16_t>({1}))})});
}

// The element is held as a factory, so the tree is built when the test runs and not while the
// static table is set up.
struct SizeCase {
    const char* name;
    bool explicitVR;
    std::function<CDicomTag*()> element;
    uint32_t size;
};

class EncodedElementSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Holds three answers to one number: both size queries, then the bytes the writer really puts out.
// A change to the writer's header form or padding has to be matched in the size code, or the two
// sides drift apart here.
TEST_P(EncodedElementSizeTest, IsTheBytesTheElementWriterWrites)
{
    const SizeCase& row = GetParam();
    CDicomHeader header;
    header.m_bExplicitVR = row.explicitVR;
    CDicomTag* element = row.element();
    Fill(header, {element});
    EXPECT_EQ(header.GetEncodedElementSize(element), row.size);
    EXPECT_EQ(header.GetEncodedTagLength(element), row.size);

    uint8_t* bytes = nullptr;
    // Starts with a null block and no capacity, so the first write has to allocate. The sink gets
    // the address of the pointer, which is how the block reaches this test to be freed.
    CWriteBuffer sink(&bytes, 0);
    ASSERT_TRUE(header.WriteElement(sink, element));
    EXPECT_EQ(sink.GetUsed(), row.size);
    std::free(bytes);
}

// Sizes are written as sums of their parts. Explicit VR has an 8-byte header for short forms such
// as PN and 12 bytes for long forms such as OB, OF and SQ; implicit VR has 8 for each. So six
// bytes of OB take 18 or 14. Nine bytes of native pixel data get a pad byte, while the 51-byte
// fragment is counted without one.
const SizeCase kSizeCases[] = {
    {"ShortTextExplicit", true, [] { return Text(0x0010, 0x0010, "PN", "DOE^JO"); }, 14},
    {"ShortTextImplicit", false, [] { return Text(0x0010, 0x0010, "PN", "DOE^JO"); }, 14},
    {"LongFormExplicit", true, [] { return Element(0x0009, 0x1001, "OB", "abcdef"); }, 18},
    {"LongFormImplicit", false, [] { return Element(0x0009, 0x1001, "OB", "abcdef"); }, 14},
    {"LaterLongFormVR", true, [] { return Element(0x0009, 0x1001, "OF", "abcd"); }, 16},
    {"UndefinedSequenceAndItemExplicit", true, UndefinedItemSequence, 12 + (8 + 10 + 8) + 8},
    {"UndefinedSequenceAndItemImplicit", false, UndefinedItemSequence, 8 + (8 + 10 + 8) + 8},
    {"NativePixelDataPadded", true, [] { return NativePixelData({QByteArray(9, 'p')}); }, 9 + 1 + 12},
    {"NativePixelDataImplicit", false, [] { return NativePixelData({QByteArray(9, 'p')}); }, 9 + 1 + 8},
    {"EncapsulatedPixelData", true, [] { return FragmentsOf({0, 100, 51}); },
     12 + 8 + (8 + 100) + (8 + 51) + 8},
    {"EncapsulatedWithoutFragments", true, [] { return FragmentsOf({}); }, 20},
    {"UnknownVRSequenceCountsItsItemsImplicit", true,
     [] {
         // The UN header keeps the 12-byte explicit form, while the items below it are counted as
         // implicit VR. The US element takes 10 bytes either way, so the total is 46, as in the
         // explicit SQ row.
         CDicomTag* sequence = UndefinedItemSequence();
         sequence->SetVR(QStringLiteral("UN"));
         return sequence;
     },
     12 + (8 + 10 + 8) + 8},
};

// The name generator has to return a std::string, and googletest wants names that are unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodedElementSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodedSizeTest, ItemLengthsAreStoredForDefinedItemsOnly)
{
    // The VR flag keeps its default here, and the 12-byte sequence header expected below relies on
    // that default being explicit.
    CDicomHeader header;
    CDicomTag* defined = Item({Text(0x0008, 0x1155, "UI", "1.2.3.4.5.6")});
    // A length other than 0xFFFFFFFF makes the item a defined one; 3 is deliberately not its real
    // length.
    defined->m_Data.m_nLongLength = 3;
    CDicomTag* undefined = Item({Text(0x0008, 0x1155, "UI", "1.2")});
    CDicomTag* sequence = Sequence(0x0008, 0x1140, {defined, undefined});
    Fill(header, {sequence});

    // Measuring also writes to the tree: the stale 3 becomes 19 (8 + 11), which the next check
    // reads, so the order of the two matters. The undefined item keeps its 0xFFFFFFFF marker and
    // pays 8 bytes for a delimiter instead, so both items come to 27.
    EXPECT_EQ(header.GetEncodedItemLength(defined), 8u + 19u);
    EXPECT_EQ(defined->m_Data.m_nLongLength, 19u);
    EXPECT_EQ(header.GetEncodedItemLength(undefined), 8u + 11u + 8u);
    EXPECT_EQ(undefined->m_Data.m_nLongLength, 0xFFFFFFFFu);
    EXPECT_EQ(header.GetEncodedItemsLength(sequence), 27u + 27u);
    EXPECT_EQ(header.GetEncodedSequenceSize(sequence), 12u + 27u + 27u + 8u);
    // Given a sequence and not an item, the item query answers with the size of the whole element,
    // 12 + 54 + 8 = 74.
    EXPECT_EQ(header.GetEncodedItemLength(sequence), header.GetEncodedTagLength(sequence));
    EXPECT_EQ(header.GetEncodedTagLength(nullptr), 0u);
    EXPECT_EQ(header.GetEncodedItemLength(nullptr), 0u);
}

TEST(EncodedSizeTest, ElementsBelowAnUnknownVRSequenceAreMeasuredImplicit)
{
    CDicomHeader header;
    CDicomTag* sequence = UndefinedItemSequence();
    sequence->SetVR(QStringLiteral("UN"));
    Fill(header, {sequence});
    // The first level down is the item, the second the US element.
    CDicomTag* inner = sequence->m_Children[0]->m_Children[0];
    EXPECT_EQ(header.GetEncodedElementSize(inner), 10u);
    EXPECT_EQ(header.GetEncodedItemLength(sequence->m_Children[0]), 8u + 10u + 8u);
}

TEST(EncodedSizeTest, NativePixelDataTakesItsWrittenLength)
{
    CDicomHeader header;
    CDicomTag7FE0* pixelData = NativePixelData({QByteArray(9, 'p')});
    // A stale length that must not enter the size. The 9 value bytes are padded to 10, giving 12 +
    // 10 = 22, and the padded length replaces 1234 in the tag.
    pixelData->m_Data.m_nLongLength = 1234;
    Fill(header, {pixelData});
    EXPECT_EQ(header.GetEncodedTagLength(pixelData), 22u);
    EXPECT_EQ(pixelData->m_Data.m_nLongLength, 10u);
}

TEST(EncodedSizeTest, MetaGroupAndPreamble)
{
    CDicomHeader header;
    header.m_bHasMeta = true;
    // Without group lengths no (0002,0000) is counted, which leaves the two elements filled in
    // below.
    header.m_bGroupLength = false;
    Fill(header, {Element(0x0002, 0x0001, "OB", QByteArray("\x00\x01", 2)), Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2"),
                  Text(0x0010, 0x0010, "PN", "DOE^JO")});
    // The meta group is measured as explicit VR although its syntax UID names implicit VR: OB
    // takes 12 + 2, the 17-character UID 8 + 17. The file adds 132 bytes for the preamble and its
    // "DICM" mark.
    EXPECT_EQ(header.GetEncodedMetaGroupSize(), 14u + 25u);
    EXPECT_EQ(header.GetEncodedFileSize(), 132u + 14u + 25u + 14u);
}

// --- The whole stream in every form: the computed size, the bytes in memory and in a file.

// Tags, lengths, children and value bytes, and the VRs when the stream carried them.
bool SameTree(const CDicomTag* a, const CDicomTag* b, bool compareVR)
{
    // The null test comes first because the other tests dereference both tags. Equal child counts
    // are settled here too, so the loop below can index both lists with one counter.
    if (!a || !b || a->m_nGroup != b->m_nGroup || a->m_nElement != b->m_nElement || a->GetLength() != b->GetLength()
        || a->m_Children.size() != b->m_Children.size() || readertest::ValueOf(a) != readertest::ValueOf(b))
        return false;
    if (compareVR && a->GetTagVR() != b->GetTagVR())
        return false;
    for (size_t i = 0; i < a->m_Children.size(); ++i)
        if (!SameTree(a->m_Children[i], b->m_Children[i], compareVR))
            return false;
    return true;
}

struct Form {
    const char* name;
    bool hasMeta;
    const char* syntax;  // null: no (0002,0010), the flags below decide
    bool explicitVR;
    bool littleEndian;
};

class WholeStreamTest : public ::testing::TestWithParam<Form> {
protected:
    // Every kind of element the writer knows, with stale lengths; values of even length as
    // the reader stores them.
    static void Build(CDicomHeader& header, const Form& form)
    {
        header.m_bHasMeta = form.hasMeta;
        header.m_bExplicitVR = form.explicitVR;
        header.m_bLittleEndian = form.littleEndian;
        header.m_bGroupLength = true;
        if (form.syntax)
            Fill(header, {Element(0x0002, 0x0010, "UI", readertest::Stream::Uid(form.syntax))});
        CDicomTag* definedItem = Item({Element(0x0008, 0x1150, "UI", readertest::Stream::Uid("1.2.840.10008.5.1.4.1.1.2")),
                                       Text(0x0008, 0x1155, "UI", "1.2.34")});
        definedItem->m_Data.m_nLongLength = 5;
        CDicomTag* definedSequence = Sequence(0x0008, 0x1140, {definedItem});
        // Neither 5 nor 77 is right: with the 25-character UID padded to 26, the item holds 8 + 26
        // + 8 + 6 = 48 bytes and the sequence 56.
        definedSequence->m_Data.m_nLongLength = 77;
        CDicomTag* nested = Sequence(0x0040, 0x0275, {Item({Text(0x0040, 0x0007, "LO", "STEP"),
                                                             Sequence(0x0040, 0x0008, {Item({Text(0x0008, 0x0100, "SH", "C1")})})})});
        // The (0028,xxxx) values describe 3 x 3 pixels of 8 bits, so the nine pixel bytes make
        // exactly one frame, which the test asks for after reading back.
        Fill(header, {Element(0x0008, 0x0000, "UL", Numbers<uint32_t>({0})), Text(0x0008, 0x0060, "CS", "CT"), definedSequence,
                      Text(0x0009, 0x0010, "LO", "PRIVATE "), Element(0x0009, 0x1001, "OB", "even"),
                      Text(0x0010, 0x0010, "PN", "DOE^JOHN"), Element(0x0018, 0x0050, "DS", "2.5 "),
                      Element(0x0020, 0x0013, "IS", "7 "), Element(0x0028, 0x0010, "US", Numbers<uint16_t>({3})),
                      Element(0x0028, 0x0011, "US", Numbers<uint16_t>({3})), Element(0x0028, 0x0100, "US", Numbers<uint16_t>({8})),
                      Element(0x0018, 0x602C, "FD", Numbers<double>({0.25})), nested,
                      NativePixelData({QByteArray("123456789")})});
    }
};

TEST_P(WholeStreamTest, SizeMemoryAndFileAgree)
{
    CDicomHeader header;
    Build(header, GetParam());
    // Taken before anything is written, so the size comes from the tree and not from a finished
    // save.
    const uint64_t size = header.GetEncodedFileSize();

    const std::optional<QByteArray> saved = writertest::SavedToMemory(header);
    ASSERT_TRUE(saved);
    const QByteArray& inMemory = *saved;
    EXPECT_EQ(uint64_t(inMemory.size()), size);

    // A block too small for the stream grows by exactly what is missing.
    uint8_t* grown = static_cast<uint8_t*>(std::malloc(16));
    uint64_t used = 0;
    ASSERT_TRUE(header.WriteToMemory(&grown, 16, &used));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(grown), qsizetype(used)), inMemory);
    std::free(grown);

    // Declared before the QFile, so the file is closed before the folder is removed.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.dcm"));
    ASSERT_TRUE(header.SaveFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), inMemory);

    // The stream reads back into the same tree (implicit VR carries no VRs: private elements
    // come back with guessed ones).
    CDicomHeader reread;
    ASSERT_TRUE(reread.LoadFile(path, true));
    ASSERT_EQ(reread.GetTagCount(), header.GetTagCount());
    // The source tree is compared after it was measured and saved, when its stale lengths have
    // been replaced by the written ones.
    for (uint32_t i = 0; i < header.GetTagCount(); ++i)
        EXPECT_TRUE(SameTree(header.GetTagAt(i), reread.GetTagAt(i), GetParam().explicitVR))
            << "element " << i << std::hex << " " << header.GetTagAt(i)->m_nGroup << "," << header.GetTagAt(i)->m_nElement;
    const auto* frames = dynamic_cast<const CDicomTag7FE0*>(reread.FindTag(0x7FE0, 0x0010));
    ASSERT_TRUE(frames && frames->GetFrameCount() == 1);
    // Nine bytes are compared, as the tenth in the stream is padding.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frames->GetFrameData(0)), 9), QByteArray("123456789"));
}

// Rows with a syntax keep the flags in step with its UID. The bare rows have no meta group, so the
// reader must work out the encoding from the elements themselves.
const Form kForms[] = {
    {"ExplicitLittleEndian", true, "1.2.840.10008.1.2.1", true, true},
    {"ImplicitLittleEndian", true, "1.2.840.10008.1.2", false, true},
    {"ExplicitBigEndian", true, "1.2.840.10008.1.2.2", true, false},
    {"DeflatedExplicitLittleEndian", true, "1.2.840.10008.1.2.1.99", true, true},
    {"BareImplicit", false, nullptr, false, true},
    {"BareExplicit", false, nullptr, true, true},
};

INSTANTIATE_TEST_SUITE_P(Forms, WholeStreamTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveToMemoryTest, DataSetWithoutMetaBeginsWithItsFirstElement)
{
    CDicomHeader header;
    header.m_bHasMeta = false;
    header.m_bGroupLength = false;
    Fill(header, {Text(0x0008, 0x0060, "CS", "OT"), Text(0x0010, 0x0010, "PN", "DOE^JOHN")});
    readertest::Stream expected;
    expected.Text(0x0008, 0x0060, "CS", "OT").Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    // SavedToMemory returns an optional, and an empty one is unequal to any byte array, so a
    // failed save fails here as well.
    EXPECT_EQ(writertest::SavedToMemory(header), expected.Bytes());
}

TEST(SaveToMemoryTest, FailureHandsOutNoBlock)
{
    CDicomHeader header;
    // A US element has a 16-bit length field in explicit VR, at most 65535, so 70000 bytes cannot
    // be written and the save has to fail.
    Fill(header, {Element(0x0028, 0x3006, "US", QByteArray(70000, '\1'))});
    // Non-null on purpose, so that the reset to null can be seen. It is the header's own address
    // and must not be written through or freed.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&header);
    uint64_t size = 99;
    EXPECT_FALSE(header.SaveToMemory(bytes, size));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);
}

// --- The sink.

TEST(WriteBufferTest, AppendsInPlaceAndGrowsByExactlyWhatIsMissing)
{
    auto* block = static_cast<uint8_t*>(std::malloc(4));
    CWriteBuffer buffer(&block, 4);
    EXPECT_EQ(buffer.WriteToBuffer("abc", 3), 3u);
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    // 3 used + 5 new = 8, so the block of 4 grows to 8 and not further. Growth may move it, and
    // the sink then updates the caller's pointer, through which the bytes are read below.
    EXPECT_EQ(buffer.WriteToBuffer("defgh", 5), 5u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_EQ(buffer.GetUsed(), 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block), 8), QByteArray("abcdefgh"));
    // The block stays the caller's to free; the sink only resizes it.
    std::free(block);
}

TEST(WriteBufferTest, CountsThatCannotFitAppendNothing)
{
    auto* block = static_cast<uint8_t*>(std::malloc(8));
    CWriteBuffer buffer(&block, 8);
    // With 4 bytes used, the next count gives 4 + (SIZE_MAX - 1), which wraps to 2 and would seem
    // to fit the 8-byte block.
    ASSERT_EQ(buffer.WriteToBuffer("abcd", 4), 4u);
    // used + count would wrap to a small number: no reallocation to that, no copy.
    EXPECT_EQ(buffer.WriteToBuffer("x", SIZE_MAX - 1), 0u);
    EXPECT_EQ(buffer.GetUsed(), 4u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block), 4), QByteArray("abcd"));
    std::free(block);

    // Here there is no pointer to store a block in, unlike a null block behind a valid pointer,
    // which the sink allocates on demand.
    CWriteBuffer noSink(nullptr, 0);
    EXPECT_EQ(noSink.WriteToBuffer("abcd", 4), 0u);
    EXPECT_FALSE(noSink.Write("abcd", 4));
}

TEST(WriteBufferTest, MemoryWriteWithoutASinkFails)
{
    CDicomHeader header;
    Fill(header, {Text(0x0010, 0x0010, "PN", "DOE^JOHN")});
    EXPECT_FALSE(header.WriteToMemory(nullptr, 0));
}

} // namespace
