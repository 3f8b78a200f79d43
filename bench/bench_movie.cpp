// Cine playback in the viewer, offscreen: Movie > Play over 50 frames of the synthetic CT series
// (512 x 512, made on first use) with a frame time of 100 ms, from the first frame to the last.
// Reported: the wall time, the process CPU time and its share of one core over the movie, the
// frames shown; target_met is 1 when the share stays under 20 % (a movie waits for its frames,
// it does not spin).
#include "CtSeries.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include "GuiBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 50;
constexpr double kFrameTime = 100.0;  // milliseconds
constexpr double kTargetShare = 0.20;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_MoviePlay50FramesAt100ms(benchmark::State& state)
{
    std::string error;
    const std::vector<std::string> files = ctseries::EnsureFiles(&error);
    if (files.size() < size_t(kFrames)) {
        state.SkipWithError(error.empty() ? "the series has too few files" : error.c_str());
        return;
    }
    QTemporaryDir scratch;
    setenv("XDG_DATA_HOME", qPrintable(scratch.filePath(QStringLiteral("data"))), 1);
    auto viewer = std::make_unique<COrvekDicomApp>();
    COrvekDicomApp::StartOptions options;
    options.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
    if (!viewer->InitInstance({}, options)) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    QStringList paths;
    for (int i = 0; i < kFrames; ++i)
        paths << QString::fromStdString(files[size_t(i)]);
    auto series = std::make_unique<CDicomSeries>();
    if (!series->LoadFiles(paths) || series->GetFrameCount() != kFrames) {
        state.SkipWithError("the series did not load");
        return;
    }
    // As Movie > Options stores a chosen frame time: in every file of the series.
    for (int i = 0; i < series->GetFrameCount(); ++i)
        if (CDicomFile* file = series->GetFrameFile(i))
            file->m_dFrameTime = kFrameTime;
    COrvekDicomDoc& document = *viewer->Document();
    document.AddLoadedSeries(std::move(series), QStringLiteral("movie"), QString());
    QApplication::processEvents();

    double wall = 0, cpu = 0;
    int shown = 0;
    for (auto _ : state) {
        document.GoToFirstFrame();
        QApplication::processEvents();
        const double wallStart = WallSeconds(), cpuStart = ProcessCpuSeconds();
        viewer->MainFrame()->Commands().Run(cmd::MoviePlay);
        wall = WallSeconds() - wallStart;
        cpu = ProcessCpuSeconds() - cpuStart;
        shown = document.GetSeriesAtCurrentIndex()->GetCurrentIndex() + 1;
        state.SetIterationTime(wall);
    }
    const double share = wall > 0 ? cpu / wall : 0;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_share_percent"] = share * 100;
    state.counters["frames"] = shown;
    state.counters["target_met"] = share < kTargetShare && shown == kFrames ? 1 : 0;
    viewer.reset();
}
BENCHMARK(BM_MoviePlay50FramesAt100ms)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
