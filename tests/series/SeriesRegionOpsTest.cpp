// Selection regions of a series: shapes, magic wand and colour picker on the current frame or
// the range, with the progress box, the out-of-range message and the wait cursor.
#include "SeriesOperationsTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace seriesops;

namespace {

// What the hooks were asked to show.
struct Shown {
    QStringList messages;
    QString caption;
    // boxes only counts up, while open and cursors go up on begin and down on end, so 0 after a
    // call means that every begin had its end. The -1 limits stand until a box is opened.
    int low = -1, high = -1, boxes = 0, open = 0, cursors = 0;
    std::vector<int> positions;
};

// Gives each test a fresh series of eight 10 x 10 frames, with frame range 3 to 6 and current
// frame 4, and routes the hooks into m_Shown, so a test can check both the selections and what the
// user would have been shown.
class SeriesRegions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Frame z: a square 2..5 x 2..5 of value 100 z + 100 on a ground of 0, except that
        // frame 5 has its square at 4..7.
        std::vector<seriesfixtures::Slice> slices;
        for (int z = 0; z < 8; ++z) {
            seriesfixtures::Slice s;
            s.columns = s.rows = 10;
            s.instance = z + 1;
            s.z = z;
            // The shifted square tells operations that follow each frame's pixels from those that
            // apply one fixed shape: (3, 3) lies in the square on the other frames but on the
            // ground of frame 5.
            const int start = z == 5 ? 4 : 2;
            s.value = [z, start](int x, int y, int) {
                return x >= start && x <= start + 3 && y >= start && y <= start + 3 ? 100 * z + 100 : 0;
            };
            slices.push_back(s);
        }
        m_Series = LoadSeries(m_Folder, slices);
        ASSERT_TRUE(m_Series);
        // Both ends are zero-based and belong to the range, which leaves frames 0 to 2 and 7
        // outside it.
        m_Series->m_FrameList.m_nRangeFirst = 3;
        m_Series->m_FrameList.m_nRangeLast = 6;
        m_Series->SetCurrentIndex(4);
        // Squares of neighbouring frames differ by 100, and a square differs from its ground by at
        // least 100, so a tolerance of 10 cannot bridge either gap.
        m_Series->m_nRegionTolerance = 10;
        SeriesHooks& hooks = GetSeriesHooks();
        hooks.showStopMessage = [this](const QString& text) { m_Shown.messages.append(text); };
        hooks.beginProgress = [this](const QString& caption, int low, int high) {
            m_Shown.caption = caption, m_Shown.low = low, m_Shown.high = high, ++m_Shown.boxes, ++m_Shown.open;
        };
        hooks.setProgress = [this](int position) { m_Shown.positions.push_back(position); };
        hooks.endProgress = [this] { --m_Shown.open; };
        hooks.beginWaitCursor = [this] { ++m_Shown.cursors; };
        hooks.endWaitCursor = [this] { --m_Shown.cursors; };
    }

    // Inside the fixture this name hides the Pixels of seriesops: it counts a frame's selected
    // pixels and does not read the image.
    int64_t Pixels(int frame) const { return m_Series->GetFrame(frame)->m_Region.GetPixelCount(); }
    RegionRect Bounds(int frame) const { return m_Series->GetFrame(frame)->m_Region.GetBounds(); }
    bool Selected(int frame) const { return m_Series->GetFrame(frame)->m_Region.GetPointCount() > 0; }

    // Constructed before SetUp replaces the hooks, so it holds the earlier ones and puts them back
    // when the fixture goes; the lambdas above capture this and must not be called after that.
    ScopedHooks m_Hooks;
    QTemporaryDir m_Folder;
    std::unique_ptr<CDicomSeries> m_Series;
    Shown m_Shown;
};

} // namespace

TEST_F(SeriesRegions, ShapeOverTheRangeBehindTheProgressBox)
{
    RegionRect rect{1, 1, 4, 3};
    // Asks for the zoomed region before the selection changes. The null check further down then
    // shows that no zoomed copy of the earlier selection is kept.
    m_Series->GetFrame(3)->GetZoomedRegion(2.0);
    m_Series->NewRegionRect(FrameScope::FrameRange, &rect);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Selected(i), i >= 3 && i <= 6) << "frame " << i;
    // A shape ignores pixel values, so frame 5 gets the same bounds despite its shifted square.
    EXPECT_EQ(Bounds(5), Bounds(3));
    EXPECT_EQ(m_Shown.caption, QStringLiteral("New Region"));
    EXPECT_EQ(m_Shown.low, 3);
    EXPECT_EQ(m_Shown.high, 6);
    // The box's limits are frame indexes, but the positions run one ahead: frames 3 to 6 report 4
    // to 7.
    EXPECT_EQ(m_Shown.positions, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(m_Shown.open, 0);
    EXPECT_EQ(m_Series->GetFrame(3)->m_pZoomedRegion, nullptr);

    const int64_t before = Pixels(4);
    // The circle about (1, 1) overlaps the corner of the rectangle, so pixels must go, and equally
    // many on each frame of the range.
    m_Series->SubtractRegionCircle(FrameScope::FrameRange, 1, 1, 1);
    EXPECT_EQ(m_Shown.caption, QStringLiteral("Subtract Region"));
    EXPECT_LT(Pixels(4), before);
    EXPECT_EQ(Pixels(6), Pixels(4));
    EXPECT_TRUE(m_Shown.messages.isEmpty());
}

TEST_F(SeriesRegions, MagicWandGrowsEachFramesOwnArea)
{
    m_Series->NewRegionMagicWand(FrameScope::FrameRange, 3, 3);
    EXPECT_EQ(m_Shown.caption, QStringLiteral("New Magic Wand"));
    // A new magic wand opens its box from 1 to the frame count, 8, although only the range is
    // worked on, as the positions show. Adding with the wand, further down, uses the range's own
    // limits 3 and 6.
    EXPECT_EQ(m_Shown.low, 1);
    EXPECT_EQ(m_Shown.high, 8);
    EXPECT_EQ(m_Shown.positions, (std::vector<int>{4, 5, 6, 7}));
    // The seed lies in the 4 x 4 square here, giving 16 pixels; on frame 5 the ground around the
    // square has 100 - 16 = 84.
    EXPECT_EQ(Bounds(4), (RegionRect{2, 2, 5, 5}));
    EXPECT_EQ(Bounds(6), (RegionRect{2, 2, 5, 5}));
    // Frame 5's square lies elsewhere: the point (3, 3) is on its ground, which is all that
    // is connected to it.
    EXPECT_GT(Pixels(5), Pixels(4));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(m_Shown.cursors, 0);

    // The point (8, 8) is on the ground of every frame, as the squares end at 5 or, on frame 5, at
    // 7.
    m_Series->AddRegionMagicWand(FrameScope::FrameRange, 8, 8);
    EXPECT_EQ(m_Shown.caption, QStringLiteral("Add Magic Wand"));
    EXPECT_EQ(m_Shown.low, 3);
    EXPECT_EQ(m_Shown.high, 6);
}

TEST_F(SeriesRegions, ColourPickerSelectsByTheCurrentFramesValue)
{
    // The value is taken once from current frame 4 and looked for on the whole range, unlike the
    // wand, which starts from each frame's own pixel.
    m_Series->NewRegionColorPicker(FrameScope::FrameRange, 3, 3);  // value 500 on the current frame
    EXPECT_EQ(m_Shown.caption, QStringLiteral("New Color Picker"));
    EXPECT_EQ(m_Shown.low, 3);
    EXPECT_EQ(Bounds(4), (RegionRect{2, 2, 5, 5}));
    // Frames 3 and 6 hold 400 and 700 in their squares, far from 500: nothing of them is
    // selected by value (an empty pick leaves no selection).
    EXPECT_FALSE(Selected(3));
    EXPECT_FALSE(Selected(6));
    EXPECT_EQ(m_Shown.cursors, 0);

    // The current frame alone: the picker compares with the seed there.
    m_Series->SetCurrentIndex(6);
    m_Series->NewRegionColorPicker(FrameScope::CurrentFrame, 3, 3);
    EXPECT_EQ(Bounds(6), (RegionRect{2, 2, 5, 5}));
    // The single box is the one from the range pick above; picking on the current frame alone adds
    // none.
    EXPECT_EQ(m_Shown.boxes, 1);
}

TEST_F(SeriesRegions, OutsideTheRangeNothingChanges)
{
    // Frame 7 lies just past the range's last frame, so each of the three calls below must be
    // refused with one message and without a progress box.
    m_Series->SetCurrentIndex(7);
    RegionRect rect{1, 1, 4, 3};
    m_Series->NewRegionRect(FrameScope::FrameRange, &rect);
    m_Series->NewRegionMagicWand(FrameScope::FrameRange, 3, 3);
    m_Series->NewRegionColorPicker(FrameScope::FrameRange, 3, 3);
    // The comparison is exact, so the four trailing spaces are part of the expected text.
    const QString message = QStringLiteral("This frame is out of frame range    ");
    EXPECT_EQ(m_Shown.messages, (QStringList{message, message, message}));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Selected(i)) << "frame " << i;
    EXPECT_EQ(m_Shown.boxes, 0);
    EXPECT_EQ(m_Shown.cursors, 0);

    // Clearing outside the range: silently nothing.
    m_Series->SetCurrentIndex(4);
    m_Series->NewRegionRect(FrameScope::FrameRange, &rect);
    m_Series->SetCurrentIndex(7);
    m_Series->ClearRegions(FrameScope::FrameRange);
    EXPECT_TRUE(Selected(4));
    // Still the three messages from the refused selections: clearing adds none.
    EXPECT_EQ(m_Shown.messages.size(), 3);
    // Frame 3 is the first of the range and counts as inside it, so this time the whole range is
    // cleared, including the current frame 4 of the earlier selection.
    m_Series->SetCurrentIndex(3);
    m_Series->ClearRegions(FrameScope::FrameRange);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Selected(i)) << "frame " << i;
}

TEST_F(SeriesRegions, OneFrameOrFlagOffActsOnTheCurrentFrameWithoutABox)
{
    RegionRect rect{0, 0, 2, 2};
    m_Series->SetCurrentIndex(7);
    // Frame 7 is outside the range, yet the call works: the range is not consulted for the current
    // frame alone.
    m_Series->NewRegionEllipse(FrameScope::CurrentFrame, 4, 4, 2, 3);
    EXPECT_TRUE(Selected(7));
    EXPECT_FALSE(Selected(6));
    m_Series->IntersectRegionRect(FrameScope::CurrentFrame, &rect);
    EXPECT_EQ(m_Shown.boxes, 0);
    EXPECT_TRUE(m_Shown.messages.isEmpty());

    QTemporaryDir other;
    auto single = LoadSeries(other, Textured(1, 6, 6));
    ASSERT_TRUE(single);
    // With a single frame the range scope acts on that frame, without a box. The hooks are not
    // tied to one series, so m_Shown would record a box opened by this one too.
    single->NewRegionRect(FrameScope::FrameRange, &rect);
    EXPECT_GT(single->GetFrame(0)->m_Region.GetPointCount(), 0);
    EXPECT_EQ(m_Shown.boxes, 0);
}

TEST_F(SeriesRegions, PickRecord)
{
    m_Series->SetPickMode(8, true, 3, 4);
    EXPECT_TRUE(m_Series->m_bPickValid);
    EXPECT_EQ(m_Series->m_nPickKind, 8);
    EXPECT_EQ(m_Series->m_nPickColumn, 3);
    EXPECT_EQ(m_Series->m_nPickRow, 4);
    // Each row breaks one condition: column 10 is one past the last column 9, row -1 is below
    // zero, 3 is another tool, and the last has isNew false.
    for (const auto& [tool, isNew, column, row] :
         std::vector<std::tuple<int, bool, int, int>>{{8, true, 10, 0}, {9, true, 0, -1}, {3, true, 1, 1}, {9, false, 1, 1}}) {
        // A valid record is set first, so the checks show that a refused call clears the old pick
        // and does not leave it standing.
        m_Series->SetPickMode(8, true, 3, 4);
        m_Series->SetPickMode(tool, isNew, column, row);
        EXPECT_FALSE(m_Series->m_bPickValid) << tool << " " << column << "," << row;
        EXPECT_EQ(m_Series->m_nPickKind, 0);
        EXPECT_EQ(m_Series->m_nPickColumn, 0);
    }
}
