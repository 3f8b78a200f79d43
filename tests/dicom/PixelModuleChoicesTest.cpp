// The pixel module editor's rules: the lists each choice offers, the preselections the opening
// values steer, the high bit, and the seven elements written back.
#include "DataSetBuilder.h"

#include "dicom/PixelModuleChoices.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace testdata;

// The photometric text here carries no padding space, yet the lists hold "MONOCHROME2 " with one.
// Tests that start from these values therefore also check that the padding does not stop an entry
// from being matched.
PixelModuleValues Ct()
{
    return {16, 12, 11, 1, 1, 0, QStringLiteral("MONOCHROME2")};
}

QStringList Split(const char* entries)
{
    // split() keeps empty parts, so an empty string would give a list of one empty entry. An empty
    // list cannot be expressed this way and has to be checked with isEmpty().
    return QString::fromLatin1(entries).split(QLatin1Char('|'));
}

// Entries are written in one string with '|' between them, and a trailing space before the bar
// belongs to the entry. An empty selected text expects that no entry is selected.
void ExpectList(const PixelModuleList& list, const char* entries, const char* selected, bool enabled, const char* what)
{
    EXPECT_EQ(list.entries, Split(entries)) << what;
    EXPECT_EQ(list.SelectedText(), QString::fromLatin1(selected)) << what;
    EXPECT_EQ(list.enabled, enabled) << what;
}

// Copies the bytes out, so the result stays valid when the data set is written again. A missing
// element and an element without a value both come back empty, which is why removal is checked
// with FindTag() instead.
QByteArray ValueOf(const CDicomHeader& dataSet, uint16_t element)
{
    const CDicomTag* tag = dataSet.FindTag(0x0028, element);
    return tag && tag->m_Data.m_pValue ? QByteArray(reinterpret_cast<const char*>(tag->m_Data.m_pValue), int(tag->m_Data.GetHeldLength()))
                                       : QByteArray();
}

} // namespace

TEST(PixelModuleChoices, ASignedCtOpensAtSixteenBitsWithItsStoredBits)
{
    const PixelModuleValues ct = Ct();
    const PixelModuleList allocated = BitsAllocatedList(ct.bitsAllocated);
    ExpectList(allocated, "16|12|8", "16", true, "bits allocated");
    // The selected number of one list feeds the next: 16 allocated bits choose the stored bits,
    // and the sample count chosen there drives ListsForSamples() below. The last argument is the
    // index of the sample entry selected before.
    const DepthLists depth = ListsForBitsAllocated(allocated.SelectedNumber(), ct, 0);
    ExpectList(depth.bitsStored, "16|12|10", "12", true, "bits stored");
    // At sixteen bits the representation is taken from the opening values and offered as a single
    // disabled entry, so a signed image stays signed.
    ExpectList(depth.pixelRepresentation, "1", "1", false, "pixel representation");
    ExpectList(depth.samples, "1", "1", false, "samples");
    EXPECT_EQ(depth.highBit, 11);
    const std::optional<SampleLists> samples = ListsForSamples(depth.samples.SelectedNumber(), ct);
    ASSERT_TRUE(samples);
    // Entries of odd length are padded with a space to the even length DICOM values need:
    // "MONOCHROME2" has 11 characters and becomes 12.
    ExpectList(samples->photometric, "MONOCHROME1 |MONOCHROME2 |PALETTE COLOR ", "MONOCHROME2 ", true, "photometric");
    ExpectList(samples->planar, "Not applicable", "Not applicable", false, "planar");
}

TEST(PixelModuleChoices, EightBitsOfferTheSampleCountsAndForceUnsigned)
{
    // The opening values are signed with 12 stored bits, but a depth of eight overrides both: 8
    // stored bits, representation 0 and high bit 7.
    const DepthLists depth = ListsForBitsAllocated(8, Ct(), 0);
    ExpectList(depth.bitsStored, "8", "8", false, "bits stored");
    ExpectList(depth.samples, "1|3|4", "1", true, "samples");
    ExpectList(depth.pixelRepresentation, "0", "0", false, "pixel representation");
    EXPECT_EQ(depth.highBit, 7);

    // A count the list does not hold keeps the entry selected before; none without one.
    PixelModuleValues two = Ct();
    two.samplesPerPixel = 2;
    // Index 2 of "1|3|4" is "4", so the earlier selection survives by position, not by value.
    EXPECT_EQ(ListsForBitsAllocated(8, two, 2).samples.SelectedText(), QStringLiteral("4"));
    EXPECT_EQ(ListsForBitsAllocated(8, two, -1).samples.selected, -1);
    PixelModuleValues rgb = Ct();
    rgb.samplesPerPixel = 3;
    // Three is in the list, so it wins over the earlier index 0, which would have given "1".
    EXPECT_EQ(ListsForBitsAllocated(8, rgb, 0).samples.SelectedText(), QStringLiteral("3"));
}

TEST(PixelModuleChoices, TheStoredBitsTheOpeningValuesSelect)
{
    // Steering values of 8 and 16 select the topmost entry at either depth. A value in the list
    // selects itself, and others such as 14 or 11 select nothing and leave the high bit unset.
    // Otherwise the high bit is one less than the selected entry: 12 gives 11.
    const struct {
        int allocated, steering;
        const char* entries;
        const char* selected;
        std::optional<int> highBit;
    } cases[] = {
        {16, 8, "16|12|10", "16", 15},   {16, 16, "16|12|10", "16", 15}, {16, 12, "16|12|10", "12", 11},
        {16, 10, "16|12|10", "10", 9},   {16, 14, "16|12|10", "", std::nullopt},
        {12, 8, "12|10", "12", 11},      {12, 16, "12|10", "12", 11},    {12, 12, "12|10", "12", 11},
        {12, 10, "12|10", "10", 9},      {12, 11, "12|10", "", std::nullopt},
    };
    for (const auto& c : cases) {
        PixelModuleValues steer = Ct();
        steer.bitsStored = c.steering;
        const DepthLists depth = ListsForBitsAllocated(c.allocated, steer, 0);
        ExpectList(depth.bitsStored, c.entries, c.selected, true, "bits stored");
        EXPECT_EQ(depth.highBit, c.highBit) << c.allocated << " / " << c.steering;
    }
    // Another depth selects no Bits Allocated entry and fills nothing that depends on it.
    EXPECT_EQ(BitsAllocatedList(32).selected, -1);
    // With no usable depth the lists stay empty and the high bit has no value, even though the
    // opening values themselves are complete.
    const DepthLists none = ListsForBitsAllocated(0, Ct(), 0);
    EXPECT_TRUE(none.bitsStored.entries.isEmpty());
    EXPECT_TRUE(none.samples.entries.isEmpty());
    EXPECT_FALSE(none.highBit);
}

TEST(PixelModuleChoices, TheHighBitFollowsTheStoredBits)
{
    // A stored count has a high bit only when it is offered for that depth. Eight stored bits in
    // sixteen allocated give none, since that list holds 16, 12 and 10. The pair of zeros gives 7,
    // the same as eight bits.
    const struct {
        int allocated, stored;
        std::optional<int> highBit;
    } cases[] = {
        {16, 16, 15}, {16, 12, 11}, {16, 10, 9}, {12, 12, 11}, {12, 10, 9}, {8, 8, 7}, {0, 0, 7},
        {16, 8, std::nullopt}, {12, 16, std::nullopt}, {16, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HighBitForStored(c.allocated, c.stored), c.highBit) << c.allocated << " / " << c.stored;
}

TEST(PixelModuleChoices, TheSampleCountDecidesPhotometricAndPlanar)
{
    // The steering photometric text counts only when the steering sample count equals the chosen
    // one. Otherwise the default applies: MONOCHROME2 for one sample, RGB for three, ARGB for
    // four. The planar value follows a looser rule: steering 3 with 4 chosen still selects "Color
    // by plane", while steering 1 with 3 chosen falls back to "Color by pixel".
    const struct {
        int samples;
        int steeringSamples;
        const char* steeringPhotometric;
        int steeringPlanar;
        const char* photometric;
        const char* selected;
        const char* planar;
        const char* planarSelected;
    } cases[] = {
        {1, 1, "MONOCHROME1", 0, "MONOCHROME1 |MONOCHROME2 |PALETTE COLOR ", "MONOCHROME1 ", "Not applicable", "Not applicable"},
        {1, 1, "PALETTE COLOR ", 0, "MONOCHROME1 |MONOCHROME2 |PALETTE COLOR ", "PALETTE COLOR ", "Not applicable", "Not applicable"},
        {1, 1, "RGB", 0, "MONOCHROME1 |MONOCHROME2 |PALETTE COLOR ", "MONOCHROME2 ", "Not applicable", "Not applicable"},
        {1, 3, "MONOCHROME1", 1, "MONOCHROME1 |MONOCHROME2 |PALETTE COLOR ", "MONOCHROME2 ", "Not applicable", "Not applicable"},
        {3, 1, "YBR_FULL", 1, "RGB |YBR_FULL|YBR_FULL_422|YBR_PARTIAL_422", "RGB ", "Color by pixel|Color by plane", "Color by pixel"},
        {3, 3, "YBR_FULL_422", 1, "RGB |YBR_FULL|YBR_FULL_422|YBR_PARTIAL_422", "YBR_FULL_422", "Color by pixel|Color by plane", "Color by plane"},
        {3, 3, "HSV", 0, "RGB |YBR_FULL|YBR_FULL_422|YBR_PARTIAL_422", "RGB ", "Color by pixel|Color by plane", "Color by pixel"},
        {4, 4, "CMYK", 1, "ARGB|CMYK", "CMYK", "Color by pixel|Color by plane", "Color by plane"},
        {4, 3, "CMYK", 1, "ARGB|CMYK", "ARGB", "Color by pixel|Color by plane", "Color by plane"},
    };
    for (const auto& c : cases) {
        PixelModuleValues steer = Ct();
        steer.samplesPerPixel = c.steeringSamples;
        steer.photometric = QString::fromLatin1(c.steeringPhotometric);
        steer.planarConfiguration = c.steeringPlanar;
        const std::optional<SampleLists> lists = ListsForSamples(c.samples, steer);
        ASSERT_TRUE(lists) << c.samples;
        ExpectList(lists->photometric, c.photometric, c.selected, true, c.steeringPhotometric);
        // The planar list can be changed only with more than one sample; with one it shows a
        // single disabled text.
        ExpectList(lists->planar, c.planar, c.planarSelected, c.samples > 1, c.steeringPhotometric);
    }
    // Sample counts without a photometric list return no value at all, so callers must test the
    // result before using it.
    EXPECT_FALSE(ListsForSamples(0, Ct()));
    EXPECT_FALSE(ListsForSamples(2, Ct()));
}

TEST(PixelModuleChoices, TheSevenElementsAreWrittenInTheirStoredForm)
{
    CDicomHeader dataSet;
    Fill(dataSet, {
        Element(0x0028, 0x0002, "US", Numbers<uint16_t>({3})),
        Text(0x0028, 0x0004, "CS", "RGB "),
        Element(0x0028, 0x0006, "US", Numbers<uint16_t>({0})),
        Element(0x0028, 0x0100, "US", Numbers<uint16_t>({8})),
        Element(0x0028, 0x0101, "US", Numbers<uint16_t>({8})),
        Element(0x0028, 0x0102, "US", Numbers<uint16_t>({7})),
        Element(0x0028, 0x0103, "US", Numbers<uint16_t>({0})),
    });
    PixelModuleValues colour = PixelModuleValuesOf(dataSet);
    // Reading strips the padding space, and the comparison in HoldsPixelModule() still treats
    // "RGB" as equal to the stored "RGB ".
    EXPECT_EQ(colour.photometric, QStringLiteral("RGB"));
    EXPECT_TRUE(HoldsPixelModule(dataSet, colour));
    colour.planarConfiguration = 1;
    // One differing value out of the seven is enough to report a change.
    EXPECT_FALSE(HoldsPixelModule(dataSet, colour));
    WritePixelModule(dataSet, colour);
    EXPECT_EQ(ValueOf(dataSet, 0x0006), Numbers<uint16_t>({1}));
    // Writing also refreshes the members the data set keeps beside its elements, so both views
    // agree without another load.
    EXPECT_EQ(dataSet.m_nPlanarConfiguration, 1);
    // The value passed in was "RGB", so the padding to even length is restored on writing.
    EXPECT_EQ(ValueOf(dataSet, 0x0004), QByteArray("RGB "));

    // Back to one sample: the planar configuration goes, the text keeps its trailing space.
    const PixelModuleValues grey = {16, 10, 9, 1, 1, 0, QStringLiteral("MONOCHROME2 ")};
    WritePixelModule(dataSet, grey);
    EXPECT_EQ(dataSet.FindTag(0x0028, 0x0006), nullptr);
    EXPECT_EQ(ValueOf(dataSet, 0x0004), QByteArray("MONOCHROME2 "));
    EXPECT_EQ(ValueOf(dataSet, 0x0002), Numbers<uint16_t>({1}));
    EXPECT_EQ(ValueOf(dataSet, 0x0100), Numbers<uint16_t>({16}));
    EXPECT_EQ(ValueOf(dataSet, 0x0101), Numbers<uint16_t>({10}));
    EXPECT_EQ(ValueOf(dataSet, 0x0102), Numbers<uint16_t>({9}));
    EXPECT_EQ(ValueOf(dataSet, 0x0103), Numbers<uint16_t>({1}));
    EXPECT_EQ(dataSet.FindTag(0x0028, 0x0100)->GetTagVR(), QStringLiteral("US"));
    // The missing planar element does not count as a difference here, because one sample has none.
    EXPECT_TRUE(HoldsPixelModule(dataSet, grey));
    EXPECT_EQ(dataSet.m_nBitsStored, 10);
    EXPECT_TRUE(dataSet.IsSignedPixelRepresentation());

    // A planar value other than 0 and 1 leaves the element as it is.
    PixelModuleValues odd = colour;
    // The element was removed by the grey write above, so finding it still absent shows that an
    // unusable value does not create it, even with three samples.
    odd.planarConfiguration = 5;
    WritePixelModule(dataSet, odd);
    EXPECT_EQ(dataSet.FindTag(0x0028, 0x0006), nullptr);
}
