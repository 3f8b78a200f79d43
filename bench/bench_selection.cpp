// Selections on a 512 x 512 CT frame of the synthetic series, offscreen:
//   a free-hand stroke of 2,000 points, from the release to the repainted outline (the outline
//   made, the region combined and the view painted): the repaint under one frame time at 60 Hz
//   (16.7 ms);
//   the magic wand at the frame's centre until the outline is painted, beside a flood fill of
//   the same tolerance region written plainly here (a queue over the four neighbours).
// Each target is reported as counters: the measured figures and target_met (1 or 0).
#include "CtSeries.h"
#include "GuiBenchmarks.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "pixel/MCImage.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/MouseToolId.h"
#include "views/ImageView.h"
#include "views/tools/MouseTool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameTimeMs = 1000.0 / 60;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The viewer showing the first file of the synthetic series at zoom 1; null (with the state
// skipped) when it cannot be had.
struct Viewer {
    // Declared first so that it is destroyed last: the application goes before the folder holding
    // its settings and data is deleted.
    QTemporaryDir scratch;
    std::unique_ptr<COrvekDicomApp> app;
    // Neither this pointer nor view owns anything; both are used only while app lives.
    CDicomSeries* series = nullptr;
    CImageView* view = nullptr;
};

std::unique_ptr<Viewer> StartViewer(benchmark::State& state)
{
    std::string error;
    const std::vector<std::string> files = ctseries::EnsureFiles(&error);
    if (files.empty()) {
        state.SkipWithError(error.empty() ? "no series" : error.c_str());
        return nullptr;
    }
    auto viewer = std::make_unique<Viewer>();
    // Set before the application is made, so that data paths looked up from then on fall in the
    // scratch folder. The variable outlives the viewer; the next StartViewer overwrites it with
    // its own folder.
    setenv("XDG_DATA_HOME", qPrintable(viewer->scratch.filePath(QStringLiteral("data"))), 1);
    viewer->app = std::make_unique<COrvekDicomApp>();
    COrvekDicomApp::StartOptions options;
    options.settingsFile = viewer->scratch.filePath(QStringLiteral("settings.ini"));
    if (!viewer->app->InitInstance({}, options)) {
        state.SkipWithError("the viewer did not start");
        return nullptr;
    }
    auto series = std::make_unique<CDicomSeries>();
    if (!series->LoadFile(QString::fromStdString(files.front()))) {
        state.SkipWithError("the series did not load");
        return nullptr;
    }
    // Taken before the move below, which leaves the local unique_ptr null.
    viewer->series = series.get();
    viewer->app->Document()->AddLoadedSeries(std::move(series), QStringLiteral("selection"), QString());
    viewer->app->MainFrame()->resize(1000, 800);
    // Handles the events pending from the resize and the added series before the view is fetched
    // and zoomed.
    QApplication::processEvents();
    viewer->view = viewer->app->MainFrame()->ActiveView();
    viewer->view->SetTileZoom(1.0, 0, true);
    // A first paint here keeps its one-time costs out of the timed repaints.
    viewer->view->repaint();
    return viewer;
}

QPoint Client(const CImageView& view, int x, int y)
{
    // Rewrites x and y in place from image to view coordinates, which is why they are taken by
    // value.
    view.ImageToScreen(0, x, y);
    return QPoint(x, y);
}

void BM_FreeHand2000PointsToRepaintedOutline(benchmark::State& state)
{
    std::unique_ptr<Viewer> viewer = StartViewer(state);
    if (!viewer)
        return;
    CImageView& view = *viewer->view;
    MCMouseTool* tool = view.Tool(ToolFreeHandSelection);
    double releaseToPaint = 0, paint = 0, steady = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        // A wobbly closed stroke of 2,000 points around the centre.
        tool->Press(Client(view, 456, 256), Qt::NoModifier);
        // Starts at 1 because the press already gave point 0: angle 0, radius 200, so x = 456, y =
        // 256. The radius swings between 180 and 220, which keeps the stroke inside the 512 x 512
        // image; point 500, a quarter turn with radius 220, lands at 256, 476.
        for (int i = 1; i < 2000; ++i) {
            const double a = 2 * M_PI * i / 2000;
            const double r = 200 + 20 * std::sin(a * 17);
            tool->Move(Client(view, 256 + int(r * std::cos(a)), 256 + int(r * std::sin(a))), Qt::NoModifier);
        }
        // The stroke itself is left out of the time; the clock starts at the release.
        const auto released = Clock::now();
        tool->Release(Client(view, 456, 256), Qt::NoModifier);
        const auto painted = Clock::now();
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // nothing to measure.
        view.repaint();
        paint = MillisecondsSince(painted);
        releaseToPaint = MillisecondsSince(released);
        // The library takes seconds, the measurements are milliseconds.
        state.SetIterationTime(releaseToPaint / 1000);
        pixels = viewer->series->GetCurrentFrame()->m_Region.GetPixelCount();
        // A second repaint with the selection unchanged shows what the view costs anyway; the
        // difference from the first is due to the new outline.
        const auto again = Clock::now();
        view.repaint();
        steady = MillisecondsSince(again);
    }
    // The variables are overwritten in each iteration, so the counters show the last one, not a
    // mean.
    state.counters["steady_repaint_ms"] = steady;
    state.counters["release_to_paint_ms"] = releaseToPaint;
    state.counters["repaint_ms"] = paint;
    state.counters["selected_pixels"] = double(pixels);
    // Only the repaint is held to the frame time; release_to_paint_ms is reported without a
    // target.
    state.counters["target_met"] = paint < kFrameTimeMs ? 1 : 0;
}
BENCHMARK(BM_FreeHand2000PointsToRepaintedOutline)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pixels of the tolerance region connected to the seed, by a plain queue.
int64_t FloodFill(const std::vector<int>& values, int width, int height, int seedX, int seedY, int tolerance)
{
    // Each pixel is compared with the seed, not with the neighbour it was reached from, so values
    // cannot drift along a gradient: seed 100 and tolerance 10 accept 90 to 110 everywhere.
    const int reference = values[size_t(seedY) * width + seedX];
    std::vector<uint8_t> seen(values.size(), 0);
    std::deque<std::pair<int, int>> queue{{seedX, seedY}};
    seen[size_t(seedY) * width + seedX] = 1;
    int64_t count = 0;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        ++count;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            // Must come before the index is formed: in a picture 512 wide, x = -1 in row 3 would
            // give 1535, the last pixel of row 2.
            if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height)
                continue;
            const size_t at = size_t(n[1]) * width + n[0];
            if (!seen[at] && std::abs(values[at] - reference) <= tolerance) {
                // Marked when queued, not when taken out, so a pixel reached from several
                // neighbours is queued and counted once.
                seen[at] = 1;
                queue.emplace_back(n[0], n[1]);
            }
        }
    }
    return count;
}

void BM_MagicWandToRepaintedOutline(benchmark::State& state)
{
    std::unique_ptr<Viewer> viewer = StartViewer(state);
    if (!viewer)
        return;
    CImageView& view = *viewer->view;
    MCMouseTool* tool = view.Tool(ToolMagicWand);
    MCImage* image = viewer->series->GetCurrentFrame()->GetImage();
    const int width = image->GetWidth(), height = image->GetHeight();
    std::vector<int> values(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The call needs places for the colour components; only the value is kept.
            uint8_t r = 0, g = 0, b = 0;
            image->GetPixelValue(image->m_pBuffer, x, y, &values[size_t(y) * width + x], &r, &g, &b);
        }
    // The series' own setting, not a constant, limits the plain fill.
    const int tolerance = viewer->series->m_nRegionTolerance;
    double wand = 0, paint = 0, fill = 0;
    int64_t wandPixels = 0, fillPixels = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        tool->Press(Client(view, width / 2, height / 2), Qt::NoModifier);
        wand = MillisecondsSince(start);
        const auto painted = Clock::now();
        view.repaint();
        paint = MillisecondsSince(painted);
        // The iteration time is set before the flood fill runs, so the fill shows up only in its
        // own counter.
        state.SetIterationTime((wand + paint) / 1000);
        wandPixels = viewer->series->GetCurrentFrame()->m_Region.GetPixelCount();
        const auto filled = Clock::now();
        fillPixels = FloodFill(values, width, height, width / 2, height / 2, tolerance);
        fill = MillisecondsSince(filled);
    }
    state.counters["wand_ms"] = wand;
    state.counters["repaint_ms"] = paint;
    state.counters["plain_flood_fill_ms"] = fill;
    // The two pixel counts stand side by side for comparison; a difference does not change
    // target_met.
    state.counters["wand_pixels"] = double(wandPixels);
    state.counters["flood_fill_pixels"] = double(fillPixels);
    state.counters["target_met"] = paint < kFrameTimeMs ? 1 : 0;
}
BENCHMARK(BM_MagicWandToRepaintedOutline)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, whose constructor loads the platform plugin.
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
