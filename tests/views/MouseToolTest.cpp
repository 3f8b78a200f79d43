// The image view dispatches to tool objects: a tool put in place of Pan receives the press,
// the moves while its action is in progress and the release, paints its overlay over the
// tiles, chooses the cursor and is reset when the tool changes.
#include "AppFixture.h"
#include "ui/CommandIds.h"
#include "views/tools/MouseTool.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTest>

namespace {

class RecordingTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    QStringList calls;
    bool dragging = false;

    void Press(QPoint point, Qt::KeyboardModifiers) override
    {
        calls << QStringLiteral("press %1,%2").arg(point.x()).arg(point.y());
        dragging = true;
    }
    void Move(QPoint point, Qt::KeyboardModifiers) override { calls << QStringLiteral("move %1,%2").arg(point.x()).arg(point.y()); }
    void Release(QPoint, Qt::KeyboardModifiers) override
    {
        calls << QStringLiteral("release");
        dragging = false;
    }
    void PaintOverlay(QPainter& painter) const override
    {
        if (dragging)
            painter.fillRect(QRect(5, 5, 10, 10), Qt::red);
    }
    std::optional<QCursor> Cursor(bool) const override { return QCursor(Qt::WhatsThisCursor); }
    bool Key(QKeyEvent& event) override
    {
        if (event.key() != Qt::Key_Escape)
            return false;
        calls << QStringLiteral("escape");
        return true;
    }
    bool InProgress() const override { return dragging; }
    void Reset() override
    {
        calls << QStringLiteral("reset");
        dragging = false;
    }
};

class MouseToolTest : public AppFixture {
protected:
    QImage Grab()
    {
        QApplication::processEvents();
        return View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(MouseToolTest, ReplacedToolReceivesTheDispatch)
{
    Start();
    AddSeries(1, 64, 64);
    auto owned = std::make_unique<RecordingTool>(View());
    RecordingTool& tool = *owned;
    View().SetTool(ToolPan, std::move(owned));
    ASSERT_EQ(View().Tool(ToolPan), &tool);
    const TileState* tile = View().GetTile(0);
    const QPoint inside(tile->m_rcDest.left + 10, tile->m_rcDest.top + 10);

    QTest::mouseMove(&View(), inside);  // nothing in progress: no move reaches the tool
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(View().ToolInProgress(), &tool);
    EXPECT_EQ(View().cursor().shape(), Qt::WhatsThisCursor);
    QTest::mouseMove(&View(), inside + QPoint(3, 4));
    EXPECT_EQ(Grab().pixel(8, 8), qRgb(255, 0, 0)) << "the overlay goes over the tiles";
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, inside + QPoint(3, 4));
    EXPECT_EQ(View().ToolInProgress(), nullptr);
    EXPECT_NE(Grab().pixel(8, 8), qRgb(255, 0, 0));

    const QStringList expected{QStringLiteral("press %1,%2").arg(inside.x()).arg(inside.y()),
                               QStringLiteral("move %1,%2").arg(inside.x() + 3).arg(inside.y() + 4),
                               QStringLiteral("release")};
    EXPECT_EQ(tool.calls, expected);

    // The current tool is offered the keys first; what it leaves goes on to the view.
    AddSeries(3, 64, 64);  // a new current series resets the tools
    tool.calls.clear();
    QTest::keyClick(&View(), Qt::Key_Escape);
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_EQ(tool.calls, QStringList{QStringLiteral("escape")});
    EXPECT_EQ(Doc().GetCurrentSeries()->GetCurrentIndex(), 1);

    // Choosing a tool ends whatever a tool has in progress.
    tool.calls.clear();
    ASSERT_TRUE(Commands().Run(cmd::ToolsLevelWindow));
    EXPECT_EQ(tool.calls, QStringList{QStringLiteral("reset")});
}

TEST_F(MouseToolTest, ClickWhileTheMovieToolIsCurrentOnlyEndsTheMovie)
{
    Start();
    CDicomSeries& series = AddSeries(3, 64, 64);
    App().m_nMouseTool = ToolMovie;
    const double zoom = View().GetTileZoom(0);
    const TileState* tile = View().GetTile(0);
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(tile->m_rcDest.left + 5, tile->m_rcDest.top + 5));
    EXPECT_EQ(App().m_nMouseTool, ToolPan);
    EXPECT_EQ(View().GetTileZoom(0), zoom);
    EXPECT_EQ(series.GetCurrentIndex(), 0);
}

} // namespace
