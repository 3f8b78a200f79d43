/*
 * Checks CDicomFile from creation to disk and back: building a Secondary Capture from raw pixels,
 * copying headers, loading in the different modes, saving and resetting. The disk tests write
 * small files into a temporary folder, filling each frame with its index plus one, so the first
 * byte of a decoded image tells which frame it came from. Much of the checking is about where the
 * pixels live at a given moment: in element (7FE0,0010), in the frame images, or only in the file
 * on disk. PeekFrameImage shows whether an image already exists, while GetFrameImage may decode
 * one, so the order of these calls matters.
 */
#include "../pixel/FrameFileBuilder.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using framefiles::ImageLayout;
using framefiles::MakeFile;
using testdata::Element;

namespace {

// The value of an element as text, without its padding; "<absent>" when there is none.
std::string ValueText(const CDicomHeader& set, uint16_t group, uint16_t element)
{
    // The text "<absent>" keeps a missing element apart from an element with an empty value, which
    // gives "". Some tests below expect an element to exist and be empty, so the two results must
    // not be merged.
    const CDicomTag* tag = set.FindTag(group, element);
    if (!tag)
        return "<absent>";
    std::string text(reinterpret_cast<const char*>(tag->m_Data.m_pValue), tag->m_Data.GetHeldLength());
    // Strips both kinds of padding, blanks and NULs. For example the 19 characters of
    // "1.2.840.10008.1.2.1" are stored in 20 bytes with a NUL at the end, and come back as 19. A
    // value of nothing but padding comes back empty.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

int ShortValue(const CDicomHeader& set, uint16_t group, uint16_t element)
{
    // A missing element gives -1. Two bytes 0xFFFF also read as -1 through GetIntValue, so the
    // helper suits only elements whose expected value is not negative.
    const CDicomTag* tag = set.FindTag(group, element);
    return tag ? tag->GetIntValue() : -1;
}

std::vector<uint8_t> ImageBytes(const MCImage& image)
{
    // Copies the pixel bytes out, so the result stays valid after the image is gone. The image
    // must have a buffer: callers assert m_pBuffer first, because it is dereferenced here without
    // a test.
    const uint8_t* p = MCImage::GetBufferPixels(image.m_pBuffer);
    return std::vector<uint8_t>(p, p + image.m_pBuffer->pixelBytes);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Secondary Capture

TEST(SecondaryCapture, PixelModuleByKind)
{
    // One row for each pixel kind. The field bits counts one sample and imageBits one whole pixel,
    // so imageBits is bits times samples: 3 x 8 = 24 for RGB and 4 x 8 = 32 for ARGB. The last row
    // uses kind 9 to show that an unlisted kind is treated as 8-bit grey.
    struct Case {
        int kind;
        int samples;
        const char* photometric;
        int bits;
        bool planar;
        int imageBits;
    };
    const Case cases[] = {
        {0, 1, "MONOCHROME2", 8, false, 8},  {1, 1, "MONOCHROME2", 8, false, 8},
        {2, 1, "MONOCHROME2", 16, false, 16}, {3, 3, "RGB", 8, true, 24},
        {4, 4, "ARGB", 8, true, 32},          {9, 1, "MONOCHROME2", 8, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int columns = 3;
        const int rows = 2;
        // Size of the input for a 3 x 2 image: 6 bytes for 8-bit grey, 12 for 16-bit grey, 18 for
        // RGB and 24 for ARGB.
        const int bytes = columns * rows * (c.bits == 16 ? 2 : c.samples);
        std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
        // Gives 1, 8, 15, 22 and so on. With at most 24 bytes the largest value is 23 * 7 + 1 =
        // 162, so no value wraps or repeats and any swapped or shifted byte shows up in the
        // comparison.
        for (int i = 0; i < bytes; ++i)
            pixels[size_t(i)] = uint8_t(i * 7 + 1);
        std::unique_ptr<CDicomFile> file(CDicomFile::CreateSecondaryCapture(
            QStringLiteral("/data/new/picture.dcm"), "1.2.3.1", "1.2.3.2", "1.2.3.3", columns, rows,
            c.kind, pixels.data()));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0002), c.samples);
        EXPECT_EQ(ValueText(*file, 0x0028, 0x0004), c.photometric);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0100), c.bits);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0101), c.bits);
        // The high bit is the index of the top stored bit, so 8 bits give 7 and 16 bits give 15.
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0102), c.bits - 1);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0103), 0);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0010), rows);
        EXPECT_EQ(ShortValue(*file, 0x0028, 0x0011), columns);
        // The planar configuration element must exist for the colour kinds 3 and 4 and must be
        // missing for the grey ones; its presence is tested here, not its value.
        EXPECT_EQ(file->FindTag(0x0028, 0x0006) != nullptr, c.planar);
        EXPECT_EQ(ValueText(*file, 0x0028, 0x0008), "1");
        // The one frame lives in its image; the pixel data waits for a rebuild before saving.
        EXPECT_EQ(file->FindTag(0x7FE0, 0x0010), nullptr);
        ASSERT_EQ(file->GetFrameTableSize(), 1u);
        const MCImage* image = file->PeekFrameImage(0);
        ASSERT_TRUE(image && image->m_pBuffer);
        EXPECT_EQ(image->m_pBuffer->bits, c.imageBits);
        EXPECT_EQ(image->GetWidth(), columns);
        EXPECT_EQ(image->GetHeight(), rows);
        std::vector<uint8_t> expected = pixels;
        if (c.kind == 4) {  // A, R, G, B become R, G, B, A
            // Reads from pixels and writes to expected, since the first byte of each group is
            // overwritten before it is needed as the last one. The first pixel 1, 8, 15, 22
            // becomes 8, 15, 22, 1.
            for (size_t i = 0; i < expected.size(); i += 4) {
                expected[i] = pixels[i + 1];
                expected[i + 1] = pixels[i + 2];
                expected[i + 2] = pixels[i + 3];
                expected[i + 3] = pixels[i];
            }
        }
        EXPECT_EQ(ImageBytes(*image), expected);
        // The value range stays at 0 to 0 although the pixels are not zero: creating the file does
        // not work out the range.
        EXPECT_EQ(file->m_nMinValue, 0);
        EXPECT_EQ(file->m_nMaxValue, 0);
    }
}

TEST(SecondaryCapture, IdentityAndMetaInformation)
{
    // Kind 0 with null pixels: the frame must still be allocated, 4 x 4 x 1 = 16 bytes, which the
    // end of the test compares with zeros.
    std::unique_ptr<CDicomFile> file(CDicomFile::CreateSecondaryCapture(
        QStringLiteral("/data/new/picture.dcm"), "1.2.3.1", "1.2.3.2", "1.2.3.3", 4, 4, 0, nullptr));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_strFilePath, QStringLiteral("/data/new/picture.dcm"));
    // The directory keeps its trailing slash, so directory plus file name gives the full path
    // again.
    EXPECT_EQ(file->m_strDirectory, QStringLiteral("/data/new/"));
    EXPECT_EQ(file->m_strFileName, QStringLiteral("picture.dcm"));
    EXPECT_TRUE(file->m_bHasMeta);
    EXPECT_TRUE(file->m_bDecodeOnLoad);
    EXPECT_FALSE(file->m_bKeepPixelData || file->m_bOnDemand);
    // Explicit VR Little Endian. The class and instance UIDs in group 0002 must match (0008,0016)
    // and (0008,0018) in the data set, which is why the same two values are expected twice in the
    // lines below.
    EXPECT_EQ(ValueText(*file, 0x0002, 0x0010), "1.2.840.10008.1.2.1");
    EXPECT_EQ(ValueText(*file, 0x0002, 0x0002), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(ValueText(*file, 0x0002, 0x0003), "1.2.3.1");
    EXPECT_EQ(ValueText(*file, 0x0008, 0x0005), "ISO_IR 100");
    EXPECT_EQ(ValueText(*file, 0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(ValueText(*file, 0x0008, 0x0018), "1.2.3.1");
    EXPECT_EQ(ValueText(*file, 0x0008, 0x0060), "OT");
    const CDicomTag* manufacturer = file->FindTag(0x0008, 0x0070);
    ASSERT_NE(manufacturer, nullptr);
    // Compared with its padding, unlike the values read through ValueText: nine letters and one
    // blank make the even length of ten.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manufacturer->m_Data.m_pValue), manufacturer->GetLength()),
              "KANDRELIX ");
    EXPECT_EQ(ValueText(*file, 0x0010, 0x0010), "NO^NAME");
    EXPECT_EQ(ValueText(*file, 0x0010, 0x0020), "00000001");
    EXPECT_EQ(ValueText(*file, 0x0020, 0x000D), "1.2.3.2");
    EXPECT_EQ(ValueText(*file, 0x0020, 0x000E), "1.2.3.3");
    // The dates and times come from the clock, so only their lengths are checked: eight characters
    // for a date and six for a time.
    for (uint16_t element : {0x0020, 0x0021, 0x0022, 0x0023})
        EXPECT_EQ(ValueText(*file, 0x0008, element).size(), 8u) << element;
    for (uint16_t element : {0x0030, 0x0031, 0x0032, 0x0033})
        EXPECT_EQ(ValueText(*file, 0x0008, element).size(), 6u) << element;
    EXPECT_EQ(ValueText(*file, 0x0008, 0x0020), ValueText(*file, 0x0008, 0x0023));
    // Left empty by the new-image attributes.
    for (auto [group, element] : {std::pair{0x0008, 0x0050}, {0x0008, 0x0064}, {0x0008, 0x0090}, {0x0010, 0x0030},
                                  {0x0010, 0x0040}, {0x0020, 0x0010}, {0x0020, 0x0011}, {0x0020, 0x0020}})
        EXPECT_EQ(ValueText(*file, uint16_t(group), uint16_t(element)), "") << group << "," << element;
    // Null pixels give a black frame.
    const MCImage* image = file->PeekFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(ImageBytes(*image), std::vector<uint8_t>(16, 0));
}

TEST(SecondaryCapture, NewImageAttributesEmptyThosePresent)
{
    CDicomFile file;
    // The unique_ptr still owns this tag after InsertTag, so the file must hold a copy of its own;
    // taking over the pointer would free the tag twice.
    std::unique_ptr<CDicomTag> name(testdata::Text(0x0010, 0x0010, "PN", "DOE^JOHN"));
    file.InsertTag(name.get());
    ASSERT_TRUE(file.InsertNewImageAttributes());
    EXPECT_EQ(ValueText(file, 0x0010, 0x0010), "");
    int count = 0;
    // Group length elements, whose element number is 0000, are left out of the count. The emptied
    // patient name is one of the 27, so an element that was already there is not doubled.
    for (const CDicomTag* tag : file.m_Tags)
        count += tag->m_nElement != 0x0000 ? 1 : 0;
    EXPECT_EQ(count, 27);
}

// ---------------------------------------------------------------------------------------------
// Copies

namespace {

// Builds a source whose members are set by hand to recognisable values, so that the copy tests can
// tell a member that was carried over from one that was left alone or read again from the
// elements.
std::unique_ptr<CDicomFile> SourceWithEveryGroup()
{
    ImageLayout layout;
    // Group 7FE0 gets two more elements besides the pixel data, so a copy that left out only
    // (7FE0,0010) would fail. The private group 0029 lies between 0028 and 7FE0 and separates the
    // two ways of copying: the full copy keeps it, the one that ends at 0028 drops it.
    auto file = MakeFile(layout, {testdata::Text(0x0010, 0x0010, "PN", "DOE^JANE"),
                                testdata::Text(0x0028, 0x1050, "DS", "40"),
                                testdata::Text(0x0029, 0x0010, "LO", "PRIVATE "),
                                Element(0x7FE0, 0x0001, "OV", QByteArray(8, '\0')),
                                Element(0x7FE0, 0x0008, "OF", QByteArray(4, '\0'))});
    framefiles::AddNativeFrames(*file, {QByteArray(16, '\x11')});
    file->m_strFileName = QStringLiteral("a.dcm");
    file->m_strDirectory = QStringLiteral("/x/");
    file->m_strFilePath = QStringLiteral("/x/a.dcm");
    file->m_nFileKind = 1;
    file->m_bExplicitVR = true;
    file->m_bGroupLength = false;
    // Differs on purpose from the 40 in element (0028,1050). A copy that shows 77 took over the
    // member; one that computed the window again from the element would show 40.
    file->m_Window.m_nCenter = 77;
    file->m_bHasWindow = true;
    file->m_bDecodeOnLoad = false;
    file->m_bOnDemand = true;
    file->m_bKeepPixelData = true;
    file->m_nMinValue = -5;
    file->m_nMaxValue = 900;
    file->m_nJpeg2000Format = 2;
    file->m_dPixelSpacing[0] = 0.5;
    return file;
}

} // namespace

TEST(DicomFileCopy, WithoutPixelData)
{
    const auto source = SourceWithEveryGroup();
    // The source pointer has the type CDicomFile, so this copy also takes the file's paths, modes
    // and value range, not just its elements.
    const CDicomFile copy(source.get());
    for (const CDicomTag* tag : copy.m_Tags)
        EXPECT_NE(tag->m_nGroup, 0x7FE0) << std::hex << tag->m_nElement;
    EXPECT_EQ(ValueText(copy, 0x0010, 0x0010), "DOE^JANE");
    EXPECT_NE(copy.FindTag(0x0029, 0x0010), nullptr);
    EXPECT_EQ(copy.m_strFilePath, QStringLiteral("/x/a.dcm"));
    EXPECT_EQ(copy.m_strDirectory, QStringLiteral("/x/"));
    EXPECT_EQ(copy.m_nFileKind, 1);
    EXPECT_FALSE(copy.m_bGroupLength);
    EXPECT_EQ(copy.m_Window.m_nCenter, 77);
    EXPECT_FALSE(copy.m_bDecodeOnLoad);
    EXPECT_TRUE(copy.m_bOnDemand);
    // Set in the source but not in the copy: the copy holds no pixel data, so there is nothing for
    // it to keep.
    EXPECT_FALSE(copy.m_bKeepPixelData);
    EXPECT_EQ(copy.m_nMinValue, -5);
    EXPECT_EQ(copy.m_nMaxValue, 900);
    EXPECT_EQ(copy.m_nJpeg2000Format, 2);
    // The spacing of 0.5 was set only as a member and no element carries it, so the copy has 0.
    // Compare the rows on the next line, which do come from an element.
    EXPECT_EQ(copy.m_dPixelSpacing[0], 0.0);
    EXPECT_EQ(copy.m_nRows, 4u);  // the pixel module read from the copied elements
    EXPECT_EQ(copy.GetFrameTableSize(), 0u);

    // A plain data set has no decoding mode to take: the defaults stay.
    const CDicomHeader& header = *source;
    // The same object as before, but the static type of the pointer picks the constructor for a
    // plain data set.
    const CDicomFile fromHeader(static_cast<const CDicomHeader*>(&header));
    EXPECT_FALSE(fromHeader.m_bDecodeOnLoad);
}

TEST(DicomFileCopy, HeaderUpToGroup0028)
{
    const auto source = SourceWithEveryGroup();
    CDicomFile copy;
    copy.CopyHeaderUpToGroup0028(source.get());
    for (const CDicomTag* tag : copy.m_Tags)
        EXPECT_LE(tag->m_nGroup, 0x0028) << std::hex << tag->m_nGroup;
    // Group 0028 itself is included, so the limit is "up to and including".
    EXPECT_NE(copy.FindTag(0x0028, 0x1050), nullptr);
    // Path and file kind stay as in a new file while the value range is taken over: the result
    // describes the image without claiming to be the file on disk.
    EXPECT_TRUE(copy.m_strFilePath.isEmpty());
    EXPECT_EQ(copy.m_nFileKind, 0);
    EXPECT_EQ(copy.m_nMaxValue, 900);

    // The earlier copy left elements in this object. A null source still clears them, so the call
    // replaces the contents and does not merge into them.
    copy.CopyHeaderUpToGroup0028(nullptr);
    EXPECT_TRUE(copy.m_Tags.empty());
}

// ---------------------------------------------------------------------------------------------
// Loading and saving files

class DicomFileOnDisk : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_Folder.isValid()); }

    // Saves a file with the given layout and returns its path. Frame f is filled with f + 1, so
    // frame 0 holds ones and frame 2 holds threes. Using a name again within one test replaces the
    // earlier file.
    QString Write(const char* name, const ImageLayout& layout, std::vector<CDicomTag*> extra = {})
    {
        auto file = MakeFile(layout, std::move(extra));
        const uint64_t frameBytes = file->GetFrameBufferSize();
        // Wrapping the syntax in a QByteArray compares the characters; two plain char pointers
        // would be compared by address.
        if (QByteArray(layout.syntax) == framefiles::kExplicitLittle) {
            std::vector<QByteArray> frames;
            for (uint32_t f = 0; f < layout.frames; ++f)
                frames.emplace_back(int(frameBytes), char(f + 1));
            framefiles::AddNativeFrames(*file, frames);
        } else {
            std::vector<QByteArray> fragments;
            // Each frame becomes one RLE fragment, so fragment and frame numbers agree.
            for (uint32_t f = 0; f < layout.frames; ++f)
                fragments.push_back(framefiles::RleFragment({QByteArray(int(frameBytes), char(f + 1))}));
            framefiles::AddFragments(*file, {}, fragments);
        }
        const QString path = m_Folder.filePath(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because the fatal form returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(framefiles::Save(*file, path));
        return path;
    }

    // Removes the folder and its files when the fixture is destroyed. Each test gets its own
    // fixture object and so starts with an empty folder.
    QTemporaryDir m_Folder;
};

TEST_F(DicomFileOnDisk, LoadOnDemandDropsOnlyASingleNativeFramesPixelData)
{
    struct Case {
        const char* name;
        uint32_t frames;
        const char* syntax;
        bool keep;
        bool pixelDataStays;
    };
    // Pixel data goes only when three things hold: one frame, native encoding, and no request to
    // keep it. Each of the last three rows changes one of these, and that is enough for the
    // element to stay.
    const Case cases[] = {
        {"single native", 1, framefiles::kExplicitLittle, false, false},
        {"single native kept", 1, framefiles::kExplicitLittle, true, true},
        {"two native frames", 2, framefiles::kExplicitLittle, false, true},
        {"single RLE frame", 1, framefiles::kRle, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLayout layout;
        layout.frames = c.frames;
        layout.syntax = c.syntax;
        const QString path = Write("on-demand.dcm", layout);
        CDicomFile file;
        ASSERT_TRUE(file.LoadOnDemand(path, c.keep));
        EXPECT_EQ(file.FindTag(0x7FE0, 0x0010) != nullptr, c.pixelDataStays);
        EXPECT_TRUE(file.m_bOnDemand);
        EXPECT_FALSE(file.m_bDecodeOnLoad);
        EXPECT_EQ(file.m_bKeepPixelData, c.keep);
        // The frame table already has its full size although no frame is decoded yet; the next
        // check finds its first entry empty.
        EXPECT_EQ(file.GetFrameTableSize(), c.frames);
        EXPECT_EQ(file.PeekFrameImage(0), nullptr);
        // The last frame is filled with the number of frames: index 0 holds 1 in a one-frame file
        // and index 1 holds 2 in a two-frame file. In the first case the element is gone, so the
        // pixels must be read from disk.
        const MCImage* last = file.GetFrameImage(c.frames - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(MCImage::GetBufferPixels(last->m_pBuffer)[0], c.frames);
        EXPECT_EQ(file.m_strFilePath, path);
    }
}

TEST_F(DicomFileOnDisk, PixelDataDroppedAfterTheFirstFrameDecodedFromIt)
{
    const QString path = Write("first.dcm", ImageLayout{});
    CDicomFile file;
    ASSERT_TRUE(file.LoadOnDemand(path, true));
    // Taking the image moves it out of the file object. That matters further down: with no image
    // left in the table, GetFrameImage has to decode again and cannot answer from memory.
    const std::unique_ptr<MCImage> first = file.TakeFrameImage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MCImage::GetBufferPixels(first->m_pBuffer)[0], 1);
    // Also clears the keep flag, so the object is now in the state of an on-demand load that did
    // not keep its pixel data.
    file.DropSingleFramePixelData();
    EXPECT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_FALSE(file.m_bKeepPixelData);
    // From now on the frame is read from the file: without the file it does not decode.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(file.GetFrameImage(0), nullptr);

    CDicomFile decoded;
    // Loaded without decoding and not on demand: here the element is the pixel source in memory,
    // so the same call must leave it alone.
    ASSERT_TRUE(decoded.Load(Write("decoded.dcm", ImageLayout{}), false));
    decoded.DropSingleFramePixelData();
    EXPECT_NE(decoded.FindTag(0x7FE0, 0x0010), nullptr) << "a file not on demand keeps its pixel data";
}

TEST_F(DicomFileOnDisk, LoadDecodesEverythingOrNothing)
{
    ImageLayout layout;
    layout.frames = 3;
    const QString path = Write("three.dcm", layout);

    CDicomFile decoded;
    ASSERT_TRUE(decoded.Load(path, true));
    // Once the three frames are decoded the element is dropped, and the images are the only copy
    // of the pixels in memory.
    EXPECT_EQ(decoded.FindTag(0x7FE0, 0x0010), nullptr);
    for (uint32_t f = 0; f < 3; ++f)
        ASSERT_NE(decoded.PeekFrameImage(f), nullptr) << f;
    EXPECT_EQ(decoded.m_nFileKind, 1);

    CDicomFile later;
    ASSERT_TRUE(later.Load(path, false));
    EXPECT_FALSE(later.m_bDecodeOnLoad);
    // Without decoding there is no frame table yet. The element stays, and asking for frame 2
    // below decodes from it on demand.
    EXPECT_EQ(later.GetFrameTableSize(), 0u);
    EXPECT_NE(later.FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_NE(later.GetFrameImage(2), nullptr);

    CDicomFile missing;
    EXPECT_FALSE(missing.Load(m_Folder.filePath(QStringLiteral("absent.dcm")), true));
    EXPECT_TRUE(missing.m_Tags.empty());
    EXPECT_FALSE(missing.LoadOnDemand(m_Folder.filePath(QStringLiteral("absent.dcm")), false));
    // The mode is set even though the load failed, so this flag does not tell whether a file was
    // read; the return value does.
    EXPECT_TRUE(missing.m_bOnDemand);
}

TEST_F(DicomFileOnDisk, LoadFirstFrameDecodesOnlyIt)
{
    ImageLayout layout;
    layout.frames = 3;
    const QString path = Write("first.dcm", layout);
    CDicomFile file;
    ASSERT_TRUE(file.LoadFirstFrame(path));
    const MCImage* first = file.PeekFrameImage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MCImage::GetBufferPixels(first->m_pBuffer)[0], 1);
    EXPECT_EQ(file.PeekFrameImage(1), nullptr);
    // The element must stay because frames 1 and 2 are not decoded yet and can still be needed
    // from it.
    EXPECT_NE(file.FindTag(0x7FE0, 0x0010), nullptr);
    EXPECT_FALSE(file.LoadFirstFrame(m_Folder.filePath(QStringLiteral("absent.dcm"))));
}

TEST_F(DicomFileOnDisk, SaveLeavesPaletteTablesOutOfNonPaletteImages)
{
    // Matches the descriptor {8, 0, 16}: 8 entries of 16 bits take 8 x 2 = 16 bytes.
    const QByteArray lut(16, '\x40');
    ImageLayout layout;
    const QString path = Write("grey.dcm", layout,
                               {Element(0x0028, 0x1101, "US", framefiles::Words({8, 0, 16})),
                                Element(0x0028, 0x1201, "OW", lut)});
    CDicomFile file;
    ASSERT_TRUE(file.Load(path, false));
    // Proves that loading keeps the table, so its absence from the copy can only come from saving.
    ASSERT_NE(file.FindTag(0x0028, 0x1201), nullptr);
    const QString copyPath = m_Folder.filePath(QStringLiteral("copy.dcm"));
    ASSERT_TRUE(file.SaveAs(copyPath));
    // Saving leaves the tables out of the written file only. The object in memory keeps them, and
    // it also keeps its own path instead of taking that of the copy.
    EXPECT_NE(file.FindTag(0x0028, 0x1201), nullptr);
    EXPECT_NE(file.FindTag(0x0028, 0x1101), nullptr);
    EXPECT_NE(file.FindTag(0x7FE0, 0x0010), nullptr);  // not decode-on-load: pixel data stays
    EXPECT_EQ(file.m_strFilePath, path);
    CDicomFile saved;
    ASSERT_TRUE(saved.Load(copyPath, false));
    EXPECT_EQ(saved.FindTag(0x0028, 0x1201), nullptr);
    EXPECT_EQ(saved.FindTag(0x0028, 0x1101), nullptr);
    EXPECT_NE(saved.FindTag(0x7FE0, 0x0010), nullptr);

    // A palette image keeps its tables in the file.
    ImageLayout palette;
    // Only the photometric interpretation decides whether the tables are written; the elements are
    // of the same kind as in the grey file.
    palette.photometric = "PALETTE COLOR";
    const QString palettePath = Write("palette.dcm", palette,
                                      {Element(0x0028, 0x1101, "US", framefiles::Words({8, 0, 16})),
                                       Element(0x0028, 0x1102, "US", framefiles::Words({8, 0, 16})),
                                       Element(0x0028, 0x1103, "US", framefiles::Words({8, 0, 16})),
                                       Element(0x0028, 0x1201, "OW", lut), Element(0x0028, 0x1202, "OW", lut),
                                       Element(0x0028, 0x1203, "OW", lut)});
    CDicomFile paletteFile;
    ASSERT_TRUE(paletteFile.Load(palettePath, false));
    // Writes over the grey copy at the same path, so a table found afterwards must come from this
    // save.
    ASSERT_TRUE(paletteFile.SaveAs(copyPath));
    CDicomFile paletteSaved;
    ASSERT_TRUE(paletteSaved.Load(copyPath, false));
    EXPECT_NE(paletteSaved.FindTag(0x0028, 0x1201), nullptr);
}

TEST_F(DicomFileOnDisk, SaveInDecodeOnLoadModeDropsTheRebuiltPixelDataAgain)
{
    ImageLayout layout;
    const QString path = Write("decoded.dcm", layout);
    CDicomFile file;
    ASSERT_TRUE(file.Load(path, true));
    ASSERT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr);
    // Stands in for the pixel data a write-back rebuilds from the frame images.
    framefiles::AddNativeFrames(file, {QByteArray(16, '\x22')});
    const QString copyPath = m_Folder.filePath(QStringLiteral("rebuilt.dcm"));
    ASSERT_TRUE(file.SaveAs(copyPath));
    // The element was needed only for writing. Dropping it again restores the rule of this mode
    // that the pixels are held in the frame images.
    EXPECT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr);
    CDicomFile saved;
    ASSERT_TRUE(saved.Load(copyPath, true));
    ASSERT_NE(saved.PeekFrameImage(0), nullptr);
    // The loaded image was filled with 1, so 0x22 shows that the element present at the time of
    // saving was written and not the old image.
    EXPECT_EQ(MCImage::GetBufferPixels(saved.PeekFrameImage(0)->m_pBuffer)[0], 0x22);
}

TEST(DicomFile, ResetKeepsTheModeAndTheRange)
{
    auto file = MakeFile(ImageLayout{});
    framefiles::AddNativeFrames(*file, {QByteArray(16, '\x01')});
    // Decodes the frame first, so that Reset has an image to delete and the empty table below
    // means something.
    ASSERT_NE(file->GetFrameImage(0), nullptr);
    file->m_bDecodeOnLoad = false;
    file->m_bOnDemand = true;
    file->m_bKeepPixelData = true;
    file->m_nMinValue = 3;
    file->Reset();
    EXPECT_TRUE(file->m_Tags.empty());
    EXPECT_EQ(file->m_nFrames, 0u);
    EXPECT_EQ(file->GetFrameTableSize(), 0u);
    EXPECT_FALSE(file->m_bDecodeOnLoad);
    EXPECT_TRUE(file->m_bOnDemand && file->m_bKeepPixelData);
    EXPECT_EQ(file->m_nMinValue, 3);
}

// Code that holds a file as its data set (a series, the writers) must still get the file's
// frame handling: the frame images are the pixel data of a file loaded whole.
TEST_F(DicomFileOnDisk, CallsThroughTheDataSetTakeTheFilesPath)
{
    ImageLayout layout;
    layout.frames = 2;
    const QString path = Write("through.dcm", layout);

    CDicomFile file;
    // The calls below go through this base class reference, so they reach the file's versions only
    // if the methods are virtual.
    CDicomHeader& dataSet = file;
    ASSERT_TRUE(dataSet.LoadFirstFrame(path, false));
    EXPECT_NE(file.PeekFrameImage(0), nullptr) << "the file decodes its first frame";

    // Loads into an object that already holds a file and a decoded frame; the new contents must
    // replace them.
    ASSERT_TRUE(file.Load(path, true));
    ASSERT_EQ(file.FindTag(0x7FE0, 0x0010), nullptr) << "decoded frames hold the pixels";
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(dataSet.SaveToMemory(bytes, size));
    // Takes over the malloc'd block at once, so an ASSERT that returns early below still frees it.
    const std::unique_ptr<uint8_t, decltype(&std::free)> block(bytes, &std::free);
    const QString copyPath = m_Folder.filePath(QStringLiteral("through-copy.dcm"));
    QFile copy(copyPath);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    ASSERT_EQ(copy.write(reinterpret_cast<const char*>(bytes), qint64(size)), qint64(size));
    // Closing writes out buffered data; without it the load below could find a short file.
    copy.close();
    CDicomFile reread;
    ASSERT_TRUE(reread.Load(copyPath, true));
    ASSERT_NE(reread.PeekFrameImage(1), nullptr) << "the frames were written from the images";
    EXPECT_EQ(MCImage::GetBufferPixels(reread.PeekFrameImage(1)->m_pBuffer)[0], 2);

    dataSet.Reset();
    EXPECT_EQ(file.GetFrameTableSize(), 0u) << "the file's reset deletes its frame images";
    EXPECT_TRUE(file.m_Tags.empty());
}
