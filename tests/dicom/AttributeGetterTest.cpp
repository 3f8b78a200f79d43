/*
 * Checks how CDicomHeader answers questions about a data set, from plain texts to yes-or-no
 * predicates about syntax, colour and modality. The tests build small headers in memory with Fill,
 * then call the getters, often through tables of member pointers, so that one loop puts the same
 * question to many of them. Answers come from top-level elements first; for some questions a
 * related element or the header's own pixel fields step in when the element is absent. Each case
 * uses its own header, so no value carries over to the next.
 */
#include "DataSetBuilder.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>

using namespace testdata;

namespace {

using Getter = QString (CDicomHeader::*)() const;
using Predicate = bool (CDicomHeader::*)() const;

} // namespace

TEST(AttributeGetters, TextGettersReadTheirElementTrimmed)
{
    struct Case {
        const char* label;
        Getter getter;
        uint16_t group, element;
        const char* vr;
    };
    // The description getters come in pairs that read the same element and must agree on this
    // plain text. A new text getter needs only a row here to go through all three states below.
    const QList<Case> cases = {
        {"patient name", &CDicomHeader::GetPatientName, 0x0010, 0x0010, "PN"},
        {"patient id", &CDicomHeader::GetPatientId, 0x0010, 0x0020, "LO"},
        {"birth date", &CDicomHeader::GetPatientBirthDate, 0x0010, 0x0030, "DA"},
        {"modality", &CDicomHeader::GetModality, 0x0008, 0x0060, "CS"},
        {"study date", &CDicomHeader::GetStudyDate, 0x0008, 0x0020, "DA"},
        {"study id", &CDicomHeader::GetStudyId, 0x0020, 0x0010, "SH"},
        {"study uid", &CDicomHeader::GetStudyInstanceUid, 0x0020, 0x000D, "UI"},
        {"study description", &CDicomHeader::GetStudyDescription, 0x0008, 0x1030, "LO"},
        {"study description text", &CDicomHeader::GetStudyDescriptionText, 0x0008, 0x1030, "LO"},
        {"series uid", &CDicomHeader::GetSeriesInstanceUid, 0x0020, 0x000E, "UI"},
        {"series description", &CDicomHeader::GetSeriesDescription, 0x0008, 0x103E, "LO"},
        {"series description text", &CDicomHeader::GetSeriesDescriptionText, 0x0008, 0x103E, "LO"},
        {"series date", &CDicomHeader::GetSeriesDate, 0x0008, 0x0021, "DA"},
        {"series number", &CDicomHeader::GetSeriesNumber, 0x0020, 0x0011, "IS"},
        {"frame of reference", &CDicomHeader::GetFrameOfReferenceUid, 0x0020, 0x0052, "UI"},
        {"image type", &CDicomHeader::GetImageType, 0x0008, 0x0008, "CS"},
        {"acquisition date", &CDicomHeader::GetAcquisitionDate, 0x0008, 0x0022, "DA"},
        {"acquisition time", &CDicomHeader::GetAcquisitionTime, 0x0008, 0x0032, "TM"},
        {"photometric", &CDicomHeader::GetPhotometricInterpretation, 0x0028, 0x0004, "CS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader absent;
        // An unrelated element keeps the header from being empty, so the getter has to search and
        // find nothing. The acquisition getters also find no series value to fall back to.
        Fill(absent, {Text(0x0008, 0x0005, "CS", "ISO_IR 100")});
        EXPECT_EQ((absent.*c.getter)(), QString());

        CDicomHeader present;
        // White space goes from both ends, tabs and line ends included, while the backslash
        // between values stays: the getter returns the whole text, not its first value. The same
        // text serves dates and UIDs too, so no getter may check the format.
        Fill(present, {Text(c.group, c.element, c.vr, " \tA1\\B2 \r\n")});
        EXPECT_EQ((present.*c.getter)(), QStringLiteral("A1\\B2"));

        CDicomHeader empty;
        // The element is present with length zero. Comparing with QString() accepts a null and an
        // empty string alike, so callers cannot rely on telling this from an absent element.
        Fill(empty, {Element(c.group, c.element, c.vr, QByteArray())});
        EXPECT_EQ((empty.*c.getter)(), QString());
    }
}

TEST(AttributeGetters, OnlyTheTopLevelIsSearched)
{
    CDicomHeader header;
    // The name exists only inside a sequence item. A search that went down into items would return
    // INNER^NAME, the name of another context.
    Fill(header, {Sequence(0x0008, 0x1115, {Item({Text(0x0010, 0x0010, "PN", "INNER^NAME")})})});
    EXPECT_EQ(header.GetPatientName(), QString());
}

TEST(AttributeGetters, PatientSexOfThreeCharactersOrMoreIsOther)
{
    // One letter with its padding space is returned trimmed, so "M " gives M. Longer words such as
    // MALE become O and are not shortened to their first letter. An empty value stays empty and
    // does not turn into O.
    const QList<std::pair<const char*, const char*>> cases = {
        {"M", "M"}, {"M ", "M"}, {"F ", "F"}, {"MALE", "O"}, {"FEMALE", "O"}, {" O ", "O"}, {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        CDicomHeader header;
        Fill(header, {Text(0x0010, 0x0040, "CS", stored)});
        EXPECT_EQ(header.GetPatientSex(), QString::fromLatin1(expected)) << '"' << stored << '"';
    }
    CDicomHeader absent;
    EXPECT_EQ(absent.GetPatientSex(), QString());
}

TEST(AttributeGetters, AcquisitionDateAndTimeFallBackToTheSeries)
{
    CDicomHeader seriesOnly;
    Fill(seriesOnly, {Text(0x0008, 0x0021, "DA", "20240102"), Text(0x0008, 0x0031, "TM", "101500")});
    EXPECT_EQ(seriesOnly.GetAcquisitionDate(), QStringLiteral("20240102"));
    EXPECT_EQ(seriesOnly.GetAcquisitionTime(), QStringLiteral("101500"));

    CDicomHeader both;
    // With both present, the acquisition values win over those of the series.
    Fill(both, {Text(0x0008, 0x0021, "DA", "20240102"), Text(0x0008, 0x0022, "DA", "20240103"),
                Text(0x0008, 0x0031, "TM", "101500"), Text(0x0008, 0x0032, "TM", "101600")});
    EXPECT_EQ(both.GetAcquisitionDate(), QStringLiteral("20240103"));
    EXPECT_EQ(both.GetAcquisitionTime(), QStringLiteral("101600"));

    // An empty acquisition date is present: it does not fall back.
    CDicomHeader emptyAcquisition;
    // The fallback depends on the element being there, not on its having a value.
    Fill(emptyAcquisition, {Text(0x0008, 0x0021, "DA", "20240102"), Element(0x0008, 0x0022, "DA", QByteArray())});
    EXPECT_EQ(emptyAcquisition.GetAcquisitionDate(), QString());
}

TEST(AttributeGetters, TextsAreDecodedUnderTheSpecificCharacterSet)
{
    CDicomHeader latin1;
    // FC is the single Latin-1 byte for the u with umlaut; the next header holds the same name as
    // the two UTF-8 bytes C3 BC. A hex escape takes in every hex digit that follows, so these
    // literals work only because the next letter is an l.
    Fill(latin1, {Text(0x0008, 0x0005, "CS", "ISO_IR 100"), Text(0x0010, 0x0010, "PN", "M\xFCller^Hans ")});
    EXPECT_EQ(latin1.GetPatientName(), QStringLiteral("M\u00FCller^Hans"));

    CDicomHeader utf8;
    Fill(utf8, {Text(0x0008, 0x0005, "CS", "ISO_IR 192"), Text(0x0010, 0x0010, "PN", "M\xC3\xBCller^Hans")});
    EXPECT_EQ(utf8.GetPatientName(), QStringLiteral("M\u00FCller^Hans"));
}

TEST(AttributeGetters, TransferSyntaxPredicates)
{
    // The order matters: truePredicate in the table below is an index into this list, so a new
    // predicate belongs at the end.
    const QList<Predicate> predicates = {
        &CDicomHeader::IsRleSyntax,           &CDicomHeader::IsJpegLossySyntax,
        &CDicomHeader::IsJpegLosslessSyntax,  &CDicomHeader::IsJpegLsLosslessSyntax,
        &CDicomHeader::IsJpegLsLossySyntax,   &CDicomHeader::IsJpeg2000LosslessSyntax,
        &CDicomHeader::IsJpeg2000LossySyntax,
    };
    struct Case {
        QByteArray uid;
        int truePredicate; // index into predicates, -1 for none
    };
    // UIDs may be padded with a space or a zero byte and must still match. The length 23 keeps the
    // zero byte, as the UID itself has 22 characters. The values ending in 4.5 and 4.100 guard
    // against comparing only the beginning of a UID.
    QList<Case> cases = {
        {"1.2.840.10008.1.2.5", 0},
        {"1.2.840.10008.1.2.4.57 ", 2},
        {"1.2.840.10008.1.2.4.59", 2},
        {"1.2.840.10008.1.2.4.65", 2},
        {"1.2.840.10008.1.2.4.66", 2},
        {QByteArray("1.2.840.10008.1.2.4.70\0", 23), 2},
        {"1.2.840.10008.1.2.4.80", 3},
        {"1.2.840.10008.1.2.4.81", 4},
        {"1.2.840.10008.1.2.4.90", 5},
        {"1.2.840.10008.1.2.4.91", 6},
        {"1.2.840.10008.1.2.1", -1},
        {"1.2.840.10008.1.2", -1},
        {"1.2.840.10008.1.2.4.100", -1},
        {"1.2.840.10008.1.2.4.5", -1},
        {"", -1},
    };
    // Adds 4.50 to 4.64: 57, 58 and 59 are lossless, the other twelve lossy. Together with the
    // fifteen rows above this makes thirty cases.
    for (int n = 50; n <= 64; ++n)
        if (n <= 56 || n >= 60)
            cases.append({"1.2.840.10008.1.2.4." + QByteArray::number(n), 1});
        else
            cases.append({"1.2.840.10008.1.2.4." + QByteArray::number(n), 2});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid.constData());
        CDicomHeader header;
        Fill(header, {Element(0x0002, 0x0010, "UI", c.uid), Text(0x0008, 0x0060, "CS", "OT")});
        // Asks all seven predicates, so a UID that satisfies a second one fails as well.
        for (int i = 0; i < predicates.size(); ++i)
            EXPECT_EQ((header.*predicates[i])(), i == c.truePredicate) << "predicate " << i;
        // Uncompressed means here that none of the seven holds, so an empty or unlisted UID counts
        // as uncompressed too.
        EXPECT_EQ(header.IsUncompressedSyntax(), c.truePredicate < 0);
    }
}

TEST(AttributeGetters, UncompressedWithoutElementsWithoutSyntaxOrBigEndian)
{
    CDicomHeader empty;
    // A header without elements has no syntax to read, and the answer is still yes.
    EXPECT_TRUE(empty.IsUncompressedSyntax());
    EXPECT_FALSE(empty.IsJpegLossySyntax());

    CDicomHeader noSyntax;
    Fill(noSyntax, {Text(0x0008, 0x0060, "CS", "CT")});
    EXPECT_TRUE(noSyntax.IsUncompressedSyntax());

    CDicomHeader bigEndian;
    Fill(bigEndian, {Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.4.50")});
    // The byte order overrides the UID: with big endian data both predicates hold at once, so code
    // that tests them in turn depends on which it asks first.
    bigEndian.m_bLittleEndian = false;
    EXPECT_TRUE(bigEndian.IsJpegLossySyntax());
    EXPECT_TRUE(bigEndian.IsUncompressedSyntax());
}

TEST(AttributeGetters, PhotometricPredicatesCompareExactlyOrFallBack)
{
    // Several names contain others, such as RGB in ARGB and RGBA, or YBR_FULL in YBR_FULL_422, so
    // matching a part of the text would make two predicates true.
    const QList<std::pair<const char*, Predicate>> predicates = {
        {"RGB", &CDicomHeader::IsRgb},
        {"ARGB", &CDicomHeader::IsArgb},
        {"PALETTE COLOR", &CDicomHeader::IsPaletteColor},
        {"MONOCHROME2", &CDicomHeader::IsMonochrome2},
        {"HSV", &CDicomHeader::IsHsv},
        {"CMYK", &CDicomHeader::IsCmyk},
        {"RGBA", &CDicomHeader::IsRgba},
        {"YBR_FULL", &CDicomHeader::IsYbrFull},
        {"YBR_FULL_422", &CDicomHeader::IsYbrFull422},
        {"YBR_PARTIAL_422", &CDicomHeader::IsYbrPartial422},
        {"YBR_ICT", &CDicomHeader::IsYbrIct},
        {"YBR_RCT", &CDicomHeader::IsYbrRct},
        {"MONOCHROME1", &CDicomHeader::IsMonochrome1},
    };
    // Present: exactly one predicate holds, padding aside; a value in lower case holds none.
    for (const auto& [value, predicate] : predicates) {
        CDicomHeader padded;
        Fill(padded, {Text(0x0028, 0x0004, "CS", (QByteArray(value) + ' ').constData())});
        // Three samples would mean RGB and 16 bits monochrome if the element were absent. Setting
        // both proves that a present element shuts out the fallback.
        padded.m_nSamplesPerPixel = 3;
        padded.m_nBitsAllocated = 16;
        // The comparison other == value is between pointers, not texts. It works because both
        // loops walk the same table, where each name has one address; names from a second table
        // would not be certain to match.
        for (const auto& [other, otherPredicate] : predicates)
            EXPECT_EQ((padded.*otherPredicate)(), other == value) << value << " asked " << other;

        CDicomHeader lowerCase;
        // An unmatched value is still a present one, so it must not lead to the fallback either.
        // Modality, tested further down, does ignore case.
        Fill(lowerCase, {Text(0x0028, 0x0004, "CS", QByteArray(value).toLower().constData())});
        EXPECT_FALSE((lowerCase.*predicate)()) << value;
    }

    struct Fallback {
        const char* label;
        int samples;
        int bitsAllocated;
        bool bluePalette;
        bool rgb, argb, palette, monochrome2;
    };
    // Three samples mean RGB and four ARGB, even with a palette. Otherwise a blue table means
    // palette colour, 16 bits mean MONOCHROME2 with or without it, and 8 bits mean MONOCHROME2
    // only without it. So 16 bits with a palette answers yes to both, and zero bits to neither.
    const QList<Fallback> fallbacks = {
        {"three samples", 3, 8, false, true, false, false, false},
        {"four samples", 4, 8, false, false, true, false, false},
        {"16 bits, no palette", 0, 16, false, false, false, false, true},
        {"16 bits with palette", 1, 16, true, false, false, true, true},
        {"8 bits, one sample", 1, 8, false, false, false, false, true},
        {"8 bits with palette", 1, 8, true, false, false, true, false},
        {"no bits allocated", 0, 0, false, false, false, false, false},
        {"colour 8 bits", 3, 8, true, true, false, false, false},
    };
    for (const Fallback& f : fallbacks) {
        SCOPED_TRACE(f.label);
        CDicomHeader header;
        header.m_nSamplesPerPixel = static_cast<int16_t>(f.samples);
        header.m_nBitsAllocated = static_cast<int16_t>(f.bitsAllocated);
        // The blue table alone is enough to signal a palette; red and green stay unset. Its
        // entries are all zero, as only its presence matters here. The test does not free the
        // buffer but leaves it to the header.
        if (f.bluePalette) {
            header.m_BlueLutData.m_pData = static_cast<uint8_t*>(std::calloc(512, 1));
            header.m_BlueLutData.m_nLength = 512;
        }
        EXPECT_EQ(header.IsRgb(), f.rgb);
        EXPECT_EQ(header.IsArgb(), f.argb);
        EXPECT_EQ(header.IsPaletteColor(), f.palette);
        EXPECT_EQ(header.IsMonochrome2(), f.monochrome2);
        // Without the element, IsMonochrome can only follow MONOCHROME2, because MONOCHROME1 is
        // never guessed from the pixel fields.
        EXPECT_EQ(header.IsMonochrome(), f.monochrome2);
        EXPECT_FALSE(header.IsMonochrome1());
        EXPECT_FALSE(header.IsYbrFull());
    }
}

TEST(AttributeGetters, PhotometricTextIgnoresTheCharacterSetAndPadding)
{
    CDicomHeader header;
    // The declared set is a Korean one with escape sequences. The photometric value is a plain
    // code string, so it must come out unchanged whatever set the header names.
    Fill(header, {Text(0x0008, 0x0005, "CS", "ISO 2022 IR 149"), Text(0x0028, 0x0004, "CS", "MONOCHROME2 ")});
    EXPECT_EQ(header.GetPhotometricInterpretation(), QStringLiteral("MONOCHROME2"));
    EXPECT_TRUE(header.IsMonochrome2());
    EXPECT_TRUE(header.IsMonochrome());
}

TEST(AttributeGetters, ModalityPredicatesIgnoreCase)
{
    // The number names the one predicate that must hold: 0 for US, 1 for CT, 2 for MR, and -1 for
    // none. "us " tests case and padding together.
    const QList<std::pair<const char*, int>> cases = {{"US", 0}, {"us ", 0}, {"Ct", 1}, {"MR", 2}, {"MG", -1}, {"", -1}};
    for (const auto& [modality, which] : cases) {
        CDicomHeader header;
        Fill(header, {Text(0x0008, 0x0060, "CS", modality)});
        EXPECT_EQ(header.IsModalityUS(), which == 0) << modality;
        EXPECT_EQ(header.IsModalityCT(), which == 1) << modality;
        EXPECT_EQ(header.IsModalityMR(), which == 2) << modality;
    }
}

TEST(AttributeGetters, UltrasoundVolumeNeedsEveryStep)
{
    // Each value breaks one link of the chain and leaves the others whole, so a failing case
    // points to the step that was skipped. Nothing is the control: without it, a predicate that
    // always said no would pass.
    enum class Break { Nothing, Modality, Spacing, NoPerFrameItems, NoVolumeSequence, EmptyPosition };
    const QList<std::pair<const char*, Break>> cases = {
        {"complete", Break::Nothing},
        {"not ultrasound", Break::Modality},
        {"no pixel spacing", Break::Spacing},
        {"per-frame sequence without items", Break::NoPerFrameItems},
        {"no volume position sequence", Break::NoVolumeSequence},
        {"volume position without value", Break::EmptyPosition},
    };
    for (const auto& [label, broken] : cases) {
        SCOPED_TRACE(label);
        // Made before it is known whether a tree will take it. In the empty case the element is
        // still there, so finding it is not enough; it must hold a value.
        CDicomTag* position = broken == Break::EmptyPosition ? Element(0x0020, 0x9301, "FD", QByteArray())
                                                             : Element(0x0020, 0x9301, "FD", Numbers<double>({1, 2, 3}));
        CDicomTag* perFrame = Sequence(0x5200, 0x9230, {});
        if (broken != Break::NoPerFrameItems) {
            // Another sequence number with the same content inside: the position is there, but
            // under the wrong parent, and must not be accepted.
            const uint16_t volumeElement = broken == Break::NoVolumeSequence ? 0x9113 : 0x930E;
            // The path is per-frame sequence, item, volume position sequence, item, position. An
            // unrelated element comes first at both item levels, so taking the first child without
            // checking its tag would fail.
            perFrame->AppendChild(Item({Text(0x0018, 0x9004, "CS", "NO"),
                                        Sequence(0x0020, volumeElement, {Item({Text(0x0020, 0x9300, "CS", "ONE"), position})})}));
        } else {
            // Without items nothing takes over the position, so it is released here. In the other
            // cases it belongs to the tree, and deleting it would free it twice.
            delete position;
        }

        CDicomHeader header;
        // The spacing case keeps the element but with zeros, so its presence alone does not count
        // as a spacing.
        Fill(header, {Text(0x0008, 0x0060, "CS", broken == Break::Modality ? "CT" : "US"),
                      Text(0x0028, 0x0030, "DS", broken == Break::Spacing ? "0\\0" : "0.2\\0.2"), perFrame});
        EXPECT_EQ(header.IsUltrasoundVolume(), broken == Break::Nothing);
    }
}
