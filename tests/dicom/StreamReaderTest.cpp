// The stream reader: detection, retries, element forms, sequences, pixel data and byte order.
#include "ReaderTestStream.h"
#include "WriterTestData.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using readertest::Load;
using readertest::LoadBytes;
using readertest::Stream;
using readertest::ValueOf;

namespace {

// Transfer syntax UIDs as bare text. The tests compare a syntax read back with Stream::Uid of
// these, not with the constants themselves, so both sides have the form in which the element is
// stored.
const char* const kExplicitLE = "1.2.840.10008.1.2.1";
const char* const kImplicitLE = "1.2.840.10008.1.2";
const char* const kExplicitBE = "1.2.840.10008.1.2.2";
const char* const kJpegBaseline = "1.2.840.10008.1.2.4.50";

// A Part 10 file: preamble, meta group for the syntax, then the data set in that encoding.
Stream Part10(const char* syntax, bool explicitVR = true, bool littleEndian = true)
{
    // The two flags set the encoding of the data set and are independent of the syntax named in
    // the meta group. Tests use this to build files that contradict themselves, such as
    // kExplicitLE over implicit elements. An empty syntax gives a meta group in which the reader
    // finds no (0002,0010).
    Stream stream(explicitVR, littleEndian);
    stream.Preamble().Meta(syntax);
    return stream;
}

// Rows, columns, bits allocated and samples per pixel of a small image.
Stream& Image(Stream& stream, uint16_t rows, uint16_t columns, uint16_t bits, uint16_t samples = 1)
{
    // The stream is returned so that calls can be chained. Several tests add (0028,0004) and
    // (0028,0008) after this, so those elements follow (0028,0100) out of ascending order, and the
    // reader has to cope with that.
    stream.Short(0x0028, 0x0002, samples);
    stream.Short(0x0028, 0x0010, rows);
    stream.Short(0x0028, 0x0011, columns);
    return stream.Short(0x0028, 0x0100, bits);
}

// An absent element and an empty one both give an empty string. A test that needs to know the
// element is absent asks FindTag directly.
QString SyntaxOf(const CDicomHeader& header)
{
    const CDicomTag* syntax = header.FindTag(0x0002, 0x0010);
    return syntax ? QString::fromLatin1(ValueOf(syntax)) : QString();
}

// Null if the element is absent or if the reader built it as a plain CDicomTag, so a non-null
// result also proves that pixel data got its own class.
CDicomTag7FE0* PixelData(const CDicomHeader& header)
{
    return dynamic_cast<CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010));
}

// Copies the frame's bytes, so the result outlives the header and its next load. A missing element
// or frame gives an empty array, which then fails the comparison instead of crashing the test.
QByteArray Frame(const CDicomHeader& header, uint32_t index)
{
    const CDicomTag7FE0* pixelData = PixelData(header);
    if (!pixelData || !pixelData->GetFrameData(index))
        return {};
    return QByteArray(reinterpret_cast<const char*>(pixelData->GetFrameData(index)),
                      pixelData->GetFrameSize(index));
}

// The sign of windowBits picks the wrapping, as zlib defines it: negative gives a raw deflate
// stream, positive puts the zlib header and checksum around it.
QByteArray Deflate(const QByteArray& bytes, int windowBits)
{
    // Zeroing the struct leaves the allocator pointers null, which tells zlib to use its own. They
    // must be set before deflateInit2.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after the init because the bound depends on the chosen parameters.
    // With that much room a single deflate call with Z_FINISH can complete the stream, so no loop
    // is needed.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper bound down to the bytes really produced.
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Detection and the retry with the other VR form

struct RetryCase {
    const char* name;
    // A function, not ready bytes, so that each case can build its stream in several steps inside
    // the table.
    std::function<QByteArray()> bytes;
    bool loads;
    // Not looked at when loads is false, and neither is syntaxAfter.
    bool explicitAfter;
    const char* syntaxAfter;  // null: no (0002,0010)
};

// Each case fixes which VR form is tried first and what the header says afterwards. Where the
// second form had to be used, the header names the syntax that worked, even for a bare data set
// that held no (0002,0010). Where the first attempt succeeded without such an element, none is
// added.
TEST(StreamReaderTest, RetryMatrix)
{
    const RetryCase cases[] = {
        {"bare implicit, first bytes 4-5 a length", [] {
             // In implicit form bytes 4-5 belong to the length: ten characters give 0A 00, which
             // are no letters and so cannot pass for a VR.
             Stream s(false);
             s.Text(0x0008, 0x0005, "CS", "ISO_IR 100").Patient();
             return s.Bytes();
         }, true, false, nullptr},
        {"bare implicit whose length bytes spell a VR", [] {
             // Length 0x4541 has the bytes "AE": the explicit attempt runs into 51 zero tags.
             Stream s(false);
             // The length field is 41 45 00 00. Read as explicit, that is VR "AE" with a 16-bit
             // length of 0, so the next element starts inside the zeros. The 51st zero tag is the
             // 52nd element, the position at which GroupZeroAfterFiftyElements shows that group
             // 0000 is no longer accepted.
             s.Element(0x0008, 0x0008, "CS", QByteArray(0x4541, '\0')).Patient();
             return s.Bytes();
         }, true, false, kImplicitLE},
        {"bare explicit", [] {
             Stream s(true);
             // The comment element makes this data set longer than the short case below. Explicit
             // is then the first form tried, so no syntax is added.
             s.Patient().Comment();
             return s.Bytes();
         }, true, true, nullptr},
        {"meta says explicit, data set implicit", [] {
             Stream s = Part10(kExplicitLE, false);
             s.Patient();
             return s.Bytes();
         }, true, false, kImplicitLE},
        {"meta says implicit, data set explicit", [] {
             Stream s = Part10(kImplicitLE, true);
             s.Patient();
             return s.Bytes();
         }, true, true, kExplicitLE},
        {"meta without transfer syntax, data set implicit", [] {
             Stream s = Part10("", false);
             s.Patient();
             return s.Bytes();
         }, true, false, nullptr},
        {"short bare explicit: implicit first, then explicit", [] {
             Stream s(true);
             // The same start as the longer explicit case, but without the comment element. The
             // size alone changes the order of the attempts, and the added kExplicitLE shows that
             // explicit came second.
             s.Patient();
             return s.Bytes();
         }, true, true, kExplicitLE},
        {"neither form parses", [] {
             Stream s(true);
             // The last element ends before its value is complete, so the explicit attempt cannot
             // finish either. The literal is split because the hex escape would otherwise swallow
             // the digits of 2024.
             s.Patient().Comment().Tag(0x0010, 0x0030).Raw("DA\x08\x00" "2024");
             return s.Bytes();
         }, false, true, nullptr},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDicomHeader header;
        // An ASSERT leaves the whole test, so a case with the wrong outcome also stops the cases
        // after it. SCOPED_TRACE names the one that did.
        ASSERT_EQ(LoadBytes(header, c.bytes()), c.loads);
        if (!c.loads) {
            // A failed load must not leave the elements of its last attempt behind.
            EXPECT_TRUE(header.m_Tags.empty());
            continue;
        }
        EXPECT_EQ(header.m_bExplicitVR, c.explicitAfter);
        EXPECT_TRUE(header.m_bLittleEndian);
        if (c.syntaxAfter)
            EXPECT_EQ(SyntaxOf(header), QString::fromLatin1(Stream::Uid(c.syntaxAfter)));
        else
            EXPECT_EQ(header.FindTag(0x0002, 0x0010), nullptr);
        // The patient's name proves that the parse got past the first elements in the right form
        // and did not just accept the start.
        EXPECT_NE(header.FindTag(0x0010, 0x0010), nullptr);
    }
}

TEST(StreamReaderTest, PreambleNeedsAtLeast132Bytes)
{
    // 131 bytes of implicit elements: too short for a preamble, read from byte 0.
    Stream bare(false);
    // An implicit element has an 8-byte header, so the study ID takes 8 + 15 = 23 bytes and the
    // patient elements the other 108. One byte more would reach 132, which is the 128-byte
    // preamble plus "DICM".
    bare.Patient().Text(0x0020, 0x0010, "SH", "ABCDEFGHIJKLMNO");
    ASSERT_EQ(bare.Size(), 131);
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, bare.Bytes()));
    EXPECT_FALSE(header.m_bHasMeta);
    EXPECT_EQ(header.m_Tags.size(), 7u);

    // "DICM" at 128 and nothing after it: no bytes to guess the byte order from.
    Stream empty;
    empty.Preamble();
    EXPECT_FALSE(LoadBytes(header, empty.Bytes()));
}

TEST(StreamReaderTest, PreambleAndMagicAreKept)
{
    Stream s;
    // The preamble is filled with a letter, not zeros, so that a reader which leaves the field
    // cleared is caught.
    s.Raw(QByteArray(128, 'P')).Raw("DICM").Meta(kExplicitLE).Patient();
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    EXPECT_TRUE(header.m_bHasMeta);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(header.m_Preamble), 128), QByteArray(128, 'P'));
    // A string comparison, so m_Magic must hold a terminating zero after the four letters.
    EXPECT_STREQ(header.m_Magic, "DICM");
}

TEST(StreamReaderTest, PapyrusFilesAreRefused)
{
    Stream s;
    // "PAPYRUS 3.0" has 11 characters and 117 blanks follow, so "DICM" still lands at byte 128.
    // What comes after it is a normal explicit file, which leaves the preamble text as the reason
    // for the refusal.
    s.Raw("PAPYRUS 3.0").Raw(QByteArray(117, ' ')).Raw("DICM").Meta(kExplicitLE).Patient();
    CDicomHeader header;
    EXPECT_FALSE(LoadBytes(header, s.Bytes()));
}

TEST(StreamReaderTest, FirstTagBeyondBothGuessesGoesOnBigEndianOnlyForHeaders)
{
    // A bare big endian data set. Its first group 0x0008 is stored as 00 08, which little endian
    // reads as 0x0800.
    Stream s(true, false);
    s.Text(0x0008, 0x0050, "SH", "ACC123").Patient().Comment();
    CDicomHeader header;
    // The same bytes are refused as a whole file and accepted as a header, so the outcome depends
    // on the kind of load and not on the data.
    EXPECT_FALSE(LoadBytes(header, s.Bytes(), Load::FileWhole));
    ASSERT_TRUE(LoadBytes(header, s.Bytes(), Load::Header));
    EXPECT_FALSE(header.m_bLittleEndian);
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("DOE^JOHN"));
}

// ---------------------------------------------------------------------------------------------
// Element forms

TEST(StreamReaderTest, ObLengthForms)
{
    Stream s = Part10(kExplicitLE);
    s.Patient();
    s.Tag(0x0009, 0x0010).Raw("OB").U16(0).U32(4).Raw("abcd");
    // OB normally has two reserved zero bytes and then a 32-bit length. Here a 16-bit length of 6
    // stands where the zeros belong, and the reader must take it as the length.
    s.Tag(0x0009, 0x0011).Raw("OB").U16(6).Raw("uvwxyz");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    const CDicomTag* longForm = header.FindTag(0x0009, 0x0010);
    const CDicomTag* shortForm = header.FindTag(0x0009, 0x0011);
    ASSERT_TRUE(longForm && shortForm);
    EXPECT_EQ(ValueOf(longForm), QByteArray("abcd"));
    EXPECT_EQ(longForm->m_Data.m_nLongLength, 4u);
    EXPECT_EQ(ValueOf(shortForm), QByteArray("uvwxyz"));
    // Both forms end up alike in memory: the length moves to m_nLongLength and the short field is
    // 0, whichever form the stream used.
    EXPECT_EQ(shortForm->m_Data.m_nShortLength, 0u);
    EXPECT_EQ(shortForm->m_Data.m_nLongLength, 6u);
}

// VRs added to the standard after the classic long-length list use the same 32-bit form.
TEST(StreamReaderTest, LaterLongLengthVRsReadTheir32BitLength)
{
    for (const char* vr : {"OF", "OD", "OL", "UC", "UR", "UV", "OV", "SV"}) {
        SCOPED_TRACE(vr);
        Stream s = Part10(kExplicitLE);
        s.Patient();
        s.Tag(0x0009, 0x1010).Raw(QByteArray(vr, 2)).U16(0).U32(8).Raw("12345678");
        // This neighbour shows that the full header was consumed. A reader that took a 16-bit
        // length would get 0 from the reserved bytes and then read the real length, 08 00 00 00,
        // as tag (0008,0000).
        s.Text(0x0009, 0x1011, "LO", "NEXT");
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, s.Bytes()));
        const CDicomTag* element = header.FindTag(0x0009, 0x1010);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetTagVR(), QString::fromLatin1(vr));
        EXPECT_EQ(ValueOf(element), QByteArray("12345678"));
        EXPECT_EQ(element->m_Data.m_nShortLength, 0u);
        EXPECT_EQ(element->m_Data.m_nLongLength, 8u);
        EXPECT_EQ(ValueOf(header.FindTag(0x0009, 0x1011)), QByteArray("NEXT"));
    }
}

TEST(StreamReaderTest, OddLengthsAdvanceByTheLengthRead)
{
    Stream s = Part10(kExplicitLE);
    // Text writes the value unpadded, so 7, 1 and 3 bytes really stand in the stream. The stored
    // values are padded to 8, 2 and 4. Advancing by the stored length would eat the first byte of
    // the next tag.
    s.Patient().Text(0x0010, 0x0030, "DA", "2024010").Text(0x0010, 0x0040, "CS", "F");
    s.Text(0x0010, 0x1010, "AS", "045");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    EXPECT_EQ(header.FindTag(0x0010, 0x0030)->GetLength(), 8u);
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0040)), QByteArray("F "));
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x1010)), QByteArray("045 "));
}

TEST(StreamReaderTest, ElementsAfterHighGroupBecomeTrailingBytes)
{
    Stream s = Part10(kExplicitLE);
    // Group FFFC ends the element list. The ten digits after it would make no sensible tag and are
    // kept as they are.
    s.Patient().Element(0xFFFC, 0xFFFC, "OB", QByteArray(4, '\0')).Raw("0123456789");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    ASSERT_NE(header.FindTag(0xFFFC, 0xFFFC), nullptr);
    ASSERT_EQ(header.m_nTrailingLength, 10u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(header.m_pTrailingBytes), 10),
              QByteArray("0123456789"));
}

TEST(StreamReaderTest, ValueOffsetsPointIntoTheFile)
{
    Stream s = Part10(kExplicitLE);
    // The size of preamble and meta group, which is where the first patient element begins.
    // Offsets count from the start of the file, not from the data set.
    const qsizetype before = s.Size();
    s.Patient();
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    // (0008,0016): tag 4, VR 2, length 2, then the value.
    EXPECT_EQ(header.FindTag(0x0008, 0x0016)->m_nValueOffset, uint32_t(before + 8));
}

TEST(StreamReaderTest, GroupLengthFlagFollowsTheStream)
{
    Stream with = Part10(kExplicitLE);
    // The explicit size of 4 matters: built from the literal alone, the array would end at the
    // first zero byte and be empty. The group length itself is 0, since the flag depends on the
    // element being there.
    with.Element(0x0008, 0x0000, "UL", QByteArray("\x00\x00\x00\x00", 4)).Patient();
    Stream without = Part10(kExplicitLE);
    without.Patient();
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, with.Bytes()));
    EXPECT_TRUE(header.m_bGroupLength);
    // The same header is loaded again, so this also checks that a load resets the flag left by the
    // previous file.
    ASSERT_TRUE(LoadBytes(header, without.Bytes()));
    EXPECT_FALSE(header.m_bGroupLength);
}

TEST(StreamReaderTest, GroupZeroAfterFiftyElements)
{
    // Both sides of the limit: with 50 elements before it, a group 0000 element still loads; with
    // 51 the load fails.
    for (const int count : {50, 51}) {
        SCOPED_TRACE(count);
        Stream s(true);
        // A first element with an ordinary group and a readable VR. It is the first of the count,
        // which is why the loop starts at 1: for 50 it adds 49 more.
        s.Text(0x0008, 0x0008, "CS", "AB");
        for (int i = 1; i < count; ++i)
            s.Text(0x0009, static_cast<uint16_t>(0x1000 + i), "LO", "AB");
        s.Element(0x0000, 0x0000, "UL", QByteArray(4, '\0'));
        CDicomHeader header;
        EXPECT_EQ(LoadBytes(header, s.Bytes()), count == 50);
    }
}

TEST(StreamReaderTest, Group8000FailsTheParse)
{
    Stream s = Part10(kExplicitLE);
    // The element is well formed apart from its group number, so the group is what makes the load
    // fail.
    s.Patient().Text(0x8000, 0x0010, "LO", "AB");
    CDicomHeader header;
    EXPECT_FALSE(LoadBytes(header, s.Bytes()));
}

TEST(StreamReaderTest, TransferSyntaxInBareDataSetAppliesFromTheNextElement)
{
    // Explicit elements up to (0002,0010) naming implicit VR; the rest is implicit.
    Stream s(true);
    s.Element(0x0002, 0x0010, "UI", Stream::Uid(kImplicitLE));
    // Switches the stream after the syntax element, so the reader must change form exactly between
    // these two elements. A change one element early or late would misread a header.
    s.SetEncoding(false, true).Patient();
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    // A group 0002 element alone does not count as a meta group here; the file has no preamble.
    EXPECT_FALSE(header.m_bHasMeta);
    EXPECT_FALSE(header.m_bExplicitVR);
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("DOE^JOHN"));
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST(StreamReaderTest, ImplicitUndefinedSequenceWithUndefinedItem)
{
    Stream s(false);
    s.Patient();
    // Implicit form stores no VR, so the sequence header is just the tag and the undefined length.
    // Item() without a length opens an item that needs a closing delimiter.
    s.Tag(0x0008, 0x1140).U32(0xFFFFFFFF).Item();
    s.Element(0x0008, 0x1150, "UI", Stream::Uid("1.2.3"));
    s.ItemEnd().SequenceEnd();
    s.Text(0x0020, 0x0010, "SH", "STUDY1");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    const CDicomTag* sequence = header.FindTag(0x0008, 0x1140);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->m_Children.size(), 1u);
    const CDicomTag* item = sequence->m_Children[0];
    // The item is a level of its own in the tree: an element's parent is its item, and the item's
    // parent is the sequence.
    EXPECT_EQ(item->m_pParent, sequence);
    ASSERT_EQ(item->m_Children.size(), 1u);
    EXPECT_EQ(item->m_Children[0]->m_pParent, item);
    EXPECT_EQ(ValueOf(item->m_Children[0]), Stream::Uid("1.2.3"));
    // Found at the top level only if both delimiters closed their own level.
    EXPECT_NE(header.FindTag(0x0020, 0x0010), nullptr);
}

TEST(StreamReaderTest, UndefinedUnHoldsImplicitItems)
{
    Stream s = Part10(kExplicitLE);
    s.Patient();
    s.Tag(0x0009, 0x1010).Raw("UN").U16(0).U32(0xFFFFFFFF);
    // DICOM encodes the content of a UN element of undefined length as implicit VR even in an
    // explicit file. The stream therefore switches for the items and their delimiters and switches
    // back for the next element.
    s.SetEncoding(false, true).Item().Text(0x0010, 0x0010, "PN", "INNER^NAME").ItemEnd().SequenceEnd();
    s.SetEncoding(true, true).Text(0x0010, 0x1000, "LO", "AFTER");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    const CDicomTag* sequence = header.FindTag(0x0009, 0x1010);
    ASSERT_TRUE(sequence && sequence->m_Children.size() == 1);
    ASSERT_EQ(sequence->m_Children[0]->m_Children.size(), 1u);
    EXPECT_EQ(ValueOf(sequence->m_Children[0]->m_Children[0]), QByteArray("INNER^NAME"));
    // The implicit form holds inside the sequence only, and the file's own form must be restored
    // after it.
    EXPECT_TRUE(header.m_bExplicitVR);
    EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x1000)), QByteArray("AFTER "));
}

TEST(StreamReaderTest, DefinedSequenceOfOnlyADelimiterIsEmpty)
{
    for (const uint16_t delimiter : {uint16_t(0xE0DD), uint16_t(0xE00D)}) {
        Stream s = Part10(kExplicitLE);
        s.Patient();
        // The defined length of 8 is exactly one delimiter: 4 bytes of tag and 4 of length. Either
        // kind, for a sequence or an item, is swallowed and leaves no child.
        s.Header(0x0008, 0x1140, "SQ", 8).Tag(0xFFFE, delimiter).U32(0);
        s.Text(0x0020, 0x0010, "SH", "STUDY1");
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, s.Bytes()));
        const CDicomTag* sequence = header.FindTag(0x0008, 0x1140);
        ASSERT_NE(sequence, nullptr);
        EXPECT_TRUE(sequence->m_Children.empty());
        // The stored length is 0 and not the 8 of the stream, because the delimiter is not kept.
        EXPECT_EQ(sequence->GetLength(), 0u);
        EXPECT_NE(header.FindTag(0x0020, 0x0010), nullptr);
    }
}

// Items whose values are padded when stored must not make a defined-length sequence end
// before its last item: the bytes read count.
TEST(StreamReaderTest, DefinedSequenceCountsTheBytesRead)
{
    Stream items;
    for (int i = 0; i < 20; ++i)
        items.Item(11).Text(0x0008, 0x0100, "SH", "ABC");  // 8 + 3 bytes, stored as 4
    Stream s = Part10(kExplicitLE);
    s.Patient();
    Image(s, 1, 2, 8);
    // Each item takes 8 + 11 = 19 bytes, so the sequence is 380 long. Counted with padded values
    // an item would be 20, the sum would reach 380 after 19 items, and the last one would be read
    // as top-level data.
    s.Header(0x0008, 0x1140, "SQ", static_cast<uint32_t>(items.Size())).Raw(items.Bytes());
    s.Text(0x0020, 0x0010, "SH", "STUDY1");
    s.Element(0x7FE0, 0x0010, "OB", QByteArray("\x01\x02", 2));
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    EXPECT_EQ(header.FindTag(0x0008, 0x1140)->m_Children.size(), 20u);
    EXPECT_NE(header.FindTag(0x0020, 0x0010), nullptr);
    EXPECT_EQ(Frame(header, 0), QByteArray("\x01\x02", 2));
    EXPECT_EQ(header.m_nTrailingLength, 0u);
}

TEST(StreamReaderTest, DefinedItemsAndNestedSequences)
{
    Stream inner;
    // The item's 16 bytes are an 8-byte element header and the 8 characters of the code.
    inner.Item(16).Text(0x0008, 0x0100, "SH", "CODE1234");
    Stream outerItem;
    outerItem.Header(0x0040, 0xA043, "SQ", static_cast<uint32_t>(inner.Size())).Raw(inner.Bytes());
    outerItem.Text(0x0040, 0xA160, "UT", "TEXT");
    Stream s = Part10(kExplicitLE);
    s.Patient();
    s.Header(0x0040, 0xA730, "SQ", 0xFFFFFFFF).Item(static_cast<uint32_t>(outerItem.Size()));
    // No item delimiter here, since the item has a defined length and ends by count; the outer
    // sequence is undefined and needs its delimiter. The inner sequence must end by its own
    // length, or the UT element after it would not become the item's second child.
    s.Raw(outerItem.Bytes()).SequenceEnd();
    s.Text(0x0040, 0xA731, "LO", "AFTER");
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    const CDicomTag* outer = header.FindTag(0x0040, 0xA730);
    ASSERT_TRUE(outer && outer->m_Children.size() == 1);
    const CDicomTag* item = outer->m_Children[0];
    ASSERT_EQ(item->m_Children.size(), 2u);
    const CDicomTag* nested = item->m_Children[0];
    ASSERT_EQ(nested->m_Children.size(), 1u);
    EXPECT_EQ(ValueOf(nested->m_Children[0]->m_Children[0]), QByteArray("CODE1234"));
    EXPECT_EQ(nested->m_pParent, item);
    EXPECT_EQ(ValueOf(item->m_Children[1]), QByteArray("TEXT"));
    EXPECT_NE(header.FindTag(0x0040, 0xA731), nullptr);
}

TEST(StreamReaderTest, MissingDelimitersAtTheEndFail)
{
    Stream noItemEnd = Part10(kExplicitLE);
    // An undefined-length item and sequence, both left open at the end of the file. The second
    // stream closes the item and leaves just the sequence open. Both must fail, unlike
    // encapsulated pixel data, where a missing end is accepted.
    noItemEnd.Patient().Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item();
    noItemEnd.Element(0x0008, 0x1150, "UI", Stream::Uid("1.2.3"));
    Stream noSequenceEnd = Part10(kExplicitLE);
    noSequenceEnd.Patient().Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item();
    noSequenceEnd.Element(0x0008, 0x1150, "UI", Stream::Uid("1.2.3")).ItemEnd();
    CDicomHeader header;
    EXPECT_FALSE(LoadBytes(header, noItemEnd.Bytes()));
    EXPECT_FALSE(LoadBytes(header, noSequenceEnd.Bytes()));
}

// ---------------------------------------------------------------------------------------------
// Pixel data

TEST(StreamReaderTest, EncapsulatedPixelDataKeepsItsFragments)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        Stream s = Part10(kJpegBaseline);
        s.Patient();
        Image(s, 2, 2, 8);
        // The first item is the offset table, empty here. It is kept as child 0, so the fragments
        // start at index 1.
        s.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFF).Item(0);
        s.Item(4).Raw("AAAA").Item(2).Raw("BB").Item(6).Raw("CCCCCC");
        if (closed)
            s.SequenceEnd();
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, s.Bytes()));
        const CDicomTag7FE0* pixelData = PixelData(header);
        ASSERT_NE(pixelData, nullptr);
        ASSERT_EQ(pixelData->m_Children.size(), 4u);
        EXPECT_EQ(pixelData->m_Children[0]->GetLength(), 0u);
        EXPECT_EQ(ValueOf(pixelData->m_Children[2]), QByteArray("BB"));
        EXPECT_EQ(ValueOf(pixelData->m_Children[3]), QByteArray("CCCCCC"));
        // Loading does not assemble compressed frames. The fragments stay as children, so there
        // are no frames to count yet.
        EXPECT_EQ(pixelData->GetFrameCount(), 0u);
        EXPECT_STREQ(header.CompressionName, "JPEG");
    }
}

TEST(StreamReaderTest, EncapsulatedPixelDataOfDefinedLength)
{
    Stream s = Part10(kJpegBaseline);
    s.Patient();
    Image(s, 2, 2, 8);
    // Two item headers of 8 bytes and one 4-byte fragment. No sequence delimiter follows; the
    // length of 20 ends the pixel data, and the element after it proves that.
    s.Header(0x7FE0, 0x0010, "OB", 8 + 8 + 4).Item(0).Item(4).Raw("AAAA");
    s.Element(0xFFFC, 0xFFFC, "OB", QByteArray(2, '\0'));
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    ASSERT_EQ(PixelData(header)->m_Children.size(), 2u);
    EXPECT_NE(header.FindTag(0xFFFC, 0xFFFC), nullptr);
}

TEST(StreamReaderTest, NativeFramesAreCutFromTheValue)
{
    struct FrameCase {
        const char* name;
        const char* photometric;
        uint16_t rows, columns, bits, samples;
        const char* frames;  // Number of Frames text, null for none
        uint32_t valueLength;
        bool loads;
        uint32_t frameCount;
        uint32_t frameSize;
    };
    // An 8-bit 3x3 frame is 9 bytes, so four need 36 and a value of 30 fails the load. The 4:2:2
    // forms store two bytes per pixel on average, so 2 x 4 pixels take 16 bytes and not the 24
    // that three samples suggest. Nine 12-bit samples are 108 bits, 13.5 bytes, rounded up to 14.
    const FrameCase cases[] = {
        {"3x3 8-bit, pad byte dropped", "MONOCHROME2", 3, 3, 8, 1, nullptr, 10, true, 1, 9},
        {"4 frames but too short", "MONOCHROME2", 3, 3, 8, 1, "4 ", 30, false, 0, 0},
        {"4 frames exactly", "MONOCHROME2", 3, 3, 8, 1, "4 ", 36, true, 4, 9},
        {"YBR_FULL_422 4x2", "YBR_FULL_422", 2, 4, 8, 3, nullptr, 16, true, 1, 16},
        {"YBR_PARTIAL_422 4x2", "YBR_PARTIAL_422", 2, 4, 8, 3, nullptr, 16, true, 1, 16},
        {"YBR_PARTIAL_422 2 frames", "YBR_PARTIAL_422", 2, 4, 8, 3, "2 ", 32, true, 2, 16},
        {"12-bit 3x3 keeps its last half byte", "MONOCHROME2", 3, 3, 12, 1, nullptr, 14, true, 1, 14},
        {"RGB 16-bit", "RGB ", 2, 2, 16, 3, nullptr, 24, true, 1, 24},
        // Nothing to cut: the bytes stay whole as the element's value, for a save to write back.
        {"no rows: nothing to cut", "MONOCHROME2", 0, 0, 8, 1, nullptr, 4, true, 0, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s = Part10(kExplicitLE);
        s.Patient();
        Image(s, c.rows, c.columns, c.bits, c.samples);
        s.Text(0x0028, 0x0004, "CS", c.photometric);
        if (c.frames)
            s.Text(0x0028, 0x0008, "IS", c.frames);
        QByteArray value;
        // Neighbouring bytes all differ, so a frame cut at the wrong offset cannot match by
        // chance.
        for (uint32_t i = 0; i < c.valueLength; ++i)
            value.append(static_cast<char>(i + 1));
        s.Element(0x7FE0, 0x0010, c.bits > 8 ? "OW" : "OB", value);
        for (const Load load : {Load::FileWhole, Load::File}) {
            SCOPED_TRACE(readertest::LoadName(load));
            CDicomHeader header;
            ASSERT_EQ(LoadBytes(header, s.Bytes(), load), c.loads);
            if (!c.loads)
                continue;
            const CDicomTag7FE0* pixelData = PixelData(header);
            ASSERT_NE(pixelData, nullptr);
            // The bytes are held in one place. Once frames are cut the element has no value of its
            // own, yet GetLength still reports the full length, pad byte included.
            if (c.frameCount == 0)
                EXPECT_EQ(readertest::ValueOf(pixelData), value);
            else
                EXPECT_EQ(pixelData->m_Data.m_pValue, nullptr);
            EXPECT_EQ(pixelData->GetLength(), c.valueLength);
            ASSERT_EQ(pixelData->GetFrameCount(), c.frameCount);
            for (uint32_t i = 0; i < c.frameCount; ++i)
                EXPECT_EQ(Frame(header, i), value.mid(i * c.frameSize, c.frameSize));
        }
    }
}

namespace {

// Samples of 12 bits one after another, lowest bits first, as packed pixel data stores them.
QByteArray Packed12(const std::vector<uint16_t>& samples)
{
    // Rounded up to whole bytes: nine samples, 108 bits, take 14 bytes with the upper half of the
    // last one zero.
    QByteArray bytes((samples.size() * 12 + 7) / 8, '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        for (int bit = 0; bit < 12; ++bit)
            if (samples[i] >> bit & 1) {
                // The sample's position in bits over the whole array. Samples 0x111 and 0x222 give
                // the bytes 11 21 22: the second starts at bit 12, the upper half of byte 1.
                const size_t at = i * 12 + bit;
                bytes[qsizetype(at / 8)] = char(bytes[qsizetype(at / 8)] | (1 << (at % 8)));
            }
    return bytes;
}

std::vector<uint16_t> Samples(uint16_t first, uint16_t count)
{
    std::vector<uint16_t> samples;
    // Numbers 1 to 15 give three equal hex digits, as 10 gives 0xAAA. From 16 on the mask cuts the
    // carry: 16 gives 0x110. All 18 samples used below differ, so a shift by half a byte shows.
    for (uint16_t i = 0; i < count; ++i)
        samples.push_back(uint16_t((first + i) * 0x111 & 0xFFF));
    return samples;
}

} // namespace

// 3 x 3 packed 12-bit frames take 13.5 bytes each: the second starts inside a byte. Each frame
// is held from bit 0, and saving joins them at their bit offsets again.
TEST(StreamReaderTest, PackedFramesStartInsideAByte)
{
    std::vector<uint16_t> all = Samples(1, 9);
    const std::vector<uint16_t> second = Samples(10, 9);
    all.insert(all.end(), second.begin(), second.end());
    // Both frames are packed as one run, so the second starts at bit 108, which is bit 4 of byte
    // 13. Packing each frame by itself and joining the bytes would put it at byte 14.
    const QByteArray value = Packed12(all) + QByteArray(1, '\0');  // 27 bytes and the pad
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little);
        Stream s = Part10(little ? kExplicitLE : kExplicitBE, true, little);
        s.Patient();
        Image(s, 3, 3, 12);
        s.Text(0x0028, 0x0004, "CS", "MONOCHROME2 ");
        s.Text(0x0028, 0x0008, "IS", "2 ");
        QByteArray stored = value;
        // The swap works on the joined value, so it pairs bytes across the frame border. The
        // reader must undo it before cutting the frames, or byte 13 would come from the wrong
        // place.
        if (!little)  // OW in big endian: 16-bit units swapped over the whole value
            for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
                std::swap(stored[i], stored[i + 1]);
        s.Element(0x7FE0, 0x0010, "OW", stored);

        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, s.Bytes()));
        ASSERT_EQ(PixelData(header)->GetFrameCount(), 2u);
        // Byte 13 is shared by both frames. The expected bytes have zeros in its upper half, so
        // the reader must clear the bits that belong to the second frame.
        EXPECT_EQ(Frame(header, 0), Packed12(Samples(1, 9)));
        EXPECT_EQ(Frame(header, 1), Packed12(Samples(10, 9)));

        const std::optional<QByteArray> saved = writertest::SavedToMemory(header);
        ASSERT_TRUE(saved.has_value());
        // Saving has to restore the half-byte join, the pad byte and the file's byte order, so the
        // written end equals the 28 bytes that were read.
        EXPECT_TRUE(saved->endsWith(stored)) << saved->right(28).toHex().constData();

        ASSERT_TRUE(LoadBytes(header, s.Bytes(), Load::FirstFrame));
        ASSERT_EQ(PixelData(header)->GetFrameCount(), 1u);
        EXPECT_EQ(Frame(header, 0), Packed12(Samples(1, 9)));
    }
}

TEST(StreamReaderTest, HeaderAndFirstFrameLoads)
{
    Stream s = Part10(kExplicitLE);
    s.Patient();
    Image(s, 2, 2, 8);
    s.Text(0x0028, 0x0008, "IS", "10");
    // Ten frames of 2 x 2 bytes, numbered through, so frame n starts with the value 4n.
    QByteArray value;
    for (int i = 0; i < 40; ++i)
        value.append(static_cast<char>(i));
    s.Element(0x7FE0, 0x0010, "OB", value);

    CDicomHeader header;
    for (const Load load : {Load::Header, Load::HeaderReadAhead}) {
        ASSERT_TRUE(LoadBytes(header, s.Bytes(), load));
        EXPECT_EQ(header.FindTag(0x7FE0, 0x0010), nullptr);
        // A header load stops before the pixel data but still reports the frame count the file
        // declares.
        EXPECT_EQ(header.m_nFrames, 10u);
    }
    for (const Load load : {Load::FirstFrame, Load::FirstFrameReadAhead}) {
        ASSERT_TRUE(LoadBytes(header, s.Bytes(), load));
        // The count is of frames held in memory, so it is 1 here although the file declares ten.
        ASSERT_EQ(PixelData(header)->GetFrameCount(), 1u);
        EXPECT_EQ(Frame(header, 0), value.left(4));
    }
    ASSERT_TRUE(LoadBytes(header, s.Bytes(), Load::FileWhole));
    EXPECT_EQ(PixelData(header)->GetFrameCount(), 10u);
    EXPECT_EQ(Frame(header, 9), value.mid(36, 4));
}

TEST(StreamReaderTest, ImplicitPixelDataVRFollowsBitsAllocated)
{
    // Asked from a fresh element so that the 8-bit case follows the dictionary's default instead
    // of repeating it here.
    const QString dictionaryVR = CDicomTag7FE0(0x7FE0, 0x0010).GetTagVR();
    for (const uint16_t bits : {uint16_t(8), uint16_t(16)}) {
        SCOPED_TRACE(bits);
        Stream s(false);
        s.Patient();
        Image(s, 1, 2, bits);
        // Two pixels take bits / 4 bytes: 2 for 8 bits and 4 for 16. The implicit stream does not
        // carry the "OW" given here, so the reader has to derive the VR from Bits Allocated.
        s.Element(0x7FE0, 0x0010, "OW", QByteArray(bits / 4, '\x7F'));
        CDicomHeader header;
        ASSERT_TRUE(LoadBytes(header, s.Bytes()));
        EXPECT_EQ(PixelData(header)->GetTagVR(), bits > 8 ? QStringLiteral("OW") : dictionaryVR);
        EXPECT_EQ(PixelData(header)->GetFrameCount(), 1u);
    }
}

TEST(StreamReaderTest, ImplicitUndefinedPixelDataReadsAsSequence)
{
    Stream s(false);
    s.Patient();
    Image(s, 1, 1, 8);
    // With an undefined length there is no value to cut, so the 1x1 image described above yields
    // no frame. The empty item becomes the one child.
    s.Tag(0x7FE0, 0x0010).U32(0xFFFFFFFF).Item(0).SequenceEnd();
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    const CDicomTag7FE0* pixelData = PixelData(header);
    ASSERT_NE(pixelData, nullptr);
    EXPECT_EQ(pixelData->m_Children.size(), 1u);
    EXPECT_EQ(pixelData->GetFrameCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Big endian

TEST(StreamReaderTest, BigEndianValuesComeOutInMachineOrder)
{
    Stream s = Part10(kExplicitBE, true, false);
    s.Patient();
    Image(s, 1, 2, 16);
    s.Header(0x0009, 0x1001, "UL", 4).U32(0x01020304);
    s.Header(0x0009, 0x1002, "FL", 4).Raw(QByteArray("\x3F\xC0\x00\x00", 4));  // 1.5f
    s.Header(0x0009, 0x1003, "FD", 8).Raw(QByteArray("\x40\x04\x00\x00\x00\x00\x00\x00", 8));  // 2.5
    // A tag is two 16-bit numbers, each swapped for itself. Swapped as one 32-bit number, group
    // and element would change places.
    s.Header(0x0009, 0x1004, "AT", 4).U16(0x0028).U16(0x0010);
    s.Header(0x0009, 0x1005, "SS", 4).U16(0xFFFE).U16(0x0002);
    s.Tag(0x0009, 0x1006).Raw("OF").U16(0).U32(4).Raw(QByteArray("\x3F\xC0\x00\x00", 4));
    s.Tag(0x0009, 0x1007).Raw("OD").U16(0).U32(8).Raw(QByteArray("\x40\x04\x00\x00\x00\x00\x00\x00", 8));
    s.Text(0x0009, 0x1008, "LO", "TEXT");
    // The words are stored as 01 02 03 04. In machine order each word has its low byte first,
    // giving the 02 01 04 03 expected of the frame.
    s.Tag(0x7FE0, 0x0010).Raw("OW").U16(0).U32(4).U16(0x0102).U16(0x0304);
    CDicomHeader header;
    ASSERT_TRUE(LoadBytes(header, s.Bytes()));
    EXPECT_FALSE(header.m_bLittleEndian);
    // Big endian reaches the image attributes too: read the other way round, 2 columns would be
    // 512.
    EXPECT_EQ(header.m_nColumns, 2u);
    EXPECT_EQ(header.FindTag(0x0009, 0x1001)->GetIntValue(), 0x01020304);
    EXPECT_DOUBLE_EQ(header.FindTag(0x0009, 0x1002)->GetFloatValue(), 1.5);
    EXPECT_DOUBLE_EQ(header.FindTag(0x0009, 0x1003)->GetFloatValue(), 2.5);
    EXPECT_EQ(header.FindTag(0x0009, 0x1004)->FormatTagValue(QString()), QStringLiteral("0028, 0010"));
    EXPECT_EQ(ValueOf(header.FindTag(0x0009, 0x1005)), QByteArray("\xFE\xFF\x02\x00", 4));
    float asFloat = 0;
    // memcpy reads the float without assuming anything about the alignment of the value's buffer.
    std::memcpy(&asFloat, header.FindTag(0x0009, 0x1006)->m_Data.m_pValue, 4);
    EXPECT_FLOAT_EQ(asFloat, 1.5f);
    double asDouble = 0;
    std::memcpy(&asDouble, header.FindTag(0x0009, 0x1007)->m_Data.m_pValue, 8);
    EXPECT_DOUBLE_EQ(asDouble, 2.5);
    EXPECT_EQ(ValueOf(header.FindTag(0x0009, 0x1008)), QByteArray("TEXT"));
    EXPECT_EQ(Frame(header, 0), QByteArray("\x02\x01\x04\x03", 4));
}

// ---------------------------------------------------------------------------------------------
// Deflated data sets

TEST(StreamReaderTest, DeflatedDataSetIsInflated)
{
    // The data set is built by itself because the meta group stays uncompressed: the reader must
    // learn the syntax before it can inflate the rest.
    Stream body(true);
    body.Patient();
    Image(body, 1, 2, 8);
    body.Element(0x7FE0, 0x0010, "OB", QByteArray("\x05\x06", 2));
    // DICOM prescribes the raw deflate stream; the second round wraps it in a zlib header and
    // checksum, and the reader must accept that as well.
    for (const int windowBits : {-MAX_WBITS, MAX_WBITS}) {
        SCOPED_TRACE(windowBits);
        Stream s = Part10("1.2.840.10008.1.2.1.99");
        s.Raw(Deflate(body.Bytes(), windowBits));
        for (const Load load : {Load::FileWhole, Load::File, Load::HeaderReadAhead}) {
            SCOPED_TRACE(readertest::LoadName(load));
            CDicomHeader header;
            ASSERT_TRUE(LoadBytes(header, s.Bytes(), load));
            EXPECT_TRUE(header.m_bExplicitVR);
            EXPECT_EQ(ValueOf(header.FindTag(0x0010, 0x0010)), QByteArray("DOE^JOHN"));
            // Deflate packs the data set and not the pixels, so the image counts as uncompressed.
            EXPECT_STREQ(header.CompressionName, "NONE");
            // The header load stops before the pixel data, so there is no frame to compare.
            if (load != Load::HeaderReadAhead) {
                EXPECT_EQ(Frame(header, 0), QByteArray("\x05\x06", 2));
            }
        }
    }
    // A damaged stream is no data set.
    Stream broken = Part10("1.2.840.10008.1.2.1.99");
    // The meta group is intact and the deflate stream breaks off after 20 bytes, so inflating
    // starts but cannot reach its end.
    broken.Raw(Deflate(body.Bytes(), -MAX_WBITS).left(20));
    CDicomHeader header;
    EXPECT_FALSE(LoadBytes(header, broken.Bytes()));
}
