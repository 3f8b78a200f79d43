// The series and multiplanar views and the thumbnail strip on the 300-file synthetic CT series
// (512 x 512, made on first use), offscreen:
//   a 4 x 4 series view of 16 series (the CT loaded 16 times, frames decoded on demand) paging
//   every tile by one frame, each step painted: repaints a second, target at least 30;
//   the multiplanar view following a crossing drag across the acquired plane, each step
//   painted: reformatted tiles repainted a second (two a step), target at least 30;
//   the strip with 100 series (single-slice series of the CT's files) scrolled from end to end,
//   each scroll step painted: the time of the whole scroll and its steps a second.
// Each target is reported as counters: the measured figures and target_met (1 or 0).
#include "CtSeries.h"
#include "GuiBenchmarks.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "series/DicomSeries.h"
#include "views/MprView.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"
#include "views/ThumbnailStrip.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QStringList Paths(const std::vector<std::string>& files, size_t count)
{
    QStringList paths;
    for (size_t i = 0; i < files.size() && i < count; ++i)
        paths << QString::fromStdString(files[i]);
    return paths;
}

// The CT's files, made on first use; none (the benchmark skipped) when they cannot be made.
std::vector<std::string> FilesOrSkip(benchmark::State& state)
{
    std::string error;
    std::vector<std::string> files = ctseries::EnsureFiles(&error);
    if (files.empty())
        state.SkipWithError(error.c_str());
    return files;
}

// The program started without files, settings and data in a scratch folder; null on failure.
std::unique_ptr<COrvekDicomApp> StartEmpty(const QTemporaryDir& scratch)
{
    setenv("XDG_DATA_HOME", qPrintable(scratch.filePath(QStringLiteral("data"))), 1);
    auto viewer = std::make_unique<COrvekDicomApp>();
    COrvekDicomApp::StartOptions options;
    options.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
    if (!viewer->InitInstance({}, options))
        return nullptr;
    viewer->MainFrame()->resize(1280, 1024);
    QApplication::processEvents();
    return viewer;
}

bool AddSeries(COrvekDicomDoc& document, const QStringList& paths, bool onDemand)
{
    auto series = std::make_unique<CDicomSeries>();
    series->m_bOnDemand = onDemand;
    if (!series->LoadFiles(paths))
        return false;
    document.AddLoadedSeries(std::move(series), QStringLiteral("bench"), QString());
    return true;
}

void BM_SeriesViewPagesSixteenTiles(benchmark::State& state)
{
    const std::vector<std::string> files = FilesOrSkip(state);
    if (files.empty())
        return;
    QTemporaryDir scratch;
    std::unique_ptr<COrvekDicomApp> viewer = StartEmpty(scratch);
    if (!viewer) {
        state.SkipWithError("the program did not start");
        return;
    }
    COrvekDicomDoc& document = *viewer->Document();
    CSeriesView& view = *viewer->MainFrame()->TabView()->SeriesView();
    viewer->MainFrame()->TabView()->setCurrentIndex(1);
    view.ResizeGrid(4, 4, 1);
    for (int i = 0; i < 16; ++i)
        if (!AddSeries(document, Paths(files, files.size()), true)) {
            state.SkipWithError("a series did not load");
            return;
        }
    view.repaint();
    // Every step moves each tile's series one frame on; decoded frames stay with their series,
    // so the steps are bounded to keep the memory of 16 series reasonable.
    constexpr int kSteps = 40;
    int64_t repaints = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < document.GetSeriesCount(); ++i)
            document.GetSeries(i)->SetCurrentIndex(0);
        view.repaint();
        const Clock::time_point start = Clock::now();
        for (int step = 1; step <= kSteps; ++step) {
            for (int i = 0; i < document.GetSeriesCount(); ++i)
                document.GetSeries(i)->SetCurrentIndex(step);
            view.repaint();
            ++repaints;
        }
        seconds += SecondsSince(start);
        state.SetIterationTime(SecondsSince(start));
    }
    const double perSecond = seconds > 0 ? double(repaints) / seconds : 0;
    state.counters["repaints_per_s"] = perSecond;
    state.counters["tiles"] = view.Layout().TileCount();
    state.counters["target_met"] = perSecond >= 30 ? 1 : 0;
}
BENCHMARK(BM_SeriesViewPagesSixteenTiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_MprFollowsTheCrossingDrag(benchmark::State& state)
{
    const std::vector<std::string> files = FilesOrSkip(state);
    if (files.empty())
        return;
    QTemporaryDir scratch;
    std::unique_ptr<COrvekDicomApp> viewer = StartEmpty(scratch);
    if (!viewer || !AddSeries(*viewer->Document(), Paths(files, files.size()), false)) {
        state.SkipWithError("the series did not load");
        return;
    }
    viewer->MainFrame()->TabView()->setCurrentIndex(2);  // builds the volumes
    QApplication::processEvents();
    CMPRView& view = *viewer->MainFrame()->TabView()->MprView();
    if (!view.Planes()) {
        state.SkipWithError("no reformatted planes");
        return;
    }
    const ViewRect dest = view.GetTile(MprAcquired)->m_rcDest;
    int64_t tiles = 0;
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Along the diagonal of the acquired plane, one client pixel a step.
        for (int d = 0; d < std::min(dest.Width(), dest.Height()); ++d) {
            view.DragReferenceLinesTo(MprAcquired, dest.left + d, dest.top + d);
            view.repaint();
            tiles += 2;
        }
        seconds += SecondsSince(start);
        state.SetIterationTime(SecondsSince(start));
    }
    const double perSecond = seconds > 0 ? double(tiles) / seconds : 0;
    state.counters["reformatted_tiles_per_s"] = perSecond;
    state.counters["target_met"] = perSecond >= 30 ? 1 : 0;
}
BENCHMARK(BM_MprFollowsTheCrossingDrag)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_StripScrollsHundredSeries(benchmark::State& state)
{
    const std::vector<std::string> files = FilesOrSkip(state);
    if (files.size() < 100)
        return;
    QTemporaryDir scratch;
    std::unique_ptr<COrvekDicomApp> viewer = StartEmpty(scratch);
    if (!viewer) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (size_t i = 0; i < 100; ++i)
        if (!AddSeries(*viewer->Document(), {QString::fromStdString(files[i])}, false)) {
            state.SkipWithError("a series did not load");
            return;
        }
    auto& strip = *qobject_cast<CViewThumbnail*>(viewer->MainFrame()->SeriesPane()->widget());
    QScrollBar* bar = strip.IsHorizontal() ? strip.horizontalScrollBar() : strip.verticalScrollBar();
    const int step = std::max(1, (strip.IsHorizontal() ? strip.CellWidth() : strip.CellHeight()) / 4);
    int64_t steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        bar->setValue(0);
        strip.viewport()->repaint();
        const Clock::time_point start = Clock::now();
        for (int position = step; position <= bar->maximum() + step - 1; position += step) {
            bar->setValue(position);
            strip.viewport()->repaint();
            ++steps;
        }
        seconds += SecondsSince(start);
        state.SetIterationTime(SecondsSince(start));
    }
    state.counters["steps_per_s"] = seconds > 0 ? double(steps) / seconds : 0;
    state.counters["scroll_ms"] = state.iterations() > 0 ? seconds * 1000 / double(state.iterations()) : 0;
    state.counters["range_px"] = bar->maximum();
}
BENCHMARK(BM_StripScrollsHundredSeries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
