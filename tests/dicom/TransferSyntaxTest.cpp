// Transfer syntax detection and the meta information a data set is given before it is saved
// as a Part 10 file.
#include "dicom/DicomHeader.h"

#include "DataSetBuilder.h"
#include "dicom/DicomTag.h"
#include "dicom/UidGenerator.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// An element holding exactly these bytes (no padding or UID clean-up).
CDicomTag* Exact(uint16_t group, uint16_t element, const QByteArray& bytes)
{
    auto* tag = new CDicomTag(group, element);
    // malloc(0) may return a null pointer, so an empty value still gets a buffer of one byte,
    // while the length passed on stays 0.
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    std::memcpy(buffer, bytes.constData(), bytes.size());
    // The length is narrowed to 16 bits, so a value must stay below 65536 bytes. The buffer goes
    // to the element and is not freed here.
    tag->AttachValue(static_cast<uint16_t>(bytes.size()), 0, buffer);
    return tag;
}

// An element of these text bytes, as the reader would make it (the dictionary's VR).
CDicomTag* PlainText(uint16_t group, uint16_t element, const char* text)
{
    // The length comes from strlen, so the text ends at its first NUL. A value with a NUL of its
    // own has to be built with Exact.
    return new CDicomTag(group, element, static_cast<uint32_t>(std::strlen(text)),
                         reinterpret_cast<const uint8_t*>(text));
}

using testdata::ValueOf;

// The value without its trailing NUL or space pad.
QByteArray TextOf(const CDicomTag* element)
{
    // Works on a copy, so the element keeps its padding. Tests that care about the pad itself
    // compare ValueOf instead.
    QByteArray value = ValueOf(element);
    while (!value.isEmpty() && (value.back() == '\0' || value.back() == ' '))
        value.chop(1);
    return value;
}

// A small image data set without meta information.
void FillImage(CDicomHeader& header, uint16_t bitsAllocated)
{
    // Starts as false so that a test can see AddMetaInformation turn it on.
    header.m_bGroupLength = false;
    header.AttachTag(PlainText(0x0008, 0x0060, "OT"));
    header.AttachTag(PlainText(0x0010, 0x0010, "DOE^JOHN"));
    // The value is the two bytes of the number as they lie in memory, in the byte order of the
    // host.
    header.AttachTag(
        new CDicomTag(0x0028, 0x0100, 2, reinterpret_cast<const uint8_t*>(&bitsAllocated)));
    // Comes after the elements are attached, because the pixel module is read from the list passed
    // in.
    header.ReadPixelModule(header.m_Tags);
}

} // namespace

TEST(TransferSyntaxTest, DetectionFromTheSyntaxValue)
{
    struct Case {
        // A value with a NUL pad is given with its length, as in 17 characters plus the NUL for
        // 18. Without the length the QByteArray would end before the NUL and the pad would not be
        // tested.
        QByteArray uid;
        bool explicitVR;
        bool littleEndian;
    } cases[] = {
        {"1.2.840.10008.1.2.1", true, true},
        {"1.2.840.10008.1.2.2", true, false},
        {QByteArray("1.2.840.10008.1.2\0", 18), false, true},
        {"1.2.840.10008.1.20", false, true},
        {"1.2.840.10008.1.2.4.50", true, true},
        {"1.2.840.10008.1.2.1.99", true, true},
        {"1.2.840.10008.1.2.4.90", true, true},
        {"1.2.3.4", false, true},
        {"", false, true},
        // Padding with spaces (some writers do) does not change the meaning.
        {"1.2.840.10008.1.2 ", false, true},
        {"1.2.840.10008.1.2.2 ", true, false},
        {" 1.2.840.10008.1.20 ", false, true},
        {QByteArray("1.2.840.10008.1.2.2\0", 20), true, false},
    };
    // Of the values below, only 1.2.840.10008.1.2.2 gives big endian. The others that continue
    // 1.2.840.10008.1.2 with a dot give explicit little endian, compressed ones included.
    // 1.2.840.10008.1.20 shares the leading characters but has a different last component, so it
    // counts as unknown, and unknown or empty values give implicit little endian.
    for (const Case& c : cases) {
        CDicomHeader header;
        // Set to the opposite of the expected result, so the case passes only if detection really
        // writes the flag.
        header.m_bExplicitVR = !c.explicitVR;
        header.m_bLittleEndian = false;
        header.m_Tags.push_back(Exact(0x0002, 0x0010, c.uid));
        header.DetectTransferSyntax();
        EXPECT_EQ(header.m_bExplicitVR, c.explicitVR) << c.uid.constData();
        EXPECT_EQ(header.m_bLittleEndian, c.littleEndian) << c.uid.constData();
    }
}

TEST(TransferSyntaxTest, FlagsStayWithoutASyntaxInTheMetaGroup)
{
    CDicomHeader header;
    // Both flags start as false, and the syntax used below would turn both on, so any use of it
    // would show.
    header.m_bExplicitVR = false;
    header.m_bLittleEndian = false;
    // The first call runs on an empty list, which must leave the flags alone just as a list
    // without a usable syntax does.
    header.DetectTransferSyntax();
    header.m_Tags.push_back(PlainText(0x0002, 0x0002, "1.2.3"));
    header.m_Tags.push_back(PlainText(0x0008, 0x0060, "CT"));
    header.m_Tags.push_back(Exact(0x0002, 0x0010, "1.2.840.10008.1.2.1"));  // after group 0008
    header.DetectTransferSyntax();
    EXPECT_FALSE(header.m_bExplicitVR);
    EXPECT_FALSE(header.m_bLittleEndian);
}

TEST(TransferSyntaxTest, MetaInformationOfANewFile)
{
    CDicomHeader header;
    // This data set has no SOP class or instance UID, so both have to be supplied: the class
    // becomes Secondary Capture Image Storage and the instance UID is generated.
    FillImage(header, 16);
    header.AddMetaInformation(QStringLiteral("  1.2.840.10008.1.2  "));
    EXPECT_TRUE(header.m_bHasMeta);
    EXPECT_TRUE(header.m_bGroupLength);
    EXPECT_STREQ(header.m_Magic, "DICM");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(header.m_Preamble), 128), QByteArray(128, '\0'));

    const CDicomTag* version = header.FindTag(0x0002, 0x0001);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(ValueOf(version), QByteArray("\x00\x01", 2));
    // The version is binary with VR OB, whose explicit form has a 32-bit length field. Its two
    // bytes are therefore counted in the long length and the short one stays 0.
    EXPECT_EQ(version->m_Data.m_nShortLength, 0u);
    EXPECT_EQ(version->m_Data.m_nLongLength, 2u);

    // Explicit VR data set: the implicit syntax asked for becomes explicit little endian.
    EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0010)), QByteArray("1.2.840.10008.1.2.1"));
    EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0002)), QByteArray("1.2.840.10008.5.1.4.1.1.7"));
    const QByteArray instance = TextOf(header.FindTag(0x0002, 0x0003));
    // Either start is valid, because GenerateUid switches to the "2.25." form when the configured
    // root leaves no room for the rest of the UID.
    EXPECT_TRUE(instance.startsWith(g_InstanceUidRoot.toLatin1()) || instance.startsWith("2.25."));
    EXPECT_LE(instance.size(), 64);
    EXPECT_FALSE(TextOf(header.FindTag(0x0002, 0x0012)).isEmpty());
    // Compared with its padding: this text has 16 characters and needs none, while the nine of the
    // next one get a space to reach an even length.
    EXPECT_EQ(ValueOf(header.FindTag(0x0002, 0x0013)), QByteArray("KANDRELIX_201403"));
    EXPECT_EQ(ValueOf(header.FindTag(0x0002, 0x0016)), QByteArray("KANDRELIX "));
    // The UID has 19 characters, so one pad byte brings the stored length to 20.
    EXPECT_EQ(header.FindTag(0x0002, 0x0010)->m_Data.m_nShortLength, 20u);

    // Bits Stored and High Bit follow Bits Allocated.
    EXPECT_EQ(header.FindTag(0x0028, 0x0101)->GetIntValue(), 16);
    // The high bit is counted from 0, so 16 stored bits give 15. The header field has to follow
    // the element, which the next check covers.
    EXPECT_EQ(header.FindTag(0x0028, 0x0102)->GetIntValue(), 15);
    EXPECT_EQ(header.m_nHighBit, 15);

    // The group length covers the six text elements and the version.
    const CDicomTag* groupLength = header.FindTag(0x0002, 0x0000);
    ASSERT_NE(groupLength, nullptr);
    // The group length counts the encoded bytes that come after it, so element 0000 itself is left
    // out of the sum.
    uint32_t sum = 0;
    for (const CDicomTag* element : header.m_Tags)
        if (element->m_nGroup == 0x0002 && element->m_nElement != 0)
            sum += header.ComputeEncodedLength(const_cast<CDicomTag*>(element));
    uint32_t stored = 0;
    std::memcpy(&stored, groupLength->m_Data.m_pValue, 4);
    EXPECT_EQ(stored, sum);
    // The group length has to lead the list, since a reader uses it to find the end of the meta
    // group.
    EXPECT_EQ(header.m_Tags.front(), groupLength);

    // Once a data set has meta information, nothing changes it here.
    header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.2"));
    EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0010)), QByteArray("1.2.840.10008.1.2.1"));
}

TEST(TransferSyntaxTest, SyntaxAgreesWithTheEncoding)
{
    // The encoding of the data set decides, and the syntax asked for is kept only when it agrees.
    // An implicit data set asked for explicit is recorded as implicit, because the recorded syntax
    // must describe the bytes that follow.
    struct Case {
        const char* name;
        bool explicitVR;
        bool littleEndian;
        const char* asked;
        const char* recorded;
    } cases[] = {
        {"explicit asked implicit", true, true, "1.2.840.10008.1.2", "1.2.840.10008.1.2.1"},
        {"implicit asked explicit", false, true, "1.2.840.10008.1.2.1", "1.2.840.10008.1.2"},
        {"implicit asked implicit", false, true, "1.2.840.10008.1.2", "1.2.840.10008.1.2"},
        {"big endian, whatever asked", false, false, "1.2.840.10008.1.2", "1.2.840.10008.1.2.2"},
        {"compressed kept", true, true, "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.50"},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        FillImage(header, 8);
        // Set after FillImage and before the meta information is added, since the flags are what
        // the requested syntax is checked against.
        header.m_bExplicitVR = c.explicitVR;
        header.m_bLittleEndian = c.littleEndian;
        header.AddMetaInformation(QString::fromLatin1(c.asked));
        EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0010)), QByteArray(c.recorded)) << c.name;
        // DICOM defines big endian only with explicit VR, so a big endian data set that starts as
        // implicit must have its flag turned on to match the recorded syntax.
        if (!c.littleEndian) {
            EXPECT_TRUE(header.m_bExplicitVR) << c.name;
        }
    }
}

// A group 0002 element in the list does not by itself count as having meta information. The group
// is still rebuilt here, whereas a second call after AddMetaInformation has run changes nothing.
TEST(TransferSyntaxTest, SopClassAndInstanceComeFromTheDataSet)
{
    CDicomHeader header;
    FillImage(header, 8);
    header.AttachTag(PlainText(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.2"));
    header.AttachTag(PlainText(0x0008, 0x0018, "1.2.3.4.5"));
    // An old meta group and group 0000 elements at the front are replaced.
    header.AttachTag(PlainText(0x0002, 0x0013, "OLD"));
    // Inserted straight into the vector to put it ahead of everything else, including the old meta
    // element.
    header.m_Tags.insert(header.m_Tags.begin(), new CDicomTag(0x0000, 0x0000));
    header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
    EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0002)), QByteArray("1.2.840.10008.5.1.4.1.1.2"));
    EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0003)), QByteArray("1.2.3.4.5"));
    EXPECT_EQ(ValueOf(header.FindTag(0x0002, 0x0013)), QByteArray("KANDRELIX_201403"));
    EXPECT_EQ(header.FindTag(0x0000, 0x0000), nullptr);
}

// Bits Stored and High Bit are derived from Bits Allocated, and this data set has none. Meta
// information is added all the same.
TEST(TransferSyntaxTest, NoBitDepthsForDataSetsWithoutAnImage)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    header.AttachTag(PlainText(0x0008, 0x0060, "SR"));
    header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
    EXPECT_TRUE(header.m_bHasMeta);
    EXPECT_EQ(header.FindTag(0x0028, 0x0101), nullptr);
    EXPECT_EQ(header.FindTag(0x0028, 0x0102), nullptr);

    // An empty data set gets nothing at all.
    CDicomHeader empty;
    empty.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
    // The flag stays false along with the empty list, so the header does not claim meta
    // information it lacks.
    EXPECT_FALSE(empty.m_bHasMeta);
    EXPECT_TRUE(empty.m_Tags.empty());
}

TEST(TransferSyntaxTest, EnsureMetaInformationUsesTheVRForm)
{
    // Without a syntax to ask for, the explicit VR flag alone picks between the two little endian
    // syntaxes.
    for (const bool explicitVR : {true, false}) {
        CDicomHeader header;
        FillImage(header, 8);
        header.m_bExplicitVR = explicitVR;
        header.EnsureMetaInformation();
        EXPECT_EQ(TextOf(header.FindTag(0x0002, 0x0010)),
                  QByteArray(explicitVR ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2"));
    }
}

TEST(TransferSyntaxTest, PlanarConfiguration)
{
    CDicomHeader header;
    header.m_bGroupLength = false;
    // The header has no such element yet, so the first call has to create it as well as set the
    // field.
    EXPECT_TRUE(header.SetPlanarConfiguration(1));
    EXPECT_EQ(header.m_nPlanarConfiguration, 1);
    EXPECT_EQ(header.FindTag(0x0028, 0x0006)->GetIntValue(), 1);
    // Only 0 and 1 are accepted. A refused value must leave both the element and the field at 1,
    // so that the two keep agreeing.
    EXPECT_FALSE(header.SetPlanarConfiguration(2));
    EXPECT_EQ(header.FindTag(0x0028, 0x0006)->GetIntValue(), 1);
    EXPECT_EQ(header.m_nPlanarConfiguration, 1);
    EXPECT_TRUE(header.SetPlanarConfiguration(0));
    EXPECT_EQ(header.FindTag(0x0028, 0x0006)->GetIntValue(), 0);
}
