// Broken and hostile files: truncated at every offset, lengths that point far past the end,
// sizes whose products overflow, absurd nesting. Every load fails (or succeeds on what is
// there) without reading outside a buffer; run this suite under the sanitizers.
#include "ReaderTestStream.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <unistd.h>

using readertest::Files;
using readertest::Load;
using readertest::LoadBytes;
using readertest::LoadPath;
using readertest::Stream;

namespace {

// The truncation, overwriting, size and non-file tests go through this list, so a new load mode
// must be added here to be covered by them. The other tests name their modes one by one.
const Load kAllLoads[] = {Load::Header,     Load::HeaderReadAhead, Load::DicomDir,
                          Load::File,       Load::FileWhole,       Load::FirstFrame,
                          Load::FirstFrameReadAhead, Load::Raw};

// A file with a bit of everything the reader knows: meta group, nested sequences of both
// length kinds, an undefined UN, and native pixel data.
QByteArray RichNativeFile()
{
    Stream inner;
    // The item length is exact: 4 bytes of tag, 2 of VR, 2 of length and the 8 characters make 16.
    // Building it in a stream of its own gives the size needed for the defined-length sequence
    // below.
    inner.Item(16).Text(0x0008, 0x0100, "SH", "CODE1234");
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1");
    s.Patient();
    s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item();
    s.Element(0x0008, 0x1150, "UI", Stream::Uid("1.2.840.10008.5.1.4.1.1.2"));
    s.Header(0x0040, 0xA043, "SQ", static_cast<uint32_t>(inner.Size())).Raw(inner.Bytes());
    s.ItemEnd().SequenceEnd();
    s.Tag(0x0009, 0x1010).Raw("UN").U16(0).U32(0xFFFFFFFF);
    // The content of an undefined-length UN is encoded without VRs, so the encoding is switched
    // for it. It has to be switched back before the image elements, or the rest of the file would
    // be unreadable.
    s.SetEncoding(false, true).Item().Text(0x0010, 0x0010, "PN", "INNER").ItemEnd().SequenceEnd();
    s.SetEncoding(true, true);
    s.Short(0x0028, 0x0002, 1).Short(0x0028, 0x0010, 4).Short(0x0028, 0x0011, 4);
    s.Text(0x0028, 0x0008, "IS", "2 ").Short(0x0028, 0x0100, 8);
    // Two frames of 4 by 4 pixels at one byte each are exactly 32 bytes.
    s.Element(0x7FE0, 0x0010, "OB", QByteArray(32, '\x11'));
    return s.Bytes();
}

QByteArray RichEncapsulatedFile()
{
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.4.50");
    s.Patient();
    s.Short(0x0028, 0x0010, 4).Short(0x0028, 0x0011, 4).Short(0x0028, 0x0100, 8);
    // The first item is the offset table, and the two items after it hold one fragment each. The
    // element behind the sequence gives the reader something to handle after the pixel data.
    s.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFF).Item(4).Raw(QByteArray(4, '\0'));
    s.Item(6).Raw("FRAME1").Item(6).Raw("FRAME2").SequenceEnd();
    s.Element(0xFFFC, 0xFFFC, "OB", QByteArray(6, '\0'));
    return s.Bytes();
}

QByteArray ImplicitBareFile()
{
    // There is no preamble and no meta group, so the reader has to work out the encoding from the
    // elements themselves.
    Stream s(false);
    s.Patient().Comment();
    s.Tag(0x0008, 0x1140).U32(0xFFFFFFFF).Item(0xFFFFFFFF);
    s.Element(0x0008, 0x1150, "UI", Stream::Uid("1.2.3")).ItemEnd().SequenceEnd();
    s.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 2).Short(0x0028, 0x0100, 16);
    s.Element(0x7FE0, 0x0010, "OW", QByteArray(8, '\x22'));
    return s.Bytes();
}

// Success is not judged, because a damaged file may still load in some modes. Only the state after
// a failure is checked; bad memory accesses are left for the sanitizers to report.
void LoadEveryWay(const QString& path)
{
    for (const Load load : kAllLoads) {
        // A new object for each mode, so that nothing left by an earlier load can hide or cause a
        // failure.
        CDicomHeader header;
        if (!LoadPath(header, path, load)) {
            // A failed load leaves a reset data set (only the path is recorded).
            EXPECT_TRUE(header.m_Tags.empty()) << readertest::LoadName(load);
            EXPECT_EQ(header.m_pTrailingBytes, nullptr);
        }
    }
}

} // namespace

// The baseline for the tests below: the undamaged fixtures load, so a later failure comes from the
// damage and not from a badly built fixture.
TEST(ReaderHostileInputTest, FixturesLoadInEveryMode)
{
    for (const QByteArray& bytes : {RichNativeFile(), RichEncapsulatedFile()}) {
        for (const Load load : {Load::File, Load::FileWhole, Load::FirstFrame, Load::Header}) {
            CDicomHeader header;
            EXPECT_TRUE(LoadBytes(header, bytes, load)) << readertest::LoadName(load);
        }
    }
    CDicomHeader header;
    EXPECT_TRUE(LoadBytes(header, ImplicitBareFile()));
}

TEST(ReaderHostileInputTest, TruncatedAtEveryOffset)
{
    for (const QByteArray& bytes : {RichNativeFile(), RichEncapsulatedFile(), ImplicitBareFile()}) {
        Files files;
        // Starts with an empty file and ends one byte short of the whole.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            LoadEveryWay(files.Write(bytes.left(cut)));
        }
    }
}

// Every 32-bit position of the fixtures overwritten with lengths near the ends of the range.
TEST(ReaderHostileInputTest, HostileNumbersAtEveryPosition)
{
    // The first value is also the marker for undefined length. Adding 16 to 0xFFFFFFF0 wraps to
    // zero in 32 bits, and 0x80000000 turns negative when taken as signed.
    const uint32_t hostile[] = {0xFFFFFFFF, 0xFFFFFFF0, 0x80000000, 0x7FFFFFFF, 0x0000FFFF};
    for (const QByteArray& bytes : {RichNativeFile(), RichEncapsulatedFile(), ImplicitBareFile()}) {
        Files files;
        // Steps of two make the four-byte writes overlap, so they hit 16-bit lengths, VRs and
        // values as well as whole 32-bit fields.
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 2) {
            for (const uint32_t value : hostile) {
                SCOPED_TRACE(at);
                // Each round starts from an intact copy, so exactly one place is damaged. Calling
                // data() detaches the copy and leaves the fixture unchanged.
                QByteArray changed = bytes;
                std::memcpy(changed.data() + at, &value, 4);
                LoadEveryWay(files.Write(changed));
            }
        }
    }
}

TEST(ReaderHostileInputTest, HostileLengthsFailCleanly)
{
    // Each case appends its broken part to a valid start, so the reader gets past the meta group
    // and the patient elements before it meets the fault.
    struct HostileCase {
        const char* name;
        void (*write)(Stream&);
    };
    const HostileCase cases[] = {
        {"element value past the end", [](Stream& s) {
             s.Tag(0x0009, 0x1010).Raw("OB").U16(0).U32(0xFFFFFFF0).Raw("abcd");
         }},
        {"undefined length outside a sequence", [](Stream& s) {
             s.Tag(0x0009, 0x1010).Raw("OB").U16(0).U32(0xFFFFFFFF).Raw("abcd");
         }},
        {"defined sequence past the end", [](Stream& s) {
             s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFF0).Item(0);
         }},
        {"item past the end", [](Stream& s) {
             s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item(0xFFFFFFF0).Text(0x0008, 0x0100, "SH", "AB");
         }},
        {"element in an item past the end", [](Stream& s) {
             s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item();
             // SH has a 16-bit length, so this takes the short length field, unlike the OB cases
             // with their 32-bit one.
             s.Tag(0x0008, 0x0100).Raw("SH").U16(0xFFF0).Raw("AB");
         }},
        {"fragment past the end", [](Stream& s) {
             s.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFF).Item(0).Item(0xFFFFFFF0).Raw("AB");
         }},
        {"defined encapsulated data with a huge fragment", [](Stream& s) {
             s.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFF0).Item(0).Item(0x7FFFFFF0).Raw("AB");
         }},
        {"frame count times frame size overflows 32 bits", [](Stream& s) {
             // One frame is 65535 * 65535 * 3 * 2 bytes, about 24 GiB. Multiplied by the frame
             // count it exceeds even an unsigned 64-bit number, so widening the product alone does
             // not make the check correct.
             s.Short(0x0028, 0x0002, 3).Short(0x0028, 0x0010, 0xFFFF).Short(0x0028, 0x0011, 0xFFFF);
             s.Text(0x0028, 0x0008, "IS", "2147483647").Short(0x0028, 0x0100, 16);
             s.Element(0x7FE0, 0x0010, "OW", QByteArray(16, '\0'));
         }},
        {"frame size above 4 GiB", [](Stream& s) {
             s.Short(0x0028, 0x0002, 4).Short(0x0028, 0x0010, 0xFFFF).Short(0x0028, 0x0011, 0xFFFF);
             // Four samples of 65535 by 65535 pixels pass 4 GiB even at one byte each; this depth
             // raises it much further. Without a frame count element a single frame is assumed, so
             // the frame size alone must be refused.
             s.Short(0x0028, 0x0100, 0x7FFF);
             s.Element(0x7FE0, 0x0010, "OW", QByteArray(16, '\0'));
         }},
        {"item delimiter without its length", [](Stream& s) {
             // The file ends right after the four tag bytes, where the reader expects four more
             // for the length.
             s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item().Tag(0xFFFE, 0xE00D);
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        s.Preamble().Meta("1.2.840.10008.1.2.1").Patient();
        c.write(s);
        for (const Load load : {Load::File, Load::FileWhole, Load::FirstFrame}) {
            CDicomHeader header;
            EXPECT_FALSE(LoadBytes(header, s.Bytes(), load)) << readertest::LoadName(load);
            // Elements parsed before the fault, such as the patient's, must be gone too.
            EXPECT_TRUE(header.m_Tags.empty());
        }
    }
}

TEST(ReaderHostileInputTest, NestingIsBounded)
{
    // Sequences nested far deeper than any real data set, each properly closed.
    for (const int depth : {32, 20000}) {
        SCOPED_TRACE(depth);
        Stream s;
        s.Preamble().Meta("1.2.840.10008.1.2.1").Patient();
        for (int i = 0; i < depth; ++i)
            s.Header(0x0008, 0x1140, "SQ", 0xFFFFFFFF).Item();
        for (int i = 0; i < depth; ++i)
            s.ItemEnd().SequenceEnd();
        CDicomHeader header;
        // The limit lies somewhere from 32 up to below 20000. The deep file is well formed, so it
        // is refused for its depth alone; without a bound, a reader that recurses per level could
        // exhaust the stack.
        EXPECT_EQ(LoadBytes(header, s.Bytes()), depth == 32);
    }
}

TEST(ReaderHostileInputTest, FilesOver4GiBAreRefused)
{
    Files files;
    const QString path = files.Write(QByteArray());
    // Extends the empty file without writing the data, which takes hardly any disk space where
    // sparse files are supported. The size is 16 when cut to 32 bits, so a reader that narrows it
    // would take this for a tiny file. The shift is done in off_t because an int would overflow.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), (off_t{1} << 32) + 16), 0);
    for (const Load load : kAllLoads) {
        CDicomHeader header;
        EXPECT_FALSE(LoadPath(header, path, load)) << readertest::LoadName(load);
    }
}

TEST(ReaderHostileInputTest, NonFilesAreRefused)
{
    Files files;
    for (const Load load : kAllLoads) {
        CDicomHeader header;
        EXPECT_FALSE(LoadPath(header, files.Folder(), load)) << readertest::LoadName(load);
        EXPECT_FALSE(LoadPath(header, files.Folder() + QStringLiteral("/missing.dcm"), load));
        // A path that cannot be opened as a file is not recorded, unlike that of a file whose
        // content fails to load.
        EXPECT_TRUE(header.GetFilePath().isEmpty());
    }
}
