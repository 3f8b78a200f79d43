// The order in which the document tells the views and the main frame what happened: for each
// user action, the view operations a registered image view receives (outermost calls only),
// each with the first visible frame and the status bar's frame number and slider as they are
// at that moment. The record is the behaviour the views rely on; it must not change.
#include "AppFixture.h"
#include "ui/CommandIds.h"

#include <QLabel>
#include <QSlider>

namespace {

// An image view that records every operation the document calls on it.
class RecordingView : public CImageView {
public:
    using CImageView::CImageView;

    std::function<QString()> status;
    QStringList log;

    void Redraw(bool erase) override
    {
        Record(QStringLiteral("redraw"), [&] { CImageView::Redraw(erase); });
    }
    void UpdateLayout(bool redraw) override
    {
        Record(QStringLiteral("layout"), [&] { CImageView::UpdateLayout(redraw); });
    }
    void UpdateLayoutAndFit() override
    {
        Record(QStringLiteral("relayout"), [&] { CImageView::UpdateLayoutAndFit(); });
    }
    void OnSeriesChanged(bool refit) override
    {
        Record(refit ? QStringLiteral("series(refit)") : QStringLiteral("series"), [&] { CImageView::OnSeriesChanged(refit); });
    }
    bool UpdateToolCursor(CDicomSeries* series) override
    {
        bool result = false;
        Record(QStringLiteral("cursor"), [&] { result = CImageView::UpdateToolCursor(series); });
        return result;
    }

private:
    template <typename Call>
    void Record(const QString& what, Call call)
    {
        // Calls the view makes on itself inside an operation are its own business.
        if (m_nDepth++ == 0)
            log << what + QStringLiteral(" f=%1 ").arg(Layout().m_nFirstItem) + (status ? status() : QString());
        call();
        --m_nDepth;
    }
    int m_nDepth = 0;
};

class BroadcastOrderTest : public AppFixture {
protected:
    RecordingView& Recorder()
    {
        if (!m_pRecorder) {
            m_pRecorder = std::make_unique<RecordingView>(Doc(), App(), Commands());
            m_pRecorder->SetTileGrid(1, 2, 1);  // two tiles: the scroll rule shows
            m_pRecorder->resize(400, 200);
            m_pRecorder->status = [this] {
                return QStringLiteral("[%1 %2/%3]")
                    .arg(Frame().FrameNumber()->text())
                    .arg(Frame().FrameSlider()->value())
                    .arg(Frame().FrameSlider()->maximum());
            };
        }
        return *m_pRecorder;
    }
    // What the recorder received during the action.
    template <typename Action>
    QStringList During(Action action)
    {
        Recorder().log.clear();
        action();
        return Recorder().log;
    }

    std::unique_ptr<RecordingView> m_pRecorder;
};

TEST_F(BroadcastOrderTest, EachActionTellsTheViewsInTheSameOrder)
{
    Start();
    Recorder();
    using L = QStringList;

    EXPECT_EQ(During([&] { AddSeries(4, 40, 30); }),
              (L{"series(refit) f=0 [0 0/0]", "redraw f=0 [0 0/0]"}))
        << "open";
    EXPECT_EQ(During([&] { Commands().Run(cmd::ImageNextImage); }), (L{"redraw f=0 [0 0/3]"})) << "next frame";
    EXPECT_EQ(During([&] { Commands().Run(cmd::ImageNextImage); }), (L{"redraw f=1 [1 1/3]"}))
        << "next frame scrolls the tiles";
    EXPECT_EQ(During([&] { Frame().FrameSlider()->setValue(0); }), (L{"redraw f=0 [2 0/3]"})) << "frame slider";
    EXPECT_EQ(During([&] { Doc().ApplyWindow(100, 500); }), (L{"redraw f=0 [0 0/3]"})) << "window change";
    EXPECT_EQ(During([&] { Commands().Run(cmd::ImageInvertIntensity); }), (L{"redraw f=0 [0 0/3]"})) << "invert";
    EXPECT_EQ(During([&] { Commands().Run(cmd::ImageRotate90Left); }),
              (L{"relayout f=0 [0 0/3]"}))
        << "rotate";
    EXPECT_EQ(During([&] { Commands().Run(cmd::ToolsLevelWindow); }), (L{"redraw f=0 [0 0/3]"})) << "tool change";
    EXPECT_EQ(During([&] { AddSeries(2, 20, 20); }), (L{"series(refit) f=0 [0 0/3]", "redraw f=0 [0 0/3]"}))
        << "second series";
    // Closing the current series leaves none current; the series view then makes the series of
    // its remaining tile current again.
    EXPECT_EQ(During([&] { Commands().Run(cmd::FileClose); }),
              (L{"series(refit) f=0 [0 0/1]", "series(refit) f=0 [0 0/1]", "redraw f=0 [0 0/1]", "redraw f=0 [0 0/3]"}))
        << "close";
    EXPECT_EQ(During([&] { Commands().Run(cmd::FileCloseAll); }), (L{"series(refit) f=0 [0 0/3]"})) << "close all";
}

} // namespace
