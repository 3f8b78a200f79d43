/*
 * Checks how the Sequence of Ultrasound Regions in a data set becomes a list of regions, and how
 * those regions answer queries and follow picture transforms. Helpers build items of group 0x0018,
 * put them with a modality into a CDicomHeader and build its list, and a test then reads regions
 * back through the header. A region holds copies of the item's values and a pointer to the item
 * itself. Aspect correction changes the copies alone, while turns, flips and crops write the item
 * and read it again. The items must therefore stay alive while regions point at them.
 */
#include "DataSetBuilder.h"
#include "dicom/UltrasoundRegion.h"

#include <gtest/gtest.h>

#include <QList>

using namespace testdata;

namespace {

// These four make a one-value element of group 0x0018. The template type fixes the bytes stored (4
// for UL and SL, 2 for US, 8 for FD), so it has to fit the VR text beside it.
CDicomTag* UL(uint16_t element, uint32_t value) { return Element(0x0018, element, "UL", Numbers<uint32_t>({value})); }
CDicomTag* SL(uint16_t element, int32_t value) { return Element(0x0018, element, "SL", Numbers<int32_t>({value})); }
CDicomTag* US(uint16_t element, uint16_t value) { return Element(0x0018, element, "US", Numbers<uint16_t>({value})); }
CDicomTag* FD(uint16_t element, double value) { return Element(0x0018, element, "FD", Numbers<double>({value})); }

// A region item with location X0, Y0, X1, Y1, units X / Y and pixel sizes X / Y.
CDicomTag* RegionItem(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint16_t unitsX = 3, uint16_t unitsY = 3,
                      double deltaX = 0.01, double deltaY = 0.04)
{
    // The item has no TM line and no tables, so tests that need those append elements or build
    // their own item.
    return Item({US(0x6012, 1), UL(0x6018, x0), UL(0x601A, y0), UL(0x601C, x1), UL(0x601E, y1), US(0x6024, unitsX),
                 US(0x6026, unitsY), FD(0x602C, deltaX), FD(0x602E, deltaY)});
}

// Reads the raw value from the data set instead of the region's copy, which tells a test whether a
// transform wrote the item. The element must be present.
uint32_t ItemValue(const UltrasoundRegion& region, uint16_t element)
{
    const CDicomTag* tag = region.m_pItem->FindChildInGroup0018(element);
    // Starting from zero lets a 2-byte value fill the low half on a little-endian machine, and the
    // min keeps the copy inside both the variable and the value.
    uint32_t value = 0;
    std::memcpy(&value, tag->m_Data.m_pValue, std::min<uint32_t>(4, tag->GetLength()));
    return value;
}

// Bundles the corners so that one comparison covers the whole box.
struct Location {
    uint32_t x0, y0, x1, y1;
    friend bool operator==(const Location&, const Location&) = default;
};

// GoogleTest finds this operator in the type's own namespace and prints a box as (5,6)-(7,8)
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Location& l)
{
    return os << '(' << l.x0 << ',' << l.y0 << ")-(" << l.x1 << ',' << l.y1 << ')';
}

// The counterpart of ItemValue, taking the region's copies. The braces fill Location by position,
// so this order has to match its fields.
Location LocationOf(const UltrasoundRegion& region)
{
    return {region.m_nRegionLocationMinX0, region.m_nRegionLocationMinY0, region.m_nRegionLocationMaxX1,
            region.m_nRegionLocationMaxY1};
}

// A data set with the modality and a Sequence of Ultrasound Regions of the items, its list built.
void BuildRegions(CDicomHeader& header, const char* modality, std::initializer_list<CDicomTag*> items)
{
    // The data set has to be filled first, because Build works from its modality and its sequence.
    Fill(header, {Text(0x0008, 0x0060, "CS", modality), Sequence(0x0018, 0x6011, items)});
    header.m_UltrasoundRegions.Build(header);
}

} // namespace

TEST(UltrasoundRegions, BuiltForUltrasoundOnlyAndNotForEmptyItems)
{
    CDicomHeader ct;
    // A full region item, so the modality alone keeps the list empty.
    BuildRegions(ct, "CT", {RegionItem(1, 2, 3, 4)});
    EXPECT_EQ(ct.m_UltrasoundRegions.GetCount(), 0u);

    CDicomHeader us;
    // Lower case must match as well. The empty middle item is skipped, so the third item becomes
    // region 1 and index 2 is already one past the end.
    BuildRegions(us, "us", {RegionItem(1, 2, 3, 4), Item({}), RegionItem(5, 6, 7, 8, 1, 3)});
    ASSERT_EQ(us.m_UltrasoundRegions.GetCount(), 2u);
    EXPECT_EQ(LocationOf(*us.GetUltrasoundRegion(1)), (Location{5, 6, 7, 8}));
    EXPECT_EQ(us.GetUltrasoundRegion(2), nullptr);
    EXPECT_EQ(us.GetCurrentUltrasoundRegion(), us.GetUltrasoundRegion(0));
    // The index is a plain member that takes a value past the end. The lookup then gives null
    // instead of the nearest region.
    us.m_nCurrentUltrasoundRegion = 7;
    EXPECT_EQ(us.GetCurrentUltrasoundRegion(), nullptr);
    // Region 0 has units 3 and 3; region 1 has 1 and 3 and does not qualify.
    EXPECT_EQ(us.FindUltrasoundRegionInCm(), us.GetUltrasoundRegion(0));

    // Building again replaces the list; a data set without the sequence ends with none.
    CDicomHeader noSequence;
    Fill(noSequence, {Text(0x0008, 0x0060, "CS", "US")});
    // Fill takes a sequence directly, here one from another data set, to give the list two regions
    // that Build then has to drop. They point at items of us, which is declared earlier and so
    // outlives this header.
    noSequence.m_UltrasoundRegions.Fill(us.FindTag(0x0018, 0x6011), 0);
    EXPECT_EQ(noSequence.m_UltrasoundRegions.GetCount(), 2u);
    noSequence.m_UltrasoundRegions.Build(noSequence);
    EXPECT_EQ(noSequence.m_UltrasoundRegions.GetCount(), 0u);
}

TEST(UltrasoundRegions, FindsTheFirstRegionInCentimetres)
{
    CDicomHeader header;
    // Units must be 3 in both directions. The first item fails on Y, the next two pass and the
    // earlier one wins. The header below fails on X and gives null.
    BuildRegions(header, "US", {RegionItem(0, 0, 9, 9, 3, 4), RegionItem(0, 0, 9, 9, 3, 3), RegionItem(0, 0, 9, 9, 3, 3)});
    EXPECT_EQ(header.FindUltrasoundRegionInCm(), header.GetUltrasoundRegion(1));
    CDicomHeader none;
    BuildRegions(none, "US", {RegionItem(0, 0, 9, 9, 4, 3)});
    EXPECT_EQ(none.FindUltrasoundRegionInCm(), nullptr);
}

TEST(UltrasoundRegions, ReadsEveryValueOfTheItem)
{
    // Largely different numbers expose a value read into the wrong field, and negative ones show
    // that SL values keep their sign.
    CDicomTag* item = Item({US(0x6012, 1), US(0x6014, 2), UL(0x6016, 3), UL(0x6018, 4), UL(0x601A, 5), UL(0x601C, 60),
                            UL(0x601E, 70), SL(0x6020, -8), SL(0x6022, -9), US(0x6024, 3), US(0x6026, 4), FD(0x6028, 1.5),
                            FD(0x602A, 2.5), FD(0x602C, 0.125), FD(0x602E, 0.25), UL(0x6030, 5000000), UL(0x6032, 4000),
                            FD(0x6034, 30), FD(0x6036, -10), SL(0x6039, 11), SL(0x603B, 12), SL(0x603D, 13), SL(0x603F, 14),
                            SL(0x6041, 15), SL(0x6043, 16), US(0x6044, 1), UL(0x6046, 0xFF), UL(0x6048, 17), UL(0x604A, 18),
                            US(0x604C, 19), US(0x604E, 20), UL(0x6050, 2),
                            Element(0x0018, 0x6052, "UL", Numbers<uint32_t>({21, 22})),
                            Element(0x0018, 0x6054, "FD", Numbers<double>({0.5, 0.75})), UL(0x6056, 3),
                            Element(0x0018, 0x6058, "UL", Numbers<uint32_t>({1, 2})), // 2 values, count 3: not kept
                            Element(0x0018, 0x605A, "FL", Numbers<float>({0.1f, 0.2f, 0.3f}))});
    CDicomHeader header;
    BuildRegions(header, "US", {item});
    const UltrasoundRegion& r = *header.GetUltrasoundRegion(0);
    // The region refers to the very item in the data set, not to a copy. Transforms depend on
    // this, because they write their results there.
    EXPECT_EQ(r.m_pItem, item);
    EXPECT_EQ(r.m_nRegionSpatialFormat, 1);
    EXPECT_EQ(r.m_nRegionDataType, 2);
    EXPECT_EQ(r.m_nRegionFlags, 3u);
    EXPECT_EQ(LocationOf(r), (Location{4, 5, 60, 70}));
    EXPECT_EQ(r.m_nReferencePixelX0, -8);
    EXPECT_EQ(r.m_nReferencePixelY0, -9);
    EXPECT_EQ(r.m_nPhysicalUnitsXDirection, 3);
    EXPECT_EQ(r.m_nPhysicalUnitsYDirection, 4);
    EXPECT_DOUBLE_EQ(r.m_dReferencePixelPhysicalValueX, 1.5);
    EXPECT_DOUBLE_EQ(r.m_dReferencePixelPhysicalValueY, 2.5);
    EXPECT_DOUBLE_EQ(r.m_dPhysicalDeltaX, 0.125);
    EXPECT_DOUBLE_EQ(r.m_dPhysicalDeltaY, 0.25);
    EXPECT_EQ(r.m_nTransducerFrequency, 5000000u);
    EXPECT_EQ(r.m_nPulseRepetitionFrequency, 4000u);
    EXPECT_DOUBLE_EQ(r.m_dDopplerCorrectionAngle, 30);
    EXPECT_DOUBLE_EQ(r.m_dSteeringAngle, -10);
    EXPECT_EQ(r.m_nDopplerSampleVolumeXPosition, 11);
    EXPECT_EQ(r.m_nDopplerSampleVolumeYPosition, 12);
    EXPECT_EQ(r.m_nTMLinePositionX0, 13);
    EXPECT_EQ(r.m_nTMLinePositionY0, 14);
    EXPECT_EQ(r.m_nTMLinePositionX1, 15);
    EXPECT_EQ(r.m_nTMLinePositionY1, 16);
    EXPECT_EQ(r.m_nPixelComponentOrganization, 1);
    EXPECT_EQ(r.m_nPixelComponentMask, 0xFFu);
    EXPECT_EQ(r.m_nPixelComponentRangeStart, 17u);
    EXPECT_EQ(r.m_nPixelComponentRangeStop, 18u);
    EXPECT_EQ(r.m_nPixelComponentPhysicalUnits, 19);
    EXPECT_EQ(r.m_nPixelComponentDataType, 20);
    EXPECT_EQ(r.m_nNumberOfTableBreakPoints, 2u);
    EXPECT_EQ(r.m_TableOfXBreakPoints, (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(r.m_TableOfYBreakPoints, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(r.m_nNumberOfTableEntries, 3u);
    // Count 3 calls for 12 bytes, but the pixel values hold 8 and are dropped. The parameter
    // values share that count, hold 12 bytes and stay, so one bad table does not cost the other.
    EXPECT_TRUE(r.m_TableOfPixelValues.empty());
    EXPECT_EQ(r.m_TableOfParameterValues, (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST(UltrasoundRegions, AspectCorrectionChangesTheCopiesOnly)
{
    // An aspect above 1 stretches Y, and one below 1 stretches X by its inverse. The pixel size
    // shrinks by the same factor so that physical lengths hold: with 2, (20 - 10) * 0.04 equals
    // (40 - 20) * 0.02. Aspects 0 and 1 change nothing.
    struct Case {
        double aspect;
        Location location;
        double deltaX, deltaY;
        int32_t tmX0, tmY0;
    };
    // The negative TM positions pin the rounding: -3 doubled is -6, and adding a half before
    // cutting toward zero turns -5.5 into -5.
    const QList<Case> cases = {
        {0, {10, 10, 20, 20}, 0.01, 0.04, -3, -3},
        {1, {10, 10, 20, 20}, 0.01, 0.04, -3, -3},
        {2, {10, 20, 20, 40}, 0.01, 0.02, -3, -5},
        {0.5, {20, 10, 40, 20}, 0.005, 0.04, -5, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        CDicomTag* item = RegionItem(10, 10, 20, 20);
        // The TM elements must be in the item before Fill, which copies the values into the
        // region.
        item->AppendChild(SL(0x603D, -3));
        item->AppendChild(SL(0x603F, -3));
        CDicomHeader header;
        Fill(header, {Text(0x0008, 0x0060, "CS", "US"), Sequence(0x0018, 0x6011, {item})});
        header.m_UltrasoundRegions.Fill(header.FindTag(0x0018, 0x6011), c.aspect);
        const UltrasoundRegion& r = *header.GetUltrasoundRegion(0);
        EXPECT_EQ(LocationOf(r), c.location);
        EXPECT_DOUBLE_EQ(r.m_dPhysicalDeltaX, c.deltaX);
        EXPECT_DOUBLE_EQ(r.m_dPhysicalDeltaY, c.deltaY);
        EXPECT_EQ(r.m_nTMLinePositionX0, c.tmX0);
        EXPECT_EQ(r.m_nTMLinePositionY0, c.tmY0);
        // Had the correction reached the item, the case with aspect 2 would read 20 and 40 here.
        EXPECT_EQ(ItemValue(r, 0x601A), 10u);
        EXPECT_EQ(ItemValue(r, 0x601E), 20u);
        EXPECT_DOUBLE_EQ(item->FindChildInGroup0018(0x602E)->GetFloatValue(), 0.04);
    }
}

TEST(UltrasoundRegions, TransformsRewriteTheItemAndReadItAgain)
{
    // The transform gets both the region and the list, because quarter turns and crops are called
    // on one region, half turns and flips on the list.
    struct Case {
        const char* label;
        std::function<void(UltrasoundRegion&, UltrasoundRegionList&)> transform;
        Location after;
        bool axesExchanged;
    };
    // RotateLeft takes the picture width before the turn, RotateRight the height. Left with 640
    // takes X from the old Y (20, 220) and Y from 639 - 110 = 529 and 639 - 10 = 629; the old
    // maximum gives the new minimum, which keeps the corners ordered. Crop limits the box to the
    // rectangle and subtracts its corner, so "crop inside" ends X at min(110, 60) - 5 = 55.
    const QList<Case> cases = {
        {"rotate left 640", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.RotateLeft(640); }, {20, 529, 220, 629}, true},
        {"rotate right 480", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.RotateRight(480); }, {259, 10, 459, 110}, true},
        {"crop", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.Crop({100, 50, 399, 349}); }, {0, 0, 10, 170}, false},
        {"crop inside", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.Crop({5, 5, 60, 300}); }, {5, 15, 55, 215}, false},
        {"rotate 180", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.Rotate180(640, 480); }, {529, 259, 629, 459}, false},
        {"flip horizontal", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.FlipHorizontal(640); }, {529, 20, 629, 220}, false},
        {"flip vertical", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.FlipVertical(480); }, {10, 259, 110, 459}, false},
        // A region pushed out of the picture ends empty at 0 instead of wrapping around.
        {"crop away", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.Crop({300, 300, 399, 399}); }, {0, 0, 0, 0}, false},
        {"flip past the edge", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.FlipHorizontal(50); }, {0, 20, 39, 220}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader header;
        // Units and pixel sizes differ between X and Y so that an exchange of the axes can be
        // seen.
        BuildRegions(header, "US", {RegionItem(10, 20, 110, 220, 3, 4, 0.01, 0.04)});
        UltrasoundRegion& region = *header.GetUltrasoundRegion(0);
        c.transform(region, header.m_UltrasoundRegions);
        EXPECT_EQ(LocationOf(region), c.after);
        EXPECT_EQ((Location{ItemValue(region, 0x6018), ItemValue(region, 0x601A), ItemValue(region, 0x601C), ItemValue(region, 0x601E)}),
                  c.after);
        // A quarter turn exchanges the units and pixel sizes of the axes; the other transforms
        // leave them.
        EXPECT_EQ(region.m_nPhysicalUnitsXDirection, c.axesExchanged ? 4 : 3);
        EXPECT_EQ(region.m_nPhysicalUnitsYDirection, c.axesExchanged ? 3 : 4);
        EXPECT_DOUBLE_EQ(region.m_dPhysicalDeltaX, c.axesExchanged ? 0.04 : 0.01);
        EXPECT_DOUBLE_EQ(region.m_dPhysicalDeltaY, c.axesExchanged ? 0.01 : 0.04);
    }
}

// Region corners are pixel positions, the last column being width - 1: a region over the whole
// picture covers the whole turned or mirrored picture, never a row or column past its edge.
TEST(UltrasoundRegions, AWholePictureRegionStaysTheWholePicture)
{
    // The picture's edge is where an off-by-one shows: column 639 must map to 639 - 639 = 0.
    // Mirroring with 640 would give a box from 1 to 640.
    const QList<std::pair<const char*, std::function<void(UltrasoundRegion&, UltrasoundRegionList&)>>> transforms = {
        {"rotate left", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.RotateLeft(640); }},
        {"rotate right", [](UltrasoundRegion& r, UltrasoundRegionList&) { r.RotateRight(480); }},
        {"rotate 180", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.Rotate180(640, 480); }},
        {"flip horizontal", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.FlipHorizontal(640); }},
        {"flip vertical", [](UltrasoundRegion&, UltrasoundRegionList& l) { l.FlipVertical(480); }},
    };
    for (const auto& [label, transform] : transforms) {
        SCOPED_TRACE(label);
        CDicomHeader header;
        BuildRegions(header, "US", {RegionItem(0, 0, 639, 479, 3, 4, 0.01, 0.04)});
        UltrasoundRegion& region = *header.GetUltrasoundRegion(0);
        // The label decides the expected shape, so a new quarter turn needs a label that starts
        // with "rotate ", and the half turn must keep its exact label.
        const bool turned = std::string(label).find("rotate ") == 0 && std::string(label) != "rotate 180";
        transform(region, header.m_UltrasoundRegions);
        EXPECT_EQ(LocationOf(region), turned ? (Location{0, 0, 479, 639}) : (Location{0, 0, 639, 479}));
    }
}

TEST(UltrasoundRegions, TmLineFollowsTheBoxFormulasAndTwoByteValuesStayTwoBytes)
{
    // The corners are stored as 2-byte US instead of UL, and the transform has to write back in
    // the width it finds.
    CDicomTag* item = Item({Element(0x0018, 0x6018, "US", Numbers<uint16_t>({10})), Element(0x0018, 0x601A, "US", Numbers<uint16_t>({20})),
                            Element(0x0018, 0x601C, "US", Numbers<uint16_t>({110})), Element(0x0018, 0x601E, "US", Numbers<uint16_t>({220})),
                            SL(0x603D, 1), SL(0x603F, 2), SL(0x6041, 3), SL(0x6043, 4)});
    CDicomHeader header;
    BuildRegions(header, "US", {item});
    UltrasoundRegion& region = *header.GetUltrasoundRegion(0);
    region.RotateLeft(640);
    EXPECT_EQ(LocationOf(region), (Location{20, 529, 220, 629}));
    EXPECT_EQ(item->FindChildInGroup0018(0x6018)->GetLength(), 2u);
    // X comes from the old Y (2, 4), and Y from 639 - 3 = 636 and 639 - 1 = 638. The two ends
    // trade places just as the corners of the box do.
    EXPECT_EQ(region.m_nTMLinePositionX0, 2);
    EXPECT_EQ(region.m_nTMLinePositionX1, 4);
    EXPECT_EQ(region.m_nTMLinePositionY0, 636);
    EXPECT_EQ(region.m_nTMLinePositionY1, 638);
    region.Crop({0, 600, 639, 639});
    EXPECT_EQ(region.m_nTMLinePositionY0, 36); // TM positions are signed: max(0, 636 - 600)
    EXPECT_EQ(region.m_nTMLinePositionY1, 38);
}

TEST(UltrasoundRegions, PairsWithAMissingElementAreLeftAlone)
{
    // No Y1: the list operations still move X; a quarter turn needs all four and moves nothing.
    CDicomTag* item = Item({UL(0x6018, 10), UL(0x601A, 20), UL(0x601C, 110), US(0x6024, 3), US(0x6026, 4)});
    CDicomHeader header;
    BuildRegions(header, "US", {item});
    UltrasoundRegion& region = *header.GetUltrasoundRegion(0);
    header.m_UltrasoundRegions.FlipHorizontal(640);
    header.m_UltrasoundRegions.FlipVertical(480);
    // X mirrors to 639 - 110 = 529 and 639 - 10 = 629. The Y pair is incomplete, so Y0 stays 20,
    // and the absent Y1 reads as 0.
    EXPECT_EQ(LocationOf(region), (Location{529, 20, 629, 0}));
    region.RotateLeft(640);
    EXPECT_EQ(LocationOf(region), (Location{529, 20, 629, 0}));
    EXPECT_EQ(region.m_nPhysicalUnitsXDirection, 4); // the units still trade places
}

TEST(UltrasoundRegions, RectNeedsAtLeastOnePixelEachWay)
{
    // The maximum must be greater than the minimum in both directions; equal corners already fail.
    const QList<std::pair<Location, bool>> cases = {
        {{10, 20, 11, 21}, true}, {{10, 20, 10, 30}, false}, {{10, 20, 30, 20}, false}, {{30, 20, 10, 40}, false},
    };
    for (const auto& [location, ok] : cases) {
        CDicomHeader header;
        BuildRegions(header, "US", {RegionItem(location.x0, location.y0, location.x1, location.y1)});
        RegionRect rect;
        EXPECT_EQ(header.GetUltrasoundRegion(0)->GetRect(rect), ok) << location;
        // GetRect fills the rectangle even when it returns false, so a caller has to look at the
        // result.
        EXPECT_EQ(rect, (RegionRect{int32_t(location.x0), int32_t(location.y0), int32_t(location.x1), int32_t(location.y1)}));
    }
}

TEST(UltrasoundRegions, TablesNeedLengthsThatAgreeWithTheirCounts)
{
    struct Case {
        uint32_t count;
        QByteArray bytes;
        size_t kept;
    };
    // A table is kept when count times value size equals its length. 0x40000001 * 4 is
    // 0x100000004, which cut to 32 bits is 4 and would match the single value, so the check must
    // not wrap.
    const QList<Case> cases = {
        {3, Numbers<uint32_t>({1, 2, 3}), 3}, {3, Numbers<uint32_t>({1, 2}), 0}, {0, QByteArray(), 0},
        {0, Numbers<uint32_t>({1}), 0},       {0x40000001, Numbers<uint32_t>({1}), 0},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        // An item without corners still becomes a region, as long as it is not empty.
        BuildRegions(header, "US", {Item({UL(0x6056, c.count), Element(0x0018, 0x6058, "UL", c.bytes)})});
        EXPECT_EQ(header.GetUltrasoundRegion(0)->m_TableOfPixelValues.size(), c.kept) << c.count;
    }
    // A re-read after the table became wrong drops the earlier copy.
    CDicomHeader header;
    BuildRegions(header, "US", {Item({UL(0x6056, 1), Element(0x0018, 0x6058, "UL", Numbers<uint32_t>({5}))})});
    UltrasoundRegion& region = *header.GetUltrasoundRegion(0);
    ASSERT_EQ(region.m_TableOfPixelValues.size(), 1u);
    const uint32_t two = 2;
    // This write reaches the item alone; the region keeps count 1 and its table until Read. Count
    // 2 then asks for 8 bytes and finds 4.
    region.m_pItem->FindChildInGroup0018(0x6056)->OverwriteValue(reinterpret_cast<const uint8_t*>(&two), 4);
    region.Read();
    EXPECT_TRUE(region.m_TableOfPixelValues.empty());
    EXPECT_EQ(region.m_nNumberOfTableEntries, 2u);
}
