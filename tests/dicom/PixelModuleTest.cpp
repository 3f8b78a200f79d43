// The pixel module: how elements fill it, the palette tables, the rescale helpers.
#include "dicom/PixelModule.h"

#include "dicom/DicomTag.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// An element list that owns its elements, built with exact value bytes.
class Elements {
public:
    // Returns the list itself so that calls can be chained. A null VR leaves the one the
    // constructor chose, and an empty value leaves the element without value bytes, which is how
    // the tests build an element that is present but empty.
    Elements& Add(uint16_t group, uint16_t element, const char* vr, const QByteArray& value)
    {
        auto tag = std::make_unique<CDicomTag>(group, element);
        if (vr)
            tag->SetVR(QString::fromLatin1(vr));
        if (!value.isEmpty())
            tag->SetValueBytes(reinterpret_cast<const uint8_t*>(value.constData()),
                               static_cast<uint32_t>(value.size()));
        // The plain pointer is taken before the ownership moves on. It stays valid when m_owned
        // grows, since only the smart pointers move and not the elements they own.
        m_list.push_back(tag.get());
        m_owned.push_back(std::move(tag));
        return *this;
    }
    // The text is taken up to its terminating zero and is not padded, so a test decides itself
    // whether a value has an odd length or a trailing space.
    Elements& Text(uint16_t group, uint16_t element, const char* vr, const char* text)
    {
        return Add(group, element, vr, QByteArray(text));
    }
    // The two bytes are copied in the byte order of the machine that runs the test.
    Elements& Short(uint16_t group, uint16_t element, uint16_t value)
    {
        return Add(group, element, "US", QByteArray(reinterpret_cast<const char*>(&value), 2));
    }
    Elements& Shorts(uint16_t group, uint16_t element, const char* vr, std::vector<uint16_t> values)
    {
        return Add(group, element, vr,
                   QByteArray(reinterpret_cast<const char*>(values.data()),
                              static_cast<qsizetype>(values.size() * 2)));
    }
    // The pointers are borrowed from this object, which has to outlive every use of the list.
    const std::vector<CDicomTag*>& List() const { return m_list; }
    // Needs at least one added element, as back() on an empty vector is undefined.
    CDicomTag* Last() const { return m_list.back(); }

private:
    std::vector<std::unique_ptr<CDicomTag>> m_owned;
    std::vector<CDicomTag*> m_list;
};

// Takes over the table: the bytes are copied first, then the buffer is released with free(), so it
// must come from malloc() and must not be used afterwards. It must hold at least the given number
// of entries. A null table gives an empty array.
QByteArray Lut(const uint8_t* table, int entries)
{
    QByteArray bytes = table ? QByteArray(reinterpret_cast<const char*>(table), entries) : QByteArray();
    std::free(const_cast<uint8_t*>(table));
    return bytes;
}

} // namespace

TEST(PixelModuleTest, ConstructionAndClearZeroEverything)
{
    CPixelModule module;
    EXPECT_EQ(module.m_nFrames, 0u);
    EXPECT_EQ(module.m_dRescaleSlope, 0.0);
    EXPECT_STREQ(module.CompressionName, "");
    // The getter reports one sample for a fresh module, so callers can multiply by it before
    // anything is read.
    EXPECT_EQ(module.GetSamplesPerPixel(), 1);

    Elements elements;
    elements.Short(0x0028, 0x0010, 4).Text(0x0028, 0x1050, "DS", "40").Text(0x0028, 0x1053, "DS", "2");
    // The descriptor announces two entries of 8 bits, matching the two data bytes, so the red
    // table really is filled.
    elements.Shorts(0x0028, 0x1101, "US", {2, 0, 8}).Add(0x0028, 0x1201, "OW", QByteArray("\x01\x02", 2));
    module.ReadPixelModule(elements.List());
    module.ReadPaletteLut(elements.List());
    // Makes sure there is a table to release; without this the null check after Clear() would
    // prove nothing.
    ASSERT_NE(module.m_RedLutData.m_pData, nullptr);
    module.Clear();
    EXPECT_EQ(module.m_nRows, 0u);
    EXPECT_EQ(module.m_nFrames, 0u);
    EXPECT_FALSE(module.m_bHasWindow);
    EXPECT_EQ(module.m_Window.m_nCenter, 0);
    EXPECT_EQ(module.m_dRescaleSlope, 0.0);
    EXPECT_EQ(module.m_RedLutData.m_pData, nullptr);
    EXPECT_EQ(module.m_RedLutDescriptor.m_nEntries, 0);
    EXPECT_STREQ(module.CompressionName, "");
}

TEST(PixelModuleTest, FrameCountDefaultsToOneWhenThereAreRows)
{
    // A count in the file wins whether or not there are rows, and its trailing space is ignored.
    // Without one, rows imply a single frame and no rows imply none.
    struct Case {
        bool rows;
        const char* frames;
        uint32_t expected;
    } cases[] = {{true, nullptr, 1}, {false, nullptr, 0}, {true, "7 ", 7}, {false, "3 ", 3}};
    for (const Case& c : cases) {
        Elements elements;
        if (c.frames)
            elements.Text(0x0028, 0x0008, "IS", c.frames);
        if (c.rows)
            elements.Short(0x0028, 0x0010, 64);
        CPixelModule module;
        module.ReadPixelModule(elements.List());
        EXPECT_EQ(module.m_nFrames, c.expected) << c.rows << " " << (c.frames ? c.frames : "-");
    }
}

TEST(PixelModuleTest, ImageDescriptionIsRead)
{
    Elements elements;
    elements.Short(0x0020, 0x0013, 12);
    elements.Short(0x0028, 0x0002, 3).Short(0x0028, 0x0006, 1).Short(0x0028, 0x0010, 480);
    elements.Short(0x0028, 0x0011, 640).Short(0x0028, 0x0100, 16).Short(0x0028, 0x0101, 12);
    elements.Short(0x0028, 0x0102, 11).Short(0x0028, 0x0103, 1);
    CPixelModule module;
    module.ReadPixelModule(elements.List());
    EXPECT_EQ(module.m_nInstanceNumber, 12);
    EXPECT_EQ(module.m_nSamplesPerPixel, 3);
    EXPECT_EQ(module.m_nPlanarConfiguration, 1);
    EXPECT_EQ(module.m_nRows, 480u);
    EXPECT_EQ(module.m_nColumns, 640u);
    EXPECT_EQ(module.m_nBitsAllocated, 16);
    EXPECT_EQ(module.m_nBitsStored, 12);
    EXPECT_EQ(module.m_nHighBit, 11);
    EXPECT_EQ(module.m_nPixelRepresentation, 1);
    // No transfer syntax element was added, and its absence counts as uncompressed.
    EXPECT_STREQ(module.CompressionName, "NONE");
}

TEST(PixelModuleTest, ReadingStopsAfterGroup0028AndKeepsAbsentValues)
{
    Elements elements;
    // The columns come after an element of group 0029 on purpose. Reading stops there, so they
    // keep their zero although the element is in the list.
    elements.Short(0x0028, 0x0010, 3).Text(0x0029, 0x0010, "LO", "X").Short(0x0028, 0x0011, 5);
    CPixelModule module;
    // No element sets this value, so it shows that reading does not clear the module first. A
    // module that is used again needs Clear() to lose its old values.
    module.m_nBitsAllocated = 8;
    module.ReadPixelModule(elements.List());
    EXPECT_EQ(module.m_nRows, 3u);
    EXPECT_EQ(module.m_nColumns, 0u);
    EXPECT_EQ(module.m_nBitsAllocated, 8);
}

TEST(PixelModuleTest, CompressionNameFollowsTheTransferSyntax)
{
    // An absent syntax is "NONE", but one that is present and empty is "UNKNOWN". Some longer
    // identifiers that merely begin like an uncompressed syntax also count as "NONE", and a
    // trailing space does not hinder a match.
    struct Case {
        const char* syntax;  // null: no (0002,0010)
        const char* name;
    } cases[] = {
        {nullptr, "NONE"},
        {"", "UNKNOWN"},
        {"1.2.840.10008.1.2", "NONE"},
        {"1.2.840.10008.1.2.1.99", "NONE"},
        {"1.2.840.10008.1.2.2", "NONE"},
        {"1.2.840.10008.1.20", "NONE"},
        {"1.2.840.10008.1.2.4.50", "JPEG"},
        {"1.2.840.10008.1.2.4.64", "JPEG"},
        {"1.2.840.10008.1.2.4.59", "JPEG Lossless"},
        {"1.2.840.10008.1.2.4.70 ", "JPEG Lossless"},
        {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless"},
        {"1.2.840.10008.1.2.4.81", "JPEG-LS Lossy"},
        {"1.2.840.10008.1.2.4.90", "JPEG2000 Lossless"},
        {"1.2.840.10008.1.2.4.91", "JPEG2000 Lossy"},
        {"1.2.840.10008.1.2.5", "RLE"},
        {"1.2.840.10008.1.2.4.100", "UNKNOWN"},
        {"1.2.3.4", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        Elements elements;
        if (c.syntax)
            elements.Add(0x0002, 0x0010, "UI", QByteArray(c.syntax));
        elements.Short(0x0028, 0x0010, 1);
        CPixelModule module;
        // The old name is set so that the "NONE" and "UNKNOWN" rows show it being overwritten and
        // not merely left alone.
        std::strcpy(module.CompressionName, "JPEG");
        module.ReadPixelModule(elements.List());
        EXPECT_STREQ(module.CompressionName, c.name) << (c.syntax ? c.syntax : "(none)");
    }
}

TEST(PixelModuleTest, PixelAspectRatio)
{
    // The value is first number over second, so 4\3 gives 1.333. Ratios of 0.05 and 20 are
    // refused, as are a zero on either side, a missing number, a separator other than the
    // backslash and an overlong text. Refusing means the earlier value stays.
    struct Case {
        QByteArray value;
        double expected;  // the previous value 0.5 when nothing is set
    } cases[] = {
        {"1\\1", 1.0},       {"4\\3", 4.0 / 3.0}, {"3\\4", 0.75},   {"1\\20", 0.5},
        {"20\\1", 0.5},      {"1/1", 0.5},        {"\\1", 0.5},     {"2", 0.5},
        {"0\\1", 0.5},       {"1\\0", 0.5},       {"1.5\\1 ", 1.5}, {QByteArray(130, '1'), 0.5},
    };
    for (const Case& c : cases) {
        Elements elements;
        elements.Add(0x0028, 0x0034, "IS", c.value);
        CPixelModule module;
        // No accepted row yields 0.5, so this value can only mean that nothing was set.
        module.m_dPixelAspect = 0.5;
        module.ReadPixelModuleElement(elements.Last());
        EXPECT_DOUBLE_EQ(module.m_dPixelAspect, c.expected) << c.value.constData();
    }
}

TEST(PixelModuleTest, RescaleAndWindow)
{
    // A slope of zero is stored as 1. Slope 1 with intercept 0 changes nothing and so does not
    // count as a rescale. An intercept alone does count, and the slope then stays at zero, which
    // RescaleValue() has to cope with.
    struct Case {
        const char* slope;  // null: absent
        const char* intercept;
        bool hasRescale;
        double storedSlope;
    } cases[] = {
        {"0", nullptr, false, 1.0},        {"1", "-1024", true, 1.0}, {"1", "0", false, 1.0},
        {"2.5", "0", true, 2.5},           {nullptr, "-1024", true, 0.0},
    };
    for (const Case& c : cases) {
        Elements elements;
        if (c.intercept)
            elements.Text(0x0028, 0x1052, "DS", c.intercept);
        if (c.slope)
            elements.Text(0x0028, 0x1053, "DS", c.slope);
        CPixelModule module;
        module.ReadPixelModule(elements.List());
        EXPECT_EQ(module.m_bHasRescale, c.hasRescale) << c.slope << " " << c.intercept;
        EXPECT_DOUBLE_EQ(module.m_dRescaleSlope, c.storedSlope);
    }

    CPixelModule module;
    // Without the rescale flag the value passes through unchanged, although the slope of a fresh
    // module is zero.
    EXPECT_EQ(module.RescaleValue(100), 100);
    module.m_bHasRescale = true;
    module.m_dRescaleSlope = 0;  // taken as 1
    module.m_dRescaleIntercept = -1024;
    // 1000 times 1 minus 1024 is -24. Using the zero slope as it stands would turn every value
    // into the intercept.
    EXPECT_EQ(module.RescaleValue(1000), -24);
    module.m_dRescaleSlope = -0.5;
    EXPECT_EQ(module.RescaleValue(3), -1025);  // -1025.5 truncated toward zero
    // A width takes neither the intercept nor the sign of the slope: 401 times 0.5 is 200.5, cut
    // to 200.
    EXPECT_EQ(module.RescaleWidth(401), 200);
    module.m_Window.m_nCenter = 2048;
    // The center is rescaled like a pixel value: 2048 times -0.5 is -1024, and the intercept takes
    // it to -2048.
    EXPECT_EQ(module.GetRescaledWindowCenter(), -2048);
}

TEST(PixelModuleTest, WindowValuesAreTheFirstNumbers)
{
    Elements elements;
    // Both elements may hold several values separated by backslashes. Only the first is used, and
    // its fraction is cut off and not rounded: 40.7 becomes 40.
    elements.Text(0x0028, 0x1050, "DS", "40.7\\50").Text(0x0028, 0x1051, "DS", "400\\350");
    elements.Text(0x0028, 0x1054, "LO", "HU");
    CPixelModule module;
    module.ReadPixelModule(elements.List());
    EXPECT_TRUE(module.m_bHasWindow);
    EXPECT_EQ(module.m_Window.m_nCenter, 40);
    EXPECT_EQ(module.m_Window.m_nWidth, 400);
    // The text "HU" leaves the rescale type at zero.
    EXPECT_EQ(module.m_nRescaleType, 0);
    // The free functions find the same numbers straight from an element list, without a module,
    // and give 0 when the element is absent.
    EXPECT_EQ(FindWindowCenter(elements.List()), 40);
    EXPECT_EQ(FindWindowWidth(elements.List()), 400);
    EXPECT_EQ(FindWindowWidth({}), 0);
}

TEST(PixelModuleTest, FrameTimeByVR)
{
    const float asFloat = 33.5f;
    const double asDouble = 40.25;
    // The VR decides how the bytes are read: text for DS, a 4-byte float for FL, an 8-byte double
    // for FD. An IS value is ignored, so the 7.0 set beforehand remains.
    struct Case {
        const char* vr;
        QByteArray value;
        double expected;
    } cases[] = {
        {"DS", "33.3", 33.3},
        {"FL", QByteArray(reinterpret_cast<const char*>(&asFloat), 4), 33.5},
        {"FD", QByteArray(reinterpret_cast<const char*>(&asDouble), 8), 40.25},
        {"IS", "12", 7.0},
    };
    for (const Case& c : cases) {
        Elements elements;
        elements.Add(0x0018, 0x1063, c.vr, c.value);
        CPixelModule module;
        module.m_dFrameTime = 7.0;
        module.ReadPixelModuleElement(elements.Last());
        EXPECT_DOUBLE_EQ(module.m_dFrameTime, c.expected) << c.vr;
    }
}

TEST(PixelModuleTest, PixelValueRangeVRFollowsThePixelRepresentation)
{
    // For signed pixels US becomes SS and OW is kept; for unsigned pixels OW becomes US and SS is
    // kept. The reader changes the VR of the element passed in, so the caller's data set sees the
    // result.
    struct Case {
        int8_t representation;
        const char* vr;
        const char* expected;
    } cases[] = {{1, "US", "SS"}, {1, "SS", "SS"}, {1, "OW", "OW"},
                 {0, "SS", "SS"}, {0, "OW", "US"}, {0, "US", "US"}};
    for (const Case& c : cases) {
        Elements elements;
        elements.Add(0x0028, 0x0106, c.vr, QByteArray("\x01\x00", 2));
        CPixelModule module;
        // The representation must be known before this element is read. In a list sorted by tag it
        // is, as (0028,0103) comes before (0028,0106).
        module.m_nPixelRepresentation = c.representation;
        module.ReadPixelModuleElement(elements.Last());
        EXPECT_EQ(elements.Last()->GetTagVR(), QString::fromLatin1(c.expected))
            << int(c.representation) << " " << c.vr;
    }
}

TEST(PixelModuleTest, PaletteTables)
{
    // 16-bit table without an entry count: the count comes from the data length.
    {
        Elements elements;
        // An entry count of 65536 does not fit in the 16-bit descriptor and is written as 0. The
        // 131072 data bytes at two bytes per entry give the count back.
        for (uint16_t colour = 0; colour < 3; ++colour)
            elements.Shorts(0x0028, 0x1101 + colour, "US", {0, 0, 16});
        for (uint16_t colour = 0; colour < 3; ++colour)
            elements.Add(0x0028, 0x1201 + colour, "OW", QByteArray(131072, '\x10'));
        CPixelModule module;
        ASSERT_TRUE(module.ReadPaletteLut(elements.List()));
        EXPECT_EQ(module.m_RedLutDescriptor.m_nEntries, 65536);
        EXPECT_EQ(module.m_BlueLutData.m_nLength, 131072u);
    }
    // Unequal entry counts read, but are no palette.
    {
        Elements elements;
        elements.Shorts(0x0028, 0x1101, "US", {256, 0, 8}).Shorts(0x0028, 0x1102, "US", {256, 0, 8});
        elements.Shorts(0x0028, 0x1103, "US", {255, 0, 8});
        elements.Add(0x0028, 0x1201, "OW", QByteArray(256, 'r')).Add(0x0028, 0x1202, "OW", QByteArray(256, 'g'));
        elements.Add(0x0028, 0x1203, "OW", QByteArray(255, 'b'));
        CPixelModule module;
        // The result says whether the three tables form a usable palette, not whether anything was
        // read. The tables that were read stay in the module even when it is false.
        EXPECT_FALSE(module.ReadPaletteLut(elements.List()));
        EXPECT_NE(module.m_GreenLutData.m_pData, nullptr);
    }
    // Malformed descriptors and data.
    struct Bad {
        const char* name;
        QByteArray descriptor;
        QByteArray data;
    } bad[] = {
        {"descriptor of 4 bytes", QByteArray("\x00\x01\x00\x00", 4), QByteArray(256, 'x')},
        {"empty data", QByteArray("\x00\x01\x00\x00\x08\x00", 6), QByteArray()},
        {"data fits no bit depth", QByteArray("\x00\x01\x00\x00\x08\x00", 6), QByteArray(768, 'x')},
    };
    for (const Bad& c : bad) {
        Elements elements;
        elements.Add(0x0028, 0x1101, "US", c.descriptor);
        elements.Add(0x0028, 0x1201, "OW", c.data);
        CPixelModule module;
        EXPECT_FALSE(module.ReadPaletteLut(elements.List())) << c.name;
    }
    // Data that disagrees with an 8-bit descriptor is taken as 16 bits; a later table replaces
    // the earlier one.
    {
        Elements elements;
        // Four entries of 8 bits would need 4 bytes; the 8 given make two per entry.
        elements.Shorts(0x0028, 0x1101, "US", {4, 0, 8}).Add(0x0028, 0x1201, "OW", QByteArray(8, 'a'));
        // The same red table under a second element number. Its first entry is the bytes 00 10, or
        // 0x1000, whose high byte is the 0x10 expected below.
        elements.Add(0x0028, 0x1211, "OW", QByteArray("\x00\x10\x00\x20\x00\x30\x00\x40", 8));
        CPixelModule module;
        EXPECT_FALSE(module.ReadPaletteLut(elements.List()));  // green and blue have none
        EXPECT_EQ(module.m_RedLutDescriptor.m_nBits, 16);
        EXPECT_EQ(Lut(module.GetRedLut8(), 4), QByteArray("\x10\x20\x30\x40", 4));
    }
}

TEST(PixelModuleTest, EightBitTables)
{
    // A 16-bit table normally gives its high bytes: 0x1234 becomes 0x12. If its values all lie
    // below 256 the high bytes would all be zero, so the low bytes are used. An unsupported depth
    // ignores the data and counts up from 0, and entries beyond the data are zero.
    struct Case {
        const char* name;
        int entries;
        int16_t bits;
        QByteArray data;
        QByteArray expected;
    } cases[] = {
        {"8-bit copy", 3, 8, QByteArray("\x05\x06\x07", 3), QByteArray("\x05\x06\x07", 3)},
        {"16-bit high bytes", 2, 16, QByteArray("\x34\x12\x78\x56", 4), QByteArray("\x12\x56", 2)},
        {"16-bit below 256: low bytes", 2, 16, QByteArray("\x34\x00\x78\x00", 4), QByteArray("\x34\x78", 2)},
        {"other depth: identity ramp", 3, 12, QByteArray("\xFF\xFF\xFF", 3), QByteArray("\x00\x01\x02", 3)},
        {"more entries than data", 4, 16, QByteArray("\x00\x01", 2), QByteArray("\x01\x00\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        CPixelModule module;
        module.m_RedLutDescriptor.m_nEntries = c.entries;
        module.m_RedLutDescriptor.m_nBits = c.bits;
        // The buffer is handed to the module, and the test does not free it. Only the separate
        // table returned by GetRedLut8() is released here, inside Lut().
        module.m_RedLutData.m_pData = static_cast<uint8_t*>(std::malloc(c.data.size()));
        std::memcpy(module.m_RedLutData.m_pData, c.data.constData(), c.data.size());
        module.m_RedLutData.m_nLength = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(Lut(module.GetRedLut8(), c.entries), c.expected) << c.name;
        // A colour without table data gives null, so callers have to check before reading entries.
        EXPECT_EQ(module.GetGreenLut8(), nullptr);
    }
}
