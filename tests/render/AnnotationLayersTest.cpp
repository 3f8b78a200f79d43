// The export layers: ruler lengths, arrow heads, angle arcs, ROI text placement and distance
// labels as pure geometry; then RenderAnnotatedFrame on a 512 x 512 CT frame of spacing 0.5
// (the layers' pixels, the frame's cached bitmap untouched) and dicom-probe render from outside.
#include "../common/TestSupport.h"
#include "../series/SeriesFixtures.h"
#include "pixel/MCBitmap.h"
#include "render/AnnotatedFrame.h"
#include "render/AnnotationLayers.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AnnotationLayerGeometry, RulerTakesTheLongestWholeCentimetresThatFitHalfTheImage)
{
    const struct {
        double spacing;
        // Zero does double duty as the expected length and as the mark that no ruler may come
        // back, as for the zero and negative spacings.
        int centimetres;  // 0: no ruler
        int pixels;
    } cases[] = {{0.5, 10, 200}, {0.2, 5, 250}, {0.05, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        const auto ruler = ComputeRuler(512, 512, c.spacing, c.spacing);
        // Presence is settled first, because the checks below dereference the optional.
        ASSERT_EQ(ruler.has_value(), c.centimetres != 0);
        if (!ruler)
            continue;
        EXPECT_EQ(ruler->centimetres, c.centimetres);
        EXPECT_EQ(ruler->horizontal, c.pixels);
        EXPECT_EQ(ruler->vertical, c.pixels);
        // Centring at spacing 0.5 gives (512 - 200) / 2 = 156, so the ruler runs from 156 to 356.
        // The rendering test further down samples exactly these ends.
        EXPECT_EQ(ruler->left, (512 - c.pixels) / 2);
        EXPECT_EQ(ruler->right - ruler->left, c.pixels);
        EXPECT_EQ(ruler->bottom - ruler->top, c.pixels);
    }
}

TEST(AnnotationLayerGeometry, ArrowHeadGrowsWithTheImageAndPointsAtTheFirstPoint)
{
    // The expected sizes fit one 64th of the image size with a floor of 4: 200 / 64 would give 3,
    // but 4 is expected, while 512 gives 8.
    EXPECT_EQ(ComputeArrowHeadSize(200), 4);
    EXPECT_EQ(ComputeArrowHeadSize(256), 4);
    EXPECT_EQ(ComputeArrowHeadSize(512), 8);
    EXPECT_EQ(ComputeArrowHeadSize(1024), 16);
    // The tip is the first point. The two other corners lie 4 pixels along the line towards the
    // second point and 3 pixels to either side of it.
    const auto head = ComputeArrowHeadCorners(QPoint(100, 100), QPoint(200, 100), 4);
    EXPECT_EQ(head[0], QPoint(100, 100));
    EXPECT_EQ(head[1], QPoint(104, 97));
    EXPECT_EQ(head[2], QPoint(104, 103));
    // Vertical and degenerate arrows.
    const auto down = ComputeArrowHeadCorners(QPoint(50, 50), QPoint(50, 150), 4);
    EXPECT_EQ(down[1].y(), 54);
    EXPECT_EQ(down[2].y(), 54);
    // With both points equal there is no direction to follow. The head then comes out as for a
    // second point to the right: (7 + 4, 7 - 3).
    const auto point = ComputeArrowHeadCorners(QPoint(7, 7), QPoint(7, 7), 4);
    EXPECT_EQ(point[1], QPoint(11, 4));
}

TEST(AnnotationLayerGeometry, AngleArcSpansTheSmallerAngleWhicheverArmCameFirst)
{
    // Screen y grows downwards, so north has the smaller y. Angles count clockwise from east,
    // which puts north at 270.
    const AnnotationPoint vertex{100, 100}, east{200, 100}, north{100, 0}, west{0, 100};
    // Both orders must give the same start and sweep. Starting from whichever arm came first would
    // give 0 for the pair that begins with east.
    for (const auto& [first, second] : {std::pair{east, north}, std::pair{north, east}}) {
        const auto arc = ComputeAngleArc(vertex, first, second);
        ASSERT_TRUE(arc);
        EXPECT_DOUBLE_EQ(arc->start, 270);  // clockwise on the screen: from north to east
        EXPECT_DOUBLE_EQ(arc->sweep, 90);
    }
    const auto straight = ComputeAngleArc(vertex, east, west);
    ASSERT_TRUE(straight);
    // At 180 degrees neither side is the smaller, so the start is left unchecked.
    EXPECT_DOUBLE_EQ(straight->sweep, 180);
    // Both arms lie on the same ray from the vertex, so the angle is zero and there is no arc to
    // draw.
    EXPECT_FALSE(ComputeAngleArc(vertex, east, AnnotationPoint{150, 100}));
}

TEST(AnnotationLayerGeometry, RoiTextsStandOnTheSideAwayFromTheImageEdge)
{
    CRoiStatistics lowerRight;
    lowerRight.left = 300, lowerRight.top = 350, lowerRight.right = 400, lowerRight.bottom = 450;
    // The centre (350, 400) is past 256 both ways, so the ROI is in the lower right quadrant. The
    // variable is named after the place of the ROI; its texts go above it. In the call, 80 is the
    // width of the text block and 7 that of the number.
    const RoiTextPlacement below = PlaceRoiTexts(lowerRight, 512, 512, 12, 80, 7, 12);
    // Three lines of 12 and a gap of 5 above the top edge: 350 - 36 - 5 = 309.
    EXPECT_EQ(below.firstLine, QPoint(400 - 80, 350 - 3 * 12 - 5));  // above, ending at the right edge
    EXPECT_EQ(below.number, QPoint(300 - 7 - 1, 400 - 12));            // left of the ROI
    CRoiStatistics upperLeft;
    upperLeft.left = 10, upperLeft.top = 20, upperLeft.right = 60, upperLeft.bottom = 70;
    const RoiTextPlacement above = PlaceRoiTexts(upperLeft, 512, 512, 12, 80, 7, 12);
    // In the upper left quadrant the block starts at the left edge, 5 pixels under the bottom
    // edge: 70 + 5.
    EXPECT_EQ(above.firstLine, QPoint(10, 75));
    // The number moves to the right side, one pixel past the edge at 60, and its height is again
    // taken from the vertical centre, 45.
    EXPECT_EQ(above.number, QPoint(61, 45 - 12));
    // A centre on the middle lines counts to the left and upper halves.
    CRoiStatistics middle;
    middle.left = 236, middle.top = 236, middle.right = 276, middle.bottom = 276;
    // The centre is exactly (256, 256). Counting it to the other halves would put the block above
    // the ROI, ending at x 276.
    EXPECT_EQ(PlaceRoiTexts(middle, 512, 512, 10, 50, 5, 10).firstLine, QPoint(236, 281));
    CRoiStatistics values;
    // Minimum and maximum lose their fraction towards zero: -3.7 becomes -3, not -4, and 99.9
    // becomes 99.
    values.minimum = -3.7, values.maximum = 99.9, values.mean = 1.005, values.standardDeviation = 2, values.area = 0.125;
    const auto texts = FormatRoiTexts(values, 2);
    EXPECT_EQ(texts[0], QStringLiteral("2: Min/Max: -3/99"));
    // Just the start of the text is compared. 1.005 has no exact binary form and 0.125 is a tie at
    // two decimals, so their last digits depend on the rounding.
    EXPECT_EQ(texts[1].left(14), QStringLiteral("2: Mean/SD: 1."));
    EXPECT_EQ(texts[2].left(11), QStringLiteral("2: Area: 0."));
    EXPECT_EQ(texts[3], QStringLiteral("2"));
}

// A 512 x 512 CT frame with pixel spacing 0.5, loaded as the viewer loads it.
class RenderedFrameTest : public testing::Test {
protected:
    // A failed assertion in here makes the framework skip the test body, so the tests can use
    // m_pFrame without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        seriesfixtures::Slice slice;
        slice.columns = slice.rows = 512;
        // A diagonal ramp of the values 0 to 255, which the window set below (centre 128, width
        // 256) spans.
        slice.value = [](int x, int y, int) { return (x + y) % 256; };
        auto file = seriesfixtures::MakeSlice(slice);
        // Two values, row and column spacing, separated by one backslash.
        seriestest::SetText(*file, 0x0028, 0x0030, "0.5\\0.5");
        seriestest::SetText(*file, 0x0028, 0x1050, "128");
        seriestest::SetText(*file, 0x0028, 0x1051, "256");
        m_Path = m_Folder.filePath(QStringLiteral("ct.dcm"));
        ASSERT_TRUE(seriestest::SaveAsPart10(*file, m_Path));
        ASSERT_TRUE(m_Series.LoadFile(m_Path));
        // The unit picks the distance labels' format: 0 gives pixels, 1 millimetres and 2
        // centimetres, as the label test shows.
        m_Series.m_nMeasurementUnit = 1;
        m_pFrame = m_Series.GetFrame(0);
        ASSERT_NE(m_pFrame, nullptr);
    }

    // The values follow the field order of AnnotationLayerChoice. The last one is the same in each
    // choice built here, so two renders differ by their four flags alone.
    static AnnotationLayerChoice Only(bool annotations, bool texts, bool measurements, bool kept)
    {
        return AnnotationLayerChoice{annotations, texts, measurements, kept, 2};
    }

    // Members are destroyed in reverse order, so the series goes before the folder that holds its
    // file is removed.
    QTemporaryDir m_Folder;
    QString m_Path;
    CDicomSeries m_Series;
    CDicomFrame* m_pFrame = nullptr;
};

TEST_F(RenderedFrameTest, DistanceLabelsCountPixelsInclusivelyInEitherDirection)
{
    // Both end pixels count: columns 0 to 99 are 100 pixels, and 100 × 0.5 is 50 mm. A plain
    // difference would give 49.50.
    CAnnotationItem* item = m_pFrame->m_Annotations.CreateDistanceAnnotation(0, 0, 99, 0);
    EXPECT_EQ(FormatDistanceLabel(m_Series, 0, *item).first, QStringLiteral(" 50.00mm "));
    item->SetPoint(0, 249, 300);
    item->SetPoint(1, 50, 300);  // a 200-pixel line drawn right to left
    EXPECT_EQ(FormatDistanceLabel(m_Series, 0, *item).first, QStringLiteral(" 100.00mm "));
    item->SetPoint(0, 50, 400);
    item->SetPoint(1, 249, 201);  // and a diagonal drawn either way
    // Kept as the reference for the reversed line. The inclusive one must be added to the size of
    // each difference, not to its signed value, or the two directions would differ.
    const QString up = FormatDistanceLabel(m_Series, 0, *item).first;
    item->SetPoint(0, 249, 201);
    item->SetPoint(1, 50, 400);
    EXPECT_EQ(FormatDistanceLabel(m_Series, 0, *item).first, up);
    // The diagonal spans 200 pixels each way, so it is 282.84 pixels long: 283px when rounded,
    // 141.42 mm or 14.14cm. The label is built on each call, so changing the unit is enough.
    m_Series.m_nMeasurementUnit = 2;
    EXPECT_EQ(FormatDistanceLabel(m_Series, 0, *item).first, QStringLiteral(" 14.14cm "));
    m_Series.m_nMeasurementUnit = 0;
    EXPECT_EQ(FormatDistanceLabel(m_Series, 0, *item).first, QStringLiteral(" 283px "));
    EXPECT_TRUE(FormatDistanceLabel(m_Series, 0, *item).second.isEmpty());
}

TEST_F(RenderedFrameTest, LayersAreDrawnIntoAFreshBitmapAndTheCacheStaysAsItWas)
{
    // No cached bitmap before: none after.
    m_pFrame->DropDisplayBitmap();
    EXPECT_EQ(m_pFrame->GetDisplayBitmap(), nullptr);
    // The image without any layer, also the reference for the last comparison of this test.
    const auto plain = RenderAnnotatedFrame(&m_Series, 0, Only(false, false, false, false));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), QSize(512, 512));
    EXPECT_EQ(m_pFrame->GetDisplayBitmap(), nullptr);

    // A cached bitmap stays the same object with the same pixels.
    const QImage* cached = m_Series.GetFrameBitmap(0, false);
    ASSERT_NE(cached, nullptr);
    // A deep copy with its own pixels, so that drawing into the cached bitmap would show up as a
    // difference.
    const QImage before = cached->copy();
    // The colour is read here as 0xRRGGBB, since the line is expected in pure red.
    m_pFrame->m_Annotations.CreateArrowAnnotation(100, 100, 200, 100)->SetColour(0x00FF0000);
    const auto rendered = RenderAnnotatedFrame(&m_Series, 0, AnnotationLayerChoice{});
    ASSERT_TRUE(rendered);
    // The first check compares the pointer, the second the pixels: neither a replaced bitmap nor
    // one drawn over in place would pass both.
    EXPECT_EQ(m_pFrame->GetDisplayBitmap(), cached);
    EXPECT_EQ(*cached, before);

    // The ruler: red (255, 64, 64) along x = 1 over its 200 pixels, centred in the height.
    const QColor red(255, 64, 64);
    EXPECT_EQ(rendered->pixelColor(1, 156), red);
    EXPECT_EQ(rendered->pixelColor(1, 356), red);
    EXPECT_NE(rendered->pixelColor(1, 150), red);
    // The horizontal ruler is on the last row, and 200 lies between its ends at 156 and 356.
    EXPECT_EQ(rendered->pixelColor(200, 511), red);
    // The arrow in its colour, its head filled at the first point.
    EXPECT_EQ(rendered->pixelColor(150, 100), QColor(255, 0, 0));
    // For 512 pixels the head size is 8, with corners at (108, 95) and (108, 105). At x 104 the
    // filled head reaches 2.5 rows to each side of row 100, so row 98 is inside it but off the
    // line.
    EXPECT_EQ(rendered->pixelColor(104, 98), QColor(255, 0, 0));
    // Without the layers of texts and annotations neither is there.
    const auto bare = RenderAnnotatedFrame(&m_Series, 0, Only(false, false, true, true));
    // The measurement and kept region layers are on, but the frame has neither, so they must add
    // nothing.
    EXPECT_EQ(*bare, *plain);
}

TEST_F(RenderedFrameTest, KeptRegionsAndRoisAppearOnlyWithTheirLayers)
{
    auto kept = std::make_unique<MCRegion>(512, 512);
    RegionRect box{20, 20, 60, 60};
    kept->NewRect(box);
    kept->SetOutlineColor(0, 255, 0);
    // The frame takes ownership; kept is null from here on.
    m_pFrame->m_KeptRegions.push_back(std::move(kept));
    // The third and fourth arguments are extents, not corners: the ROI reaches to x 400 and y 450.
    m_pFrame->AddRoiStatistics(300, 350, 100, 100, true);
    ASSERT_EQ(m_pFrame->m_Statistics.size(), 1u);

    const auto none = RenderAnnotatedFrame(&m_Series, 0, Only(false, false, false, false));
    const auto all = RenderAnnotatedFrame(&m_Series, 0, Only(false, false, true, true));
    ASSERT_TRUE(none && all);
    EXPECT_EQ(all->pixelColor(20, 40), QColor(0, 255, 0));
    EXPECT_NE(none->pixelColor(20, 40), QColor(0, 255, 0));
    const QColor roi(255, 255, 0);  // "DROIColor" 0xFFFF
    // The middle of the top edge and, next, of the right edge: points that a rectangle and the
    // ellipse inscribed in it share.
    EXPECT_EQ(all->pixelColor(350, 350), roi);
    EXPECT_EQ(all->pixelColor(400, 400), roi);
    EXPECT_NE(none->pixelColor(350, 350), roi);
    // The statistics stand above the ROI (lower right quadrant): some ROI-coloured pixel there.
    bool textAbove = false;
    // The search ends at row 344, short of the ROI's top edge at 350, so that the outline cannot
    // pass for text.
    for (int y = 250; y < 345 && !textAbove; ++y)
        for (int x = 250; x <= 400 && !textAbove; ++x)
            textAbove = all->pixelColor(x, y) == roi;
    EXPECT_TRUE(textAbove);
}

TEST_F(RenderedFrameTest, NullSeriesAndMissingFramesGiveNothing)
{
    EXPECT_FALSE(RenderAnnotatedFrame(nullptr, 0, AnnotationLayerChoice{}));
    // The series has one frame, so 1 is the first index past the end.
    EXPECT_FALSE(RenderAnnotatedFrame(&m_Series, 1, AnnotationLayerChoice{}));
    EXPECT_FALSE(RenderAnnotatedFrame(&m_Series, -1, AnnotationLayerChoice{}));
    EXPECT_FALSE(RenderAnnotatedCurrentFrame(nullptr, AnnotationLayerChoice{}));
    EXPECT_EQ(GetCurrentFrameBitmap(nullptr, 1), nullptr);
    const auto dib = RenderAnnotatedFrameDib(&m_Series, 0, AnnotationLayerChoice{});
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->GetWidth(), 512);
    // Compared as pointers: the caller gets the cached bitmap itself, not a copy.
    EXPECT_EQ(GetCurrentFrameBitmap(&m_Series, 0), m_Series.GetFrameBitmap(0, false));
}

TEST_F(RenderedFrameTest, ProbeRendersTheItemsAndPrintsTheirLabels)
{
    const QString out = m_Folder.filePath(QStringLiteral("out.png"));
    QProcess probe;
    // The probe is a process of its own that reads the saved file, so its items come from these
    // arguments and not from m_pFrame.
    probe.start(testsupport::ProbePath(),
                {QStringLiteral("render"), m_Path, out, QStringLiteral("0"), QStringLiteral("distance"),
                 QStringLiteral("50"), QStringLiteral("300"), QStringLiteral("249"), QStringLiteral("300"),
                 QStringLiteral("arrow"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("200"),
                 QStringLiteral("100"), QStringLiteral("angle"), QStringLiteral("300"), QStringLiteral("300"),
                 QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("200"),
                 QStringLiteral("text"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("Hello")});
    // False when the probe could not start as well as when it runs past the 60 seconds.
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    // Series loaded from a file with spacing measure in millimetres.
    EXPECT_EQ(lines[0], QStringLiteral("distance\t 100.00mm "));
    // Tip first, then the two corners for head size 8: 8 pixels along the line and 5 to either
    // side.
    EXPECT_EQ(lines[1], QStringLiteral("arrow\t100,100 108,95 108,105"));
    // The first of the three points is the vertex; taken from either of the others the angle would
    // be 45 degrees.
    EXPECT_EQ(lines[2], QStringLiteral("angle\t90.00\u00B0"));
    EXPECT_EQ(lines[3], QStringLiteral("text\tHello"));
    const QImage picture(out);
    // A picture that failed to load is null and has size 0 x 0, so this also covers a missing
    // output file.
    ASSERT_EQ(picture.size(), QSize(512, 512));
    // No colour was given, so the default applies. Here red is the low byte: 0xFFFF is red plus
    // green, unlike the 0xRRGGBB order of SetColour above.
    EXPECT_EQ(picture.pixelColor(150, 100), QColor(255, 255, 0));  // "DAnnoColor" 0xFFFF: yellow
}

} // namespace
