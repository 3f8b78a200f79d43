// Turning and mirroring a data set's geometry: orientation, patient orientation, overlay planes
// and ultrasound regions rewritten together, as the whole-series operations do, and checked
// against identities and an outside reader.
#include "SeriesTestData.h"
#include "TestSupport.h"
#include "series/HeaderGeometryRewrite.h"
#include "series/OverlayPlanes.h"

#include <gtest/gtest.h>

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <random>

using namespace seriestest;

namespace {

enum class Change { Left, Right, HalfTurn, Horizontal, Vertical };

// Labels for failure messages. The return after the switch is reached just for a value outside the
// enumeration.
const char* NameOf(Change change)
{
    switch (change) {
    case Change::Left: return "left";
    case Change::Right: return "right";
    case Change::HalfTurn: return "180";
    case Change::Horizontal: return "horizontal";
    case Change::Vertical: return "vertical";
    }
    return "";
}

// The picture's size at the current step of a sequence: Apply swaps the two values after each
// quarter turn.
struct PictureSize {
    uint32_t width, height;
};

// One frame has 35 bits, so the second frame starts inside a byte, at bit 3 of byte 4. Rewrites
// that worked by whole bytes would damage it.
constexpr uint32_t kOverlayColumns = 7, kOverlayRows = 5, kOverlayFrames = 2;

// The group is fixed to 0x0018, so this and SL serve the elements of the ultrasound region.
CDicomTag* UL(uint16_t element, uint32_t value)
{
    return testdata::Element(0x0018, element, "UL", testdata::Numbers<uint32_t>({value}));
}

CDicomTag* SL(uint16_t element, int32_t value)
{
    return testdata::Element(0x0018, element, "SL", testdata::Numbers<int32_t>({value}));
}

// An ultrasound image of 640 x 480 with an orientation, a patient orientation, a two-frame
// 7 x 5 graphics overlay of random bits and one region with a TM line.
void BuildImage(CDicomHeader& header)
{
    SetText(header, 0x0008, 0x0060, "US");
    // Row and column direction are perpendicular and of unit length. The row has two unequal
    // parts, so that a swapped or wrongly negated value shows.
    SetText(header, 0x0020, 0x0037, "0.6\\0.8\\0\\0\\0\\-1");
    Put(header, testdata::Text(0x0020, 0x0020, "CS", "LP\\FH "));
    // The seed is fixed, so every run gets the same bits.
    std::mt19937 random(7);
    std::vector<bool> bits(kOverlayColumns * kOverlayRows * kOverlayFrames);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = random() % 2;
    AddOverlay(header, 0x6000, "G ", kOverlayRows, kOverlayColumns, PackBits(bits), "2");
    // The region runs from (10, 20) to (110, 220) and its line from (30, 40) to (90, 200). It is
    // off centre and its X and Y values differ, so mixing up the axes or mirroring about the wrong
    // edge shows.
    CDicomTag* sequence = testdata::Sequence(
        0x0018, 0x6011,
        {testdata::Item({UL(0x6018, 10), UL(0x601A, 20), UL(0x601C, 110), UL(0x601E, 220),
                         testdata::Element(0x0018, 0x6024, "US", testdata::Numbers<uint16_t>({3})),
                         testdata::Element(0x0018, 0x6026, "US", testdata::Numbers<uint16_t>({4})),
                         testdata::Element(0x0018, 0x602C, "FD", testdata::Numbers<double>({0.01})),
                         testdata::Element(0x0018, 0x602E, "FD", testdata::Numbers<double>({0.5})),
                         SL(0x603D, 30), SL(0x603F, 40), SL(0x6041, 90), SL(0x6043, 200)})});
    Put(header, sequence);
}

// Applies one change to everything that depends on the picture's geometry. All parts must change
// together, and the regions need the size as it was before the change.
void Apply(CDicomHeader& header, Change change, PictureSize& size)
{
    // The rewriters hand back the elements they changed; these tests read the header instead and
    // ignore both pointers.
    CDicomTag* orientation = nullptr;
    CDicomTag* patient = nullptr;
    UltrasoundRegionList& regions = header.m_UltrasoundRegions;
    switch (change) {
    case Change::Left:
        RotateOrientationLeft(header, orientation, patient);
        RotateOverlaysLeft(header);
        for (const auto& region : regions.m_Regions)
            region->RotateLeft(size.width);
        // The swap comes after the regions: a left turn makes the old right edge the top one, so
        // it needs the old width, 640 and not 480. A right turn needs the old height for the same
        // reason.
        std::swap(size.width, size.height);
        break;
    case Change::Right:
        RotateOrientationRight(header, orientation, patient);
        RotateOverlaysRight(header);
        for (const auto& region : regions.m_Regions)
            region->RotateRight(size.height);
        std::swap(size.width, size.height);
        break;
    case Change::HalfTurn:
        RotateOrientation180(header, orientation, patient);
        RotateOverlays180(header);
        // A half turn and the mirrors keep width and height, so no swap follows.
        regions.Rotate180(size.width, size.height);
        break;
    case Change::Horizontal:
        FlipOrientationHorizontal(header, orientation, patient);
        FlipOverlaysHorizontal(header);
        regions.FlipHorizontal(size.width);
        break;
    case Change::Vertical:
        FlipOrientationVertical(header, orientation, patient);
        FlipOverlaysVertical(header);
        regions.FlipVertical(size.height);
        break;
    }
}

// What the geometry rewrites change, as comparable values.
struct Snapshot {
    std::vector<double> cosines;
    QByteArray patientOrientation, overlayRows, overlayColumns, overlayData;
    std::vector<QByteArray> regionValues;
    // Exact comparison, without tolerance for the cosines. A cosine of -0.0 equals 0.0, so zeros
    // that come back with the other sign do not count as a change.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Copies the values out of the header, so a later change to the header leaves the snapshot as it
// was.
Snapshot Take(const CDicomHeader& header)
{
    Snapshot s;
    // The six elements must exist before they are passed by reference.
    s.cosines.resize(6);
    EXPECT_TRUE(header.GetImageOrientation(s.cosines[0], s.cosines[1], s.cosines[2], s.cosines[3], s.cosines[4], s.cosines[5]));
    s.patientOrientation = ValueOf(header, 0x0020, 0x0020);
    s.overlayRows = ValueOf(header, 0x6000, 0x0010);
    s.overlayColumns = ValueOf(header, 0x6000, 0x0011);
    s.overlayData = ValueOf(header, 0x6000, 0x3000);
    // Without this check, two headers that both lost their region would compare as equal.
    EXPECT_EQ(header.m_UltrasoundRegions.GetCount(), 1u);
    // The bytes come from the elements of the sequence item and not from the region's number
    // members, so a rewrite that did not reach the data set would be noticed.
    for (const auto& region : header.m_UltrasoundRegions.m_Regions)
        for (const CDicomTag* element : region->m_pItem->m_Children)
            s.regionValues.emplace_back(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                                        qsizetype(element->m_Data.GetHeldLength()));
    return s;
}

} // namespace

TEST(GeometryIdentities, TurnsAndMirrorsUndoEachOther)
{
    using C = Change;
    // Each row must end where it began: four quarter turns, a turn and its opposite, a mirror
    // twice. Both mirrors together equal a half turn, as do two left turns, so a half turn after
    // them undoes them.
    const QList<QList<C>> sequences = {
        {C::Left, C::Left, C::Left, C::Left}, {C::Right, C::Right, C::Right, C::Right},
        {C::Left, C::Right},                  {C::Right, C::Left},
        {C::Horizontal, C::Horizontal},       {C::Vertical, C::Vertical},
        {C::HalfTurn, C::HalfTurn},           {C::Horizontal, C::Vertical, C::HalfTurn},
        {C::Left, C::Left, C::HalfTurn},
    };
    for (const QList<C>& sequence : sequences) {
        CDicomHeader header;
        BuildImage(header);
        const Snapshot before = Take(header);
        PictureSize size{640, 480};
        std::string names;
        for (C change : sequence) {
            // Read before the name is appended. The check for a visible effect is made for the
            // first step alone, because a later one may rightly lead back to the start.
            const bool first = names.empty();
            Apply(header, change, size);
            names += std::string(NameOf(change)) + ' ';
            if (first) {
                EXPECT_NE(Take(header), before) << names << "changed nothing";
            }
        }
        const Snapshot after = Take(header);
        // The parts are compared one by one, so that a failure tells which of them did not return.
        EXPECT_EQ(after.cosines, before.cosines) << names;
        EXPECT_EQ(after.patientOrientation, before.patientOrientation) << names;
        EXPECT_EQ(after.overlayRows, before.overlayRows) << names;
        EXPECT_EQ(after.overlayColumns, before.overlayColumns) << names;
        EXPECT_EQ(after.overlayData, before.overlayData) << names;
        EXPECT_EQ(after.regionValues, before.regionValues) << names;
        // Every row has an even number of quarter turns, so the width must be back at 640.
        EXPECT_EQ(size.width, 640u);
    }
}

// A crop partly or wholly outside the regions and the overlay: values end at the edges (never
// wrap) and nothing is read or written outside a value.
TEST(GeometryIdentities, CropsOutsideRegionsAndPlanes)
{
    // The rectangle's edges are inclusive. The four numbers are the region's corners after the
    // crop, and regionLeft tells whether GetRect still finds a region.
    struct Case {
        RegionRect rect;
        uint32_t x0, y0, x1, y1;
        bool regionLeft;
    };
    // The region is (10, 20) to (110, 220). In the first row 10 - 100 ends at 0, 110 - 100 gives
    // 10, 20 - 50 ends at 0 and 220 - 50 gives 170. In the last row the start becomes 10 - 5 = 5,
    // while the end is held to the crop's last column, 8 - 5 = 3; an end before its start means
    // that nothing is left.
    const QList<Case> cases = {
        {{100, 50, 399, 349}, 0, 0, 10, 170, true},     // partly: the region's corner is cut off
        {{0, 0, 639, 479}, 10, 20, 110, 220, true},      // the whole picture
        {{200, 300, 639, 479}, 0, 0, 0, 0, false},       // wholly right of and below the region
        {{5, 5, 8, 8}, 5, 15, 3, 3, false},              // wholly above and left of it
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        BuildImage(header);
        // The rectangles reach far beyond the 7 x 5 plane. Its contents are not compared here; the
        // call just has to cope.
        CropOverlays(header, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        UltrasoundRegion& region = *header.m_UltrasoundRegions.GetAt(0);
        region.Crop(c.rect);
        EXPECT_EQ(region.m_nRegionLocationMinX0, c.x0) << c.rect.left;
        EXPECT_EQ(region.m_nRegionLocationMinY0, c.y0) << c.rect.left;
        EXPECT_EQ(region.m_nRegionLocationMaxX1, c.x1) << c.rect.left;
        EXPECT_EQ(region.m_nRegionLocationMaxY1, c.y1) << c.rect.left;
        RegionRect rect;
        EXPECT_EQ(region.GetRect(rect), c.regionLeft) << c.rect.left;
    }
}

// The rewritten header saved and read back by an outside reader.
TEST(GeometryIdentities, OutsideReaderSeesTheRewrittenHeader)
{
    REQUIRE_TOOLS("dcmdump");
    CDicomHeader header;
    BuildImage(header);
    CDicomTag* orientation = nullptr;
    CDicomTag* patient = nullptr;
    RotateOrientationLeft(header, orientation, patient);
    RotateOverlaysLeft(header);
    CropOverlays(header, 1, 0, 3, 5);  // of the turned 5 x 7 plane: 3 x 6, two frames = 36 bits
    // The modality is US, so the spacing goes to Pixel Spacing (0028,0030), which is read back at
    // the end.
    SetPixelSpacing(header, 0.125, 0.25);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("turned.dcm"));
    ASSERT_TRUE(SaveAsPart10(header, path));
    QProcess dump;
    // With +L long values are printed in full, which the comparison of whole values below needs.
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+L"), path});
    ASSERT_TRUE(dump.waitForFinished(60000));
    const QString text = QString::fromLatin1(dump.readAllStandardOutput());
    // Gives an element's VR, value and length as dcmdump prints them, or an empty list if it has
    // no such line. The pattern starts at the beginning of a line, so the indented elements inside
    // a sequence do not match.
    auto line = [&text](const char* tag) {
        const QRegularExpression pattern(QStringLiteral("^\\(%1\\) (\\w\\w) (.*?)\\s+#\\s*(\\d+),").arg(QLatin1String(tag)),
                                         QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = pattern.match(text);
        return match.hasMatch() ? QStringList{match.captured(1), match.captured(2), match.captured(3)} : QStringList();
    };
    // The new row is the old column (0, 0, -1) and the new column is the old row negated. The text
    // has 57 characters, so one space pads it to 58; the printed value does not show it.
    EXPECT_EQ(line("0020,0037"), (QStringList{QStringLiteral("DS"),
                                              QStringLiteral("[0.000000\\0.000000\\-1.000000\\-0.600000\\-0.800000\\-0.000000]"),
                                              QStringLiteral("58")}))
        << text.toStdString();
    EXPECT_EQ(line("0020,0020"), (QStringList{QStringLiteral("CS"), QStringLiteral("[ HF\\AR]"), QStringLiteral("6")}));
    EXPECT_EQ(line("6000,0010"), (QStringList{QStringLiteral("US"), QStringLiteral("6"), QStringLiteral("2")}));
    EXPECT_EQ(line("6000,0011"), (QStringList{QStringLiteral("US"), QStringLiteral("3"), QStringLiteral("2")}));
    const QStringList data = line("6000,3000");
    // The entries are used by index below, so a missing line has to end the test here.
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0], QStringLiteral("OW"));
    EXPECT_EQ(data[2], QStringLiteral("6"));  // 36 bits in 5 bytes, padded to 6
    EXPECT_EQ(line("0028,0030")[1], QStringLiteral("[0.125000\\0.250000]"));
}
