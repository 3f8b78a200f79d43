// The measurement and annotation tools driven with the mouse: what arrows, distances and angles
// store after their clicks, lines pulled into the image, erasing exactly the hit item, ROIs
// kept from 10 x 10 pixels up, moved within the image, and hit only on their own frame;
// distances on an ultrasound region stay in it (axis-parallel with Ctrl where its axes' units
// differ) and the distance tool's right click offers the regions there.
#include "AppFixture.h"
#include "dicom/UltrasoundRegion.h"
#include "pixel/DicomFile.h"
#include "render/AnnotationLayers.h"
#include "series/DicomFrame.h"
#include "ui/CommandIds.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

class MeasurementToolsTest : public AppFixture {
protected:
    QPoint Client(int x, int y)
    {
        View().ImageToScreen(0, x, y);
        return QPoint(x, y);
    }
    void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseMove(&View(), p);
        QTest::mouseClick(&View(), Qt::LeftButton, keys, p);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mousePress(&View(), Qt::LeftButton, keys, from);
        QTest::mouseMove(&View(), (from + to) / 2);
        QTest::mouseMove(&View(), to);
        QTest::mouseRelease(&View(), Qt::LeftButton, keys, to);
    }
    // A series shown at zoom 1, so image and client pixels correspond one to one.
    CDicomSeries& AddShownSeries(int frames)
    {
        CDicomSeries& series = AddSeries(frames, 300, 200);
        View().SetTileZoom(1.0, 0, true);
        QApplication::processEvents();
        return series;
    }
    CAnnotationList& Items(CDicomSeries& series) { return series.GetCurrentFrame()->m_Annotations; }

    // An 80 x 60 ultrasound image with regions (left, top, right, bottom, x unit, y unit) opened
    // and shown at zoom 1; the current series.
    struct Region {
        uint32_t left, top, right, bottom;
        uint16_t unitX = 3, unitY = 3;
    };
    CDicomSeries* OpenUltrasound(std::initializer_list<Region> regions)
    {
        seriesfixtures::Slice slice;
        slice.modality = "US";
        slice.columns = 80;
        slice.rows = 60;
        auto file = seriesfixtures::MakeSlice(slice);
        using testdata::Element;
        using testdata::Numbers;
        CDicomTag* sequence = testdata::Sequence(0x0018, 0x6011, {});
        for (const Region& r : regions)
            sequence->AppendChild(testdata::Item({Element(0x0018, 0x6012, "US", Numbers<uint16_t>({1})),
                                            Element(0x0018, 0x6018, "UL", Numbers<uint32_t>({r.left})),
                                            Element(0x0018, 0x601A, "UL", Numbers<uint32_t>({r.top})),
                                            Element(0x0018, 0x601C, "UL", Numbers<uint32_t>({r.right})),
                                            Element(0x0018, 0x601E, "UL", Numbers<uint32_t>({r.bottom})),
                                            Element(0x0018, 0x6024, "US", Numbers<uint16_t>({r.unitX})),
                                            Element(0x0018, 0x6026, "US", Numbers<uint16_t>({r.unitY}))}));
        seriestest::Put(*file, sequence);
        const QString path = TempPath(QStringLiteral("US%1.dcm").arg(++m_nUltrasound));
        EXPECT_TRUE(seriestest::SaveAsPart10(*file, path));
        EXPECT_TRUE(Doc().OpenImageFile(path));
        View().SetTileZoom(1.0, 0, true);
        QApplication::processEvents();
        return Doc().GetCurrentSeries();
    }
    // A move with keys held (QTest's moves carry none).
    void MoveWith(QPoint p, Qt::KeyboardModifiers keys)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(View().mapToGlobal(p)), Qt::NoButton, Qt::NoButton, keys);
        QApplication::sendEvent(&View(), &move);
    }
    // The context menu the last right click opened (null when none), closed by the caller.
    static QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    int m_nUltrasound = 0;
};

TEST_F(MeasurementToolsTest, TwoClicksMakeArrowsAndDistancesPulledIntoTheImage)
{
    Start();
    CDicomSeries& series = AddShownSeries(1);
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));
    Click(Client(10, 20));
    EXPECT_NE(View().ToolInProgress(), nullptr);
    Click(Client(209, 20));
    ASSERT_EQ(Items(series).GetCount(), 1);
    const CAnnotationItem& distance = *Items(series).GetAt(0);
    EXPECT_EQ(distance.m_nKind, CAnnotationItem::kDistance);
    EXPECT_EQ(distance.m_Points[0], (AnnotationPoint{10, 20}));
    EXPECT_EQ(distance.m_Points[1], (AnnotationPoint{209, 20}));
    series.m_nMeasurementUnit = 1;  // spacing 1 mm: 200 pixels counted inclusively
    EXPECT_EQ(FormatDistanceLabel(series, 0, distance).first, QStringLiteral(" 200.00mm "));

    // Two clicks on one pixel measure 1 pixel (inclusive) and are kept.
    Click(Client(50, 50));
    Click(Client(50, 50));
    EXPECT_EQ(Items(series).GetCount(), 2);

    ASSERT_TRUE(Commands().Run(cmd::ToolsAnnotationArrow));
    Click(Client(100, 100));
    QTest::mouseMove(&View(), Client(-20, 100));  // outside: on the border, on the line
    Click(Client(-20, 100));
    ASSERT_EQ(Items(series).GetCount(), 3);
    const CAnnotationItem& arrow = *Items(series).GetAt(2);
    EXPECT_EQ(arrow.m_nKind, CAnnotationItem::kArrow);
    EXPECT_EQ(arrow.m_Points[0], (AnnotationPoint{100, 100}));
    EXPECT_EQ(arrow.m_Points[1].x, 0);
    EXPECT_EQ(arrow.m_Points[1].y, 100);
}

TEST_F(MeasurementToolsTest, AngleMeasuresItsTrueArmsAndSitsBesideTheVertex)
{
    Start();
    CDicomSeries& series = AddShownSeries(1);
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureAngle));
    Click(Client(100, 100));
    QTest::mouseMove(&View(), Client(150, 100));
    Click(Client(150, 100));
    QTest::mouseMove(&View(), Client(131, 60));
    Click(Client(131, 60));
    ASSERT_EQ(Items(series).GetCount(), 1);
    const CAnnotationItem& angle = *Items(series).GetAt(0);
    EXPECT_EQ(angle.m_Points[2], (AnnotationPoint{131, 60}));
    // The angle of the arms themselves (atan2(40, 31)), not of points 30 pixels out.
    EXPECT_EQ(angle.m_strLabel, QString::asprintf("%.2f\u00B0", std::atan2(40.0, 31.0) * 180 / M_PI));
    // Arms right and up: the label to the left of and below the vertex.
    EXPECT_LT(angle.m_Offset.x, 100);
    EXPECT_EQ(angle.m_Offset.y, 103);

    // Escape after the first click abandons the angle.
    Click(Client(200, 150));
    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_EQ(View().ToolInProgress(), nullptr);
    EXPECT_EQ(Items(series).GetCount(), 1);
}

TEST_F(MeasurementToolsTest, EraseRemovesExactlyTheHitItemAndMoveKeepsItInTheImage)
{
    Start();
    CDicomSeries& series = AddShownSeries(1);
    CAnnotationList& items = Items(series);
    CAnnotationItem* arrow = items.CreateArrowAnnotation(20, 20, 80, 20);
    arrow->UpdateArrowHead(10);  // as stored arrows have their head points
    const int32_t first = arrow->m_nId;
    items.CreateDistanceAnnotation(20, 120, 80, 120);
    ASSERT_TRUE(Commands().Run(cmd::ToolsEraseAnnotation));
    Click(Client(50, 120));
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.GetAt(0)->m_nId, first);
    Click(Client(150, 180));  // nothing there
    EXPECT_EQ(items.GetCount(), 1);

    ASSERT_TRUE(Commands().Run(cmd::ToolsMoveAnnotation));
    Drag(Client(50, 20), Client(60, 30));
    EXPECT_EQ(items.GetAt(0)->m_Offset, (AnnotationPoint{10, 10}));
    Drag(Client(60, 30), Client(60, -500));  // a move out of the image is refused
    EXPECT_EQ(items.GetAt(0)->m_Offset.x, 10);
    EXPECT_GE(items.GetAt(0)->m_Offset.y + 20, 0);
}

TEST_F(MeasurementToolsTest, RoisAreKeptFromTenPixelsAndMoveWithinTheImage)
{
    Start();
    CDicomSeries& series = AddShownSeries(1);
    CDicomFrame& frame = *series.GetCurrentFrame();
    ASSERT_TRUE(Commands().Run(cmd::ToolsRoi));
    Drag(Client(100, 100), Client(109, 109));
    EXPECT_TRUE(frame.m_Statistics.empty()) << "radii 4: dropped";
    Drag(Client(100, 100), Client(110, 110));
    ASSERT_EQ(frame.m_Statistics.size(), 1u);
    EXPECT_EQ(frame.m_Statistics[0].rectangle, 0);
    EXPECT_EQ(frame.m_Statistics[0].left, 100);
    EXPECT_EQ(frame.m_Statistics[0].right, 110);

    Drag(Client(20, 20), Client(60, 50), Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(frame.m_Statistics.size(), 2u);
    EXPECT_EQ(frame.m_Statistics[1].rectangle, 1);
    // Ctrl moves the rectangle by its inside; past the border it stops there, keeping its size.
    Drag(Client(40, 35), Client(-200, 35), Qt::ControlModifier);
    ASSERT_EQ(frame.m_Statistics.size(), 2u);
    const CRoiStatistics& moved = frame.m_Statistics.back();
    EXPECT_EQ(moved.left, 0);
    EXPECT_EQ(moved.right, 40);
    EXPECT_EQ(moved.top, 20);
    // Shift deletes by a handle.
    Drag(Client(0, 20), Client(0, 20), Qt::ShiftModifier);
    EXPECT_EQ(frame.m_Statistics.size(), 1u);
}

TEST_F(MeasurementToolsTest, AnRoiOfAnotherFrameIsNeverHit)
{
    Start();
    CDicomSeries& series = AddShownSeries(2);
    series.GetFrame(1)->AddRoiStatistics(50, 50, 40, 40, true);
    ASSERT_EQ(series.GetCurrentIndex(), 0);
    ASSERT_TRUE(Commands().Run(cmd::ToolsRoi));
    Drag(Client(70, 70), Client(90, 90), Qt::ControlModifier);
    EXPECT_EQ(series.GetFrame(1)->m_Statistics.size(), 1u);
    EXPECT_EQ(series.GetFrame(1)->m_Statistics[0].left, 50);
    EXPECT_TRUE(series.GetFrame(0)->m_Statistics.empty());
}

TEST_F(MeasurementToolsTest, TheDistanceToolFramesTheUltrasoundRegions)
{
    Start();
    ASSERT_TRUE(OpenUltrasound({{2, 2, 30, 30}, {40, 10, 70, 50}}));
    const CDicomFile* us = Doc().GetCurrentSeries()->GetCurrentFile();
    ASSERT_EQ(us->m_UltrasoundRegions.GetCount(), 2u);
    const UltrasoundRegion* current = us->GetCurrentUltrasoundRegion();

    const auto frameColour = [&](const QImage& shot, int x, int y) { return QColor(shot.pixel(Client(x, y))); };
    const auto expected = [&](int k) {
        return us->m_UltrasoundRegions.GetAt(uint32_t(k)) == current ? QColor(0, 192, 0) : QColor(255, 0, 0);
    };
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));
    QApplication::processEvents();
    QImage shot = View().grab().toImage();
    EXPECT_EQ(frameColour(shot, 15, 2), expected(0));
    EXPECT_EQ(frameColour(shot, 55, 10), expected(1));
    // Another tool: no frames.
    ASSERT_TRUE(Commands().Run(cmd::ToolsPanHand));
    QApplication::processEvents();
    shot = View().grab().toImage();
    EXPECT_NE(frameColour(shot, 15, 2), expected(0));
}

TEST_F(MeasurementToolsTest, AnUltrasoundDistanceStaysInsideItsRegion)
{
    Start();
    // Region 1 measures the same unit on both axes; region 2 (current later) centimetres
    // across and seconds down.
    CDicomSeries* series = OpenUltrasound({{10, 10, 50, 40}, {55, 5, 75, 55, 3, 4}});
    ASSERT_TRUE(series);
    CDicomFile* file = series->GetCurrentFile();
    ASSERT_EQ(file->m_nCurrentUltrasoundRegion, 0u);
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));

    // A first click outside the current region starts nothing.
    Click(Client(5, 5));
    EXPECT_EQ(View().ToolInProgress(), nullptr);

    struct Case {
        QPoint start, pointer;  // image pixels (the pointer may lie outside the image)
        AnnotationPoint first, second;
    } const cases[] = {
        {{20, 20}, {300, 20}, {20, 20}, {50, 20}},    // past the image: on the region's edge
        // Below the image: onto its lower border (row 60, the destination's edge) on the line,
        // at column 40, then into the region.
        {{20, 20}, {45, 70}, {20, 20}, {40, 40}},
        {{20, 20}, {70, 30}, {20, 20}, {50, 30}},     // inside the image, clamped into the region
        {{40, 30}, {-100, 30}, {10, 30}, {40, 30}},   // leftwards: stored left to right
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer.x());
        Click(Client(c.start.x(), c.start.y()));
        ASSERT_NE(View().ToolInProgress(), nullptr);
        MoveWith(Client(c.pointer.x(), c.pointer.y()), Qt::NoModifier);
        QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, Client(c.pointer.x(), c.pointer.y()));
        ASSERT_EQ(Items(*series).GetCount(), ++count);
        const CAnnotationItem& d = *Items(*series).GetAt(count - 1);
        EXPECT_EQ(d.m_Points[0], c.first);
        EXPECT_EQ(d.m_Points[1], c.second);
        EXPECT_EQ(GetDistanceRegionNumber(d), 1);
    }

    // Ctrl makes the line horizontal or vertical only where the region's units differ.
    MoveWith(Client(30, 30), Qt::NoModifier);
    Click(Client(30, 30));
    MoveWith(Client(45, 36), Qt::ControlModifier);
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::ControlModifier, Client(45, 36));
    ASSERT_EQ(Items(*series).GetCount(), ++count);
    EXPECT_EQ(Items(*series).GetAt(count - 1)->m_Points[1], (AnnotationPoint{45, 36})) << "same units: not locked";

    file->m_nCurrentUltrasoundRegion = 1;
    for (const auto& [pointer, locked] : {std::pair{QPoint(72, 25), AnnotationPoint{72, 30}},
                                          std::pair{QPoint(70, 50), AnnotationPoint{60, 50}}}) {
        Click(Client(60, 30));
        MoveWith(Client(pointer.x(), pointer.y()), Qt::ControlModifier);
        QTest::mouseClick(&View(), Qt::LeftButton, Qt::ControlModifier, Client(pointer.x(), pointer.y()));
        ASSERT_EQ(Items(*series).GetCount(), ++count);
        const CAnnotationItem& d = *Items(*series).GetAt(count - 1);
        const AnnotationPoint far = d.m_Points[0] == AnnotationPoint{60, 30} ? d.m_Points[1] : d.m_Points[0];
        EXPECT_EQ(far, locked);
        EXPECT_EQ(GetDistanceRegionNumber(d), 2);
    }
}

TEST_F(MeasurementToolsTest, TheDistanceToolsRightClickOffersTheUltrasoundRegions)
{
    Start();
    CDicomSeries* series = OpenUltrasound({{10, 10, 50, 40}, {55, 5, 75, 55}});
    ASSERT_TRUE(series);
    Items(*series).CreateDistanceAnnotation(12, 12, 40, 12);
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureDistance));
    QTest::mouseClick(&View(), Qt::RightButton, Qt::NoModifier, Client(30, 30));
    QMenu* menu = OpenPopup();
    ASSERT_TRUE(menu);
    QStringList texts, names;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        names << action->objectName();
    }
    EXPECT_EQ(texts, (QStringList{"Enable First Region", "Enable Previous Region", "Enable Next Region",
                                  "Enable Last Region", "View US Region Details..."}));
    EXPECT_EQ(names, (QStringList{"cmd33093", "cmd33094", "cmd33095", "cmd33096", "cmd33097"}));
    // On the first of two regions: only Next, Last and the details.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[2]->isEnabled());
    menu->actions()[3]->trigger();  // Enable Last Region
    EXPECT_EQ(series->GetCurrentFile()->m_nCurrentUltrasoundRegion, 1u);
    menu->close();
    QApplication::processEvents();

    // On a distance the measurement menu; the angle tool never offers the regions.
    QTest::mouseClick(&View(), Qt::RightButton, Qt::NoModifier, Client(25, 12));
    menu = OpenPopup();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->objectName(), QStringLiteral("cmd%1").arg(cmd::AnnotationMeasurementFont));
    menu->close();
    QApplication::processEvents();
    ASSERT_TRUE(Commands().Run(cmd::ToolsMeasureAngle));
    QTest::mouseClick(&View(), Qt::RightButton, Qt::NoModifier, Client(30, 30));
    EXPECT_EQ(OpenPopup(), nullptr);
}

} // namespace
