/*
 * Checks annotation items and the list that holds them, from creation, ids and copies to hit
 * tests, moves, selection and text measure. Items made through a list take its frame size as their
 * bounds, and Offset holds them to it, so a list gets its size before any item is made. Creating a
 * distance or an angle measures its label at once; where expected figures depend on that, a fixed
 * measure is installed first. The tests of the default measure work out their sizes from the same
 * font metrics instead. Tests that change the global options hold a guard that puts them back.
 */
#include "AnnotationTestSupport.h"
#include "series/AnnotationItem.h"
#include "series/AnnotationList.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QList>

using seriestest::FixedTextSize;
using seriestest::SavedAnnotationOptions;

namespace {

// Reads the same whether red or blue comes first, so it says nothing about byte order; the colours
// in the first test do that.
constexpr uint32_t kPureGreen = 0x00FF00;

// Must run before items are created, as they take their bounds from the frame size. Returns the
// list it was given, not a copy.
CAnnotationList& ListOfSize(CAnnotationList& list, int width, int height)
{
    list.SetFrameSize(width, height);
    return list;
}

} // namespace

TEST(AnnotationItem, NewItemsOfEachKind)
{
    // Must come before the first assignment, as it copies the options when constructed. Its
    // destructor restores them even when an ASSERT leaves the test early.
    SavedAnnotationOptions saved;
    g_AnnotationOptions.annotationColour = 0x00112233;  // blue 0x11, green 0x22, red 0x33
    g_AnnotationOptions.distanceColour = 0x00445566;
    g_AnnotationOptions.angleColour = 0x00778899;
    g_AnnotationOptions.annotationFace = QStringLiteral("DejaVu Sans");
    g_AnnotationOptions.measurementFace = QStringLiteral("DejaVu Serif");

    struct Case {
        int32_t kind;
        int points;
        int lineWidth;
        uint32_t colour;  // 0x00RRGGBB
        const char* face; // null: no font
    };
    // The options hold blue in the high byte and GetColour gives red there, so 0x00112233 comes
    // out as 0x332211. Arrows share the colour of text, while distances and angles have their own.
    // Kind 9 is none of the known ones: it keeps its number and otherwise gets the defaults of
    // text.
    const QList<Case> cases = {
        {CAnnotationItem::kText, 1, 0, 0x332211, "DejaVu Sans"},
        {CAnnotationItem::kArrow, 2, 3, 0x332211, nullptr},
        {CAnnotationItem::kDistance, 2, 0, 0x665544, "DejaVu Serif"},
        {CAnnotationItem::kAngle, 3, 0, 0x998877, "DejaVu Serif"},
        {9, 1, 0, 0x332211, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        CAnnotationItem item;
        item.InitDefault(c.kind);
        EXPECT_EQ(item.m_nKind, c.kind);
        EXPECT_EQ(item.GetPointCount(), c.points) << c.kind;
        EXPECT_EQ(item.m_nLineWidth, c.lineWidth) << c.kind;
        EXPECT_EQ(item.GetColour(), c.colour) << c.kind;
        EXPECT_EQ(item.m_Colour[3], 0);
        EXPECT_EQ(item.m_nSecondaryId, 0);
        if (!c.face) {
            EXPECT_EQ(item.m_pFont, nullptr);
            continue;
        }
        ASSERT_NE(item.m_pFont, nullptr) << c.kind;
        EXPECT_EQ(item.m_pFont->face, QString::fromLatin1(c.face));
        EXPECT_EQ(item.m_pFont->height, 12);
        EXPECT_EQ(item.m_pFont->weight, 400);
        EXPECT_FALSE(item.m_pFont->italic);
    }
}

TEST(AnnotationItem, IdsAreUniqueAndTravelWithCopies)
{
    CAnnotationItem first, second;
    first.InitDefault(CAnnotationItem::kText);
    second.InitDefault(CAnnotationItem::kArrow);
    EXPECT_GT(first.m_nId, 0);
    // Exactly one more, which holds only as long as nothing else makes an item between the two
    // InitDefault calls.
    EXPECT_EQ(second.m_nId, first.m_nId + 1);

    first.SetText(QStringLiteral("note"));
    first.m_nSecondaryId = 77;
    CAnnotationItem copy;
    copy.InitCopy(&first);
    EXPECT_EQ(copy.m_nId, first.m_nId);
    EXPECT_EQ(copy.m_nSecondaryId, 77);
    EXPECT_EQ(copy.m_strLabel, QStringLiteral("note"));
    ASSERT_NE(copy.m_pFont, nullptr);
    EXPECT_NE(copy.m_pFont.get(), first.m_pFont.get());  // its own record

    // Assign takes everything but the ids.
    second.Assign(first);
    EXPECT_EQ(second.m_nKind, CAnnotationItem::kText);
    EXPECT_EQ(second.m_strLabel, QStringLiteral("note"));
    // This is still the id that the second item got from its own InitDefault, not the one of the
    // item assigned to it.
    EXPECT_EQ(second.m_nId, first.m_nId + 1);
    EXPECT_EQ(second.m_nSecondaryId, 0);

    // Free keeps the ids and drops the rest.
    copy.Free();
    EXPECT_EQ(copy.m_nId, first.m_nId);
    EXPECT_EQ(copy.m_nKind, 0);
    EXPECT_TRUE(copy.m_strLabel.isNull());
    EXPECT_EQ(copy.GetPointCount(), 0);

    CAnnotationItem empty;
    // Copying from null is allowed and leaves a blank item of kind 0.
    empty.InitCopy(nullptr);
    EXPECT_EQ(empty.m_nKind, 0);
    EXPECT_FALSE(empty.SetText(QString()));
    EXPECT_TRUE(empty.SetText(QStringLiteral("")));
}

// An arrow has no font record: changing its face does nothing, and a face longer than the
// record holds is cut, not copied past it.
TEST(AnnotationItem, SetFontFaceNeedsAFontAndIsBounded)
{
    CAnnotationItem arrow;
    arrow.InitDefault(CAnnotationItem::kArrow);
    arrow.SetFontFace(QStringLiteral("Verdana"));
    EXPECT_EQ(arrow.m_pFont, nullptr);

    CAnnotationItem text;
    text.InitDefault(CAnnotationItem::kText);
    const QString longFace(400, QLatin1Char('F'));
    text.SetFontFace(longFace);
    // The face is cut to one character less than the capacity. SetFontFace and SetFont each have
    // to keep this limit, so both are tried.
    EXPECT_EQ(text.m_pFont->face, longFace.left(CAnnotationFont::kFaceCapacity - 1));
    text.SetFont(longFace, 0, kPureGreen);
    EXPECT_EQ(text.m_pFont->face.size(), CAnnotationFont::kFaceCapacity - 1);
    EXPECT_EQ(text.GetColour(), kPureGreen);
}

TEST(AnnotationItem, DistanceLabelNeverReadsUpsideDown)
{
    FixedTextSize size(30, 10);
    CAnnotationList list;
    ListOfSize(list, 512, 512);
    struct Case {
        int x0, y0, x1, y1;
        double angle;
    };
    // A label angle outside -90 to 90 is turned by 180. The line from (100, 0) to (0, 0) has the
    // angle 180 and its label 0; from (100, 0) to (0, 100) the line has -135 and the label 45.
    // Both vertical directions are within the limits and stay as they are, 90 going up and -90
    // going down.
    for (const Case& c : {Case{0, 0, 100, 0, 0}, Case{100, 0, 0, 0, 0}, Case{0, 100, 100, 0, 45},
                          Case{100, 0, 0, 100, 45}, Case{10, 50, 10, 10, 90}, Case{10, 10, 10, 50, -90}}) {
        const CAnnotationItem* item = list.CreateDistanceAnnotation(c.x0, c.y0, c.x1, c.y1);
        EXPECT_NEAR(item->m_pFont->angle, c.angle, 1e-9) << c.x0 << ',' << c.y0 << ' ' << c.x1 << ',' << c.y1;
    }
}

// The worked example: a distance from (0, 0) to (100, 0) whose label is 10 pixels high gets head
// points 1.2 x 10 wide around it; the label is the inclusive pixel length.
TEST(AnnotationItem, DistanceHeadPointsFollowTheLabelHeight)
{
    FixedTextSize size(40, 10);
    CAnnotationList list;
    ListOfSize(list, 512, 512);
    const CAnnotationItem* item = list.CreateDistanceAnnotation(0, 0, 100, 0);
    // 101 pixels across and 1 down: sqrt(101 x 101 + 1) = 101.00495, which shows as 101.00.
    // Drawing the line backwards, as below, must give the same text.
    EXPECT_EQ(item->m_strLabel, QStringLiteral("101.00"));
    EXPECT_EQ(item->m_HeadPoints[0], (AnnotationPoint{0, -6}));
    EXPECT_EQ(item->m_HeadPoints[1], (AnnotationPoint{100, -6}));
    EXPECT_EQ(item->m_HeadPoints[2], (AnnotationPoint{100, 6}));
    EXPECT_EQ(item->m_HeadPoints[3], (AnnotationPoint{0, 6}));
    EXPECT_EQ(list.CreateDistanceAnnotation(100, 0, 0, 0)->m_strLabel, QStringLiteral("101.00"));
}

TEST(AnnotationItem, AngleLabelAndTextBox)
{
    FixedTextSize size(44, 13);
    CAnnotationList list;
    ListOfSize(list, 256, 256);
    const CAnnotationItem* item = list.CreateAngleAnnotation(0, 0, 10, 0, 0, 10);
    // The first point is the vertex, with arms to (10, 0) and (0, 10). fromUtf8 is needed because
    // the degree sign takes two bytes in the narrow literal.
    EXPECT_EQ(item->m_strLabel, QString::fromUtf8("90.00\u00B0"));
    EXPECT_EQ(item->m_TextBox, (RegionRect{0, 0, 44, 13}));
}

TEST(AnnotationItem, HitTestsWithinThreePixels)
{
    CAnnotationList list;
    ListOfSize(list, 512, 512);
    CAnnotationItem* arrow = list.CreateArrowAnnotation(100, 100, 200, 100);
    // Gives the quadrilateral a known width: 10 on each side of the line at y 100, so that 110 is
    // still a hit and 111 is not.
    arrow->UpdateArrowHead(20);
    struct Case {
        int x, y;
        bool hit;
    };
    const QList<Case> arrowCases = {
        {103, 103, true}, {97, 97, true},   {203, 100, true}, {197, 103, true},  // 3 from an end
        {96, 100, false}, {204, 100, false}, {100, 89, false},                    // 4 away, outside
        {150, 110, true}, {150, 90, true},  {150, 111, false},                    // the quadrilateral
    };
    for (const Case& c : arrowCases)
        EXPECT_EQ(arrow->HitTest(c.x, c.y), c.hit) << "arrow " << c.x << ',' << c.y;

    // Everything follows the offset.
    ASSERT_TRUE(arrow->Offset(10, 20));
    // The ends now count as (110, 120) and (210, 120), so (113, 123) is 3 away from one. The old
    // place (103, 103) is too far from both and outside the moved quadrilateral.
    EXPECT_TRUE(arrow->HitTest(113, 123));
    EXPECT_FALSE(arrow->HitTest(103, 103));

    CAnnotationItem* text = list.CreateTextAnnotation(QStringLiteral("label"));
    // Set by hand, so that the hits don't depend on the fonts installed. Moved by 300 the box
    // covers 300 to 340 and 300 to 312, edges included. Text has no 3-pixel slack, so 341 misses.
    text->m_TextBox = {0, 0, 40, 12};
    ASSERT_TRUE(text->Offset(300, 300));
    for (const Case& c : {Case{300, 300, true}, Case{340, 312, true}, Case{341, 305, false}, Case{320, 299, false}})
        EXPECT_EQ(text->HitTest(c.x, c.y), c.hit) << "text " << c.x << ',' << c.y;

    // An angle is hit at its points (never moved) or at its moved label.
    CAnnotationItem* angle = list.CreateAngleAnnotation(400, 400, 450, 400, 400, 350);
    angle->m_TextBox = {0, 0, 20, 10};
    // The offset of an angle moves its label only. The box becomes 50 to 70 by 60 to 70, so (60,
    // 65) hits and (10, 5), inside the unmoved box, doesn't. The points stay put: (400, 346) is 4
    // from (400, 350) and misses.
    angle->m_Offset = {50, 60};
    for (const Case& c : {Case{403, 397, true}, Case{453, 403, true}, Case{400, 346, false}, Case{60, 65, true},
                          Case{10, 5, false}})
        EXPECT_EQ(angle->HitTest(c.x, c.y), c.hit) << "angle " << c.x << ',' << c.y;

    EXPECT_EQ(list.FindItemAt(113, 123), arrow);
    EXPECT_EQ(list.FindItemKindAt(320, 305), CAnnotationItem::kText);
    // 0 is the answer where no item is hit, so it can't be the number of a real kind.
    EXPECT_EQ(list.FindItemKindAt(5, 500), 0);
}

TEST(AnnotationItem, OffsetKeepsItemsInsideTheFrame)
{
    CAnnotationList list;
    ListOfSize(list, 100, 80);
    // Accepted moves add up and a refused one changes nothing, so each step below starts from the
    // last accepted offset. The far edges must stay below the frame size, not just reach it.
    CAnnotationItem* text = list.CreateTextAnnotation(QStringLiteral("t"));
    text->m_TextBox = {0, 0, 30, 10};
    // A move by nothing also returns false: the result tells whether the item has moved.
    EXPECT_FALSE(text->Offset(0, 0));
    EXPECT_TRUE(text->Offset(69, 0));   // right edge 99: inside
    EXPECT_FALSE(text->Offset(1, 0));   // right edge 100 = the frame width: refused
    EXPECT_EQ(text->m_Offset, (AnnotationPoint{69, 0}));
    EXPECT_FALSE(text->Offset(-70, 0)); // left edge below 0
    EXPECT_FALSE(text->Offset(0, 70));  // bottom edge 80
    EXPECT_TRUE(text->Offset(0, 69));

    CAnnotationItem* arrow = list.CreateArrowAnnotation(10, 10, 90, 70);
    // Brings the far end to (99, 79), the last pixel of the frame, so one more step on either axis
    // is refused. A step of -20 would put the near end at 10 + 9 - 20 = -1.
    EXPECT_TRUE(arrow->Offset(9, 9));
    EXPECT_FALSE(arrow->Offset(1, 0));  // x 100
    EXPECT_FALSE(arrow->Offset(0, 1));  // y 80
    EXPECT_FALSE(arrow->Offset(-20, 0));
    EXPECT_EQ(arrow->m_Offset, (AnnotationPoint{9, 9}));
    // The most negative step must be refused like any other that goes below 0.
    EXPECT_FALSE(arrow->Offset(INT32_MIN, INT32_MIN));
}

TEST(AnnotationList, FrameSizeDeletesOnShrinkAndWidensOnGrowth)
{
    CAnnotationList list;
    ListOfSize(list, 100, 100);
    list.CreateArrowAnnotation(1, 1, 5, 5);
    list.CreateTextAnnotation(QStringLiteral("a"));
    list.SetFrameSize(200, 150);
    ASSERT_EQ(list.GetCount(), 2);
    for (const auto& item : list.m_Items)
        EXPECT_EQ(item->m_Bounds, (RegionRect{0, 0, 200, 150}));
    // One column less already counts as a shrink and empties the whole list, even of an arrow that
    // would still fit. The second part shows the same for one row less with the width unchanged.
    list.SetFrameSize(199, 150);
    EXPECT_EQ(list.GetCount(), 0);
    list.CreateArrowAnnotation(1, 1, 5, 5);
    list.SetFrameSize(199, 149);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(AnnotationList, TextItemsArePureGreenInTheAnnotationFace)
{
    SavedAnnotationOptions saved;
    // Set before the item is made, because the face is taken from the options at creation.
    g_AnnotationOptions.annotationFace = QStringLiteral("DejaVu Sans Mono");
    CAnnotationList list;
    ListOfSize(list, 64, 32);
    const CAnnotationItem* item = list.CreateTextAnnotation(QStringLiteral("hello"));
    EXPECT_EQ(item->GetColour(), kPureGreen);
    EXPECT_EQ(item->m_pFont->face, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(item->m_strLabel, QStringLiteral("hello"));
    EXPECT_EQ(item->m_Bounds, (RegionRect{0, 0, 64, 32}));
}

TEST(AnnotationList, DeleteByIdAndSelection)
{
    CAnnotationList list;
    ListOfSize(list, 100, 100);
    CAnnotationItem* only = list.CreateArrowAnnotation(1, 1, 5, 5);
    // Removes the last item left, so there is none to hand the selection to and the list must cope
    // with that.
    list.DeleteById(only->m_nId);
    EXPECT_EQ(list.GetCount(), 0);

    CAnnotationItem* a = list.CreateArrowAnnotation(1, 1, 5, 5);
    CAnnotationItem* b = list.CreateArrowAnnotation(2, 2, 6, 6);
    CAnnotationItem* c = list.CreateArrowAnnotation(3, 3, 7, 7);
    CAnnotationItem copyOfB;
    copyOfB.InitCopy(b);
    EXPECT_EQ(list.Select(a), 3);
    EXPECT_TRUE(a->m_bSelected);
    EXPECT_FALSE(c->m_bSelected);
    // Although b was not the selected item, deleting it moves the selection from a to the last
    // item. The list owned b, so the pointer must not be used after this.
    list.DeleteById(b->m_nId);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.GetAt(0)->m_bSelected);
    EXPECT_TRUE(list.GetAt(1)->m_bSelected);  // the last one, c
    EXPECT_EQ(list.GetAt(1), c);
}

TEST(AnnotationList, ModifySelectedTakesTheTemplate)
{
    CAnnotationList list;
    ListOfSize(list, 300, 300);
    CAnnotationItem* distance = list.CreateDistanceAnnotation(0, 0, 100, 0);
    CAnnotationItem* other = list.CreateDistanceAnnotation(5, 5, 50, 5);
    list.Select(distance);

    CAnnotationItem templateItem;
    // The copy keeps the end points, so the head points checked below still belong to the line
    // from (0, 0) to (100, 0).
    templateItem.InitCopy(distance);
    templateItem.m_nId = 999;
    templateItem.SetText(QStringLiteral("changed"));
    // The caller hands in the label size, 33 x 10, and it becomes the text box without a new
    // measurement. Unlike Assign, this also takes over the template's id, 999.
    list.ModifySelected(templateItem, 33, 10);
    EXPECT_EQ(distance->m_strLabel, QStringLiteral("changed"));
    EXPECT_EQ(distance->m_nId, 999);
    EXPECT_EQ(distance->m_TextBox, (RegionRect{0, 0, 33, 10}));
    EXPECT_EQ(distance->m_HeadPoints[0], (AnnotationPoint{0, -6}));  // size trunc(10 x 1.2)
    EXPECT_NE(other->m_strLabel, QStringLiteral("changed"));
}

// The default measure is QFontMetrics of a pixel-sized font; expected sizes come from the same
// metrics, never from pinned pixel counts.
TEST(AnnotationText, MeasuredWithTheItemsFont)
{
    CAnnotationList list;
    ListOfSize(list, 400, 300);
    CAnnotationItem* text = list.CreateTextAnnotation(QStringLiteral("Liver 12"));
    // Changed after creation on purpose: the measure must read the font record as it is at the
    // call, not a size kept from earlier.
    text->m_pFont->height = 20;
    text->m_pFont->italic = true;
    QFont font(text->m_pFont->face);
    font.setPixelSize(20);
    font.setItalic(true);
    const QFontMetrics metrics(font);
    EXPECT_EQ(MeasureAnnotationText(*text), QSize(metrics.horizontalAdvance(QStringLiteral("Liver 12")), metrics.height()));

    CAnnotationItem* angle = list.CreateAngleAnnotation(50, 50, 90, 50, 50, 10);
    QFont measurementFont(angle->m_pFont->face);
    // An angle label takes its pixel size from the frame width, 400 here, so it has to be worked
    // out the same way for the comparison.
    measurementFont.setPixelSize(GetMeasurementFontSize(400));
    const QFontMetrics measurementMetrics(measurementFont);
    const QSize expected(measurementMetrics.horizontalAdvance(angle->m_strLabel), measurementMetrics.height());
    EXPECT_EQ(MeasureAnnotationText(*angle), expected);
    EXPECT_EQ(angle->m_TextBox, (RegionRect{0, 0, expected.width(), expected.height()}));

    angle->m_nReferenceWidth = 100;  // a reference width overrides the bounds
    measurementFont.setPixelSize(GetMeasurementFontSize(100));
    EXPECT_EQ(MeasureAnnotationText(*angle).height(), QFontMetrics(measurementFont).height());

    const CAnnotationItem* arrow = list.CreateArrowAnnotation(0, 0, 9, 9);
    // An arrow has no font to measure with and gives an empty size. The unlabelled item below has
    // a font but no text; its height must be 0 too, not the height of a line.
    EXPECT_EQ(MeasureAnnotationText(*arrow), QSize(0, 0));
    CAnnotationItem unlabelled;
    unlabelled.InitDefault(CAnnotationItem::kText);
    EXPECT_EQ(MeasureAnnotationText(unlabelled), QSize(0, 0));
}

TEST(AnnotationText, MeasurementFontSizeIsTheLargestThatFits)
{
    SavedAnnotationOptions saved;
    // Has to be the same text that GetMeasurementFontSize fits, or the widths below would be
    // compared with the wrong limit.
    const QString sample = QStringLiteral("Anonymous^Anonymous, M, 01/01/2000");
    auto sampleWidth = [&sample](int pixels) {
        QFont font(g_AnnotationOptions.annotationFace);
        font.setPixelSize(pixels);
        return QFontMetrics(font).horizontalAdvance(sample);
    };
    for (int factor : {50, 30, 5 /* outside 12..80: 50 */}) {
        g_AnnotationOptions.measurementFontFactor = factor;
        const int effective = factor == 5 ? 50 : factor;
        for (int width : {64, 256, 512, 2048}) {
            const int size = GetMeasurementFontSize(width);
            // Whole-number division, cutting off the rest: a width of 64 at 30 percent allows 64 x
            // 30 / 100 = 19 pixels.
            const int limit = width * effective / 100;
            ASSERT_GE(size, 3);
            ASSERT_LE(size, 144);
            // 3 is the smallest size given out, even when the sample is too wide at that size, so
            // the fit is asked only above it.
            if (size > 3) {
                EXPECT_LE(sampleWidth(size), limit) << width;
            }
            // Each larger size up to 144 must be too wide; checking the next one alone would not
            // prove the result to be the largest.
            for (int larger = size + 1; larger <= 144; ++larger) {
                ASSERT_GT(sampleWidth(larger), limit) << width << " size " << larger;
            }
        }
    }
    // With no width nothing fits, so the smallest size comes back; a negative width is treated
    // alike.
    EXPECT_EQ(GetMeasurementFontSize(0), 3);
    EXPECT_EQ(GetMeasurementFontSize(-5), 3);
}
