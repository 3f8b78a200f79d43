// Series over the 300-file 512 x 512 16-bit CT series (make_ct_series.py), each measured against
// a baseline in the same run:
//   whole load (every frame decoded, range and window found) <= 1.5 x plain reads of the same
//   files' bytes, on 8 or more cores, and the tighter target <= 1.3 x; its peak heap <= decoded
//   size + largest file + 64 MiB; the memory the loaded series holds <= 1.05 x its decoded size
//   + 16 MiB;
//   on-demand open plus the display bitmap of the first frame <= 2 x header-only loads of the
//   same files;
//   building the coronal and sagittal volumes >= 5 x faster on 8 threads than on one.
// Each target is reported as counters: the measured ratio and target_met (1 or 0).
#include "CtSeries.h"
#include "PlainReads.h"

#include "dicom/DicomHeader.h"
#include "pixel/FrameBufferPool.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <thread>

// Last: it replaces the malloc family that the headers above declare.
#include "HeapAccounting.h"

namespace {

int Cores()
{
    return int(std::thread::hardware_concurrency());
}

void BM_SeriesWholeLoad(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    const QStringList paths = PathsOf(series);
    int frames = 0;
    double loadSeconds = 0, plainSeconds = 0;
    // The series is released untimed: freeing 150 MiB of images is no part of loading them.
    std::unique_ptr<CDicomSeries> loaded;
    RunPaired(state, [&] {
        loaded = std::make_unique<CDicomSeries>();
        loaded->LoadFiles(paths);
        frames = loaded->GetFrameCount();
    }, [&] { PlainPassSeconds(series.files, SIZE_MAX); }, [&] { loaded.reset(); }, loadSeconds, plainSeconds);
    int64_t peak = 0, held = 0;
    uint64_t decoded = 0;
    {
        HeapAccounting accounting;
        const int64_t before = g_InUse.load();
        g_Peak.store(before);
        CDicomSeries loaded;
        loaded.LoadFiles(paths);
        // The frame buffer pool is no heap: its blocks (which only grow during the load) count
        // beside the heap's figures.
        const int64_t pooled = int64_t(FrameBufferPool::ResidentBytes());
        peak = g_Peak.load() - before + pooled;
        held = g_InUse.load() - before + pooled;
        for (int i = 0; i < loaded.GetFrameCount(); ++i)
            if (const MCImage* image = loaded.GetFrameImage(i))
                decoded += uint64_t(image->m_nBufferSize);
    }
    const double ratio = loadSeconds / plainSeconds;
    const double allowance = double(decoded + series.largestFile) + 64 * kMiB;
    state.counters["frames"] = frames;
    state.counters["cores"] = Cores();
    state.counters["time_vs_plain_read"] = ratio;
    state.counters["time_target_met"] = Cores() < 8 || ratio <= 1.5 ? 1 : 0;
    state.counters["time_target_1_3_met"] = Cores() < 8 || ratio <= 1.3 ? 1 : 0;
    state.counters["peak_MiB"] = double(peak) / kMiB;
    state.counters["decoded_MiB"] = double(decoded) / kMiB;
    state.counters["memory_target_met"] = double(peak) <= allowance ? 1 : 0;
    state.counters["held_MiB"] = double(held) / kMiB;
    state.counters["held_vs_decoded"] = decoded ? double(held) / double(decoded) : 0;
    state.counters["held_target_met"] = double(held) <= 1.05 * double(decoded) + 16 * kMiB ? 1 : 0;
}

void BM_SeriesOnDemandOpen(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    const QStringList paths = PathsOf(series);
    int frames = 0;
    bool bitmap = false;
    double openSeconds = 0, headerSeconds = 0;
    std::unique_ptr<CDicomSeries> loaded;
    RunPaired(state, [&] {
        loaded = std::make_unique<CDicomSeries>();
        loaded->m_bOnDemand = true;
        loaded->LoadFiles(paths);
        frames = loaded->GetFrameCount();
        bitmap = loaded->GetFrameBitmap(0, false) != nullptr;
    }, [&] {
        for (const QString& path : paths) {
            CDicomHeader header;
            benchmark::DoNotOptimize(header.LoadHeader(path, true));
        }
    }, [&] { loaded.reset(); }, openSeconds, headerSeconds);
    const double ratio = openSeconds / headerSeconds;
    state.counters["frames"] = frames;
    state.counters["bitmap"] = bitmap ? 1 : 0;
    state.counters["time_vs_header_loads"] = ratio;
    state.counters["time_target_met"] = ratio <= 2 ? 1 : 0;
}

// One loaded series shared by the volume builds.
CDicomSeries& LoadedSeries()
{
    static CDicomSeries* series = [] {
        auto* loaded = new CDicomSeries;
        loaded->LoadFiles(PathsOf(TheSeries()));
        loaded->SetCurrentIndex(loaded->GetFrameCount() / 2);
        return loaded;
    }();
    return *series;
}

double MprSeconds(int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
    const auto start = std::chrono::steady_clock::now();
    LoadedSeries().BuildMprSeries(true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MprBuild(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    const int threads = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MprSeconds(threads));
    const CDicomSeries& loaded = LoadedSeries();
    state.counters["coronal_slices"] = loaded.GetCoronalSeries() ? loaded.GetCoronalSeries()->GetFrameCount() : 0;
    state.counters["sagittal_slices"] = loaded.GetSagittalSeries() ? loaded.GetSagittalSeries()->GetFrameCount() : 0;
}

// One thread against eight, in turns.
void BM_MprSpeedup(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    double eight = 0, one = 0;
    RunPaired(state, [] { MprSeconds(8); }, [] { MprSeconds(1); }, [] {}, eight, one);
    const double speedup = one / eight;
    state.counters["cores"] = Cores();
    state.counters["speedup_8_vs_1"] = speedup;
    state.counters["speedup_target_met"] = Cores() < 8 || speedup >= 5 ? 1 : 0;
}

} // namespace

BENCHMARK(BM_SeriesWholeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeriesOnDemandOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MprBuild)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MprSpeedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
