// Whole-series operations over the 300-file 512 x 512 16-bit CT series (make_ct_series.py), every
// frame of the range processed:
//   Blur and Rotate Left, on 1 and on 8 threads, with the speed-up of 8 against 1 (target >= 5
//   on 8 or more cores);
//   Undo of one Blur and of one Rotate Left (the history swaps image pointers and, for the
//   turn, restores the data sets: no image is made);
//   the heap one operation's history adds, against one copy of the frames it changed: their
//   images, and for a turn their data sets too, without pixel data (target: no more,
//   bookkeeping within 1 %).
// Each target is reported as counters: the measured figure and target_met (1 or 0).
#include "CtSeries.h"
#include "PlainReads.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <thread>

// Last: it replaces the malloc family that the headers above declare.
#include "HeapAccounting.h"

namespace {

int Cores()
{
    return int(std::thread::hardware_concurrency());
}

// The series loaded once, its whole extent the frame range, processing applied to the range.
CDicomSeries& LoadedSeries()
{
    static CDicomSeries* series = [] {
        auto* loaded = new CDicomSeries;
        QStringList paths;
        for (const std::string& file : TheSeries().files)
            paths.append(QString::fromStdString(file));
        loaded->LoadFiles(paths);
        loaded->m_FrameList.m_nRangeFirst = 0;
        loaded->m_FrameList.m_nRangeLast = loaded->GetFrameCount() - 1;
        return loaded;
    }();
    return *series;
}

// An operation over every frame: a filter over the whole range, or a turn.
using Operation = void (*)(CDicomSeries&);
void Blur(CDicomSeries& series)
{
    series.Blur(FrameScope::FrameRange);
}
void RotateLeft(CDicomSeries& series)
{
    series.RotateLeft();
}

double Seconds(Operation operation, int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
    const auto start = std::chrono::steady_clock::now();
    operation(LoadedSeries());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass: the operation, then (untimed) its undo, so that every pass starts from the loaded
// images and the next operation frees the redo entry.
void TimedOperation(benchmark::State& state, Operation operation)
{
    if (!Prepare(state, TheSeries()))
        return;
    CDicomSeries& series = LoadedSeries();
    const int threads = int(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Seconds(operation, threads));
        state.PauseTiming();
        series.Undo();
        state.ResumeTiming();
    }
    state.counters["frames"] = series.GetFrameCount();
}

void BM_Blur(benchmark::State& state)
{
    TimedOperation(state, &Blur);
}

void BM_RotateLeft(benchmark::State& state)
{
    TimedOperation(state, &RotateLeft);
}

// Eight threads against one, in turns, each pass undone untimed.
void Speedup(benchmark::State& state, Operation operation)
{
    if (!Prepare(state, TheSeries()))
        return;
    CDicomSeries& series = LoadedSeries();
    std::vector<double> eight, one;
    for (auto _ : state) {
        eight.push_back(Seconds(operation, 8));
        state.PauseTiming();
        series.Undo();
        one.push_back(Seconds(operation, 1));
        series.Undo();
        state.ResumeTiming();
    }
    const double speedup = Median(one) / Median(eight);
    state.counters["cores"] = Cores();
    state.counters["speedup_8_vs_1"] = speedup;
    state.counters["speedup_target_met"] = Cores() < 8 || speedup >= 5 ? 1 : 0;
}

void BM_BlurSpeedup(benchmark::State& state)
{
    Speedup(state, &Blur);
}

void BM_RotateLeftSpeedup(benchmark::State& state)
{
    Speedup(state, &RotateLeft);
}

// Undo of one operation (timed) after the operation (untimed).
void TimedUndo(benchmark::State& state, Operation operation)
{
    if (!Prepare(state, TheSeries()))
        return;
    CDicomSeries& series = LoadedSeries();
    for (auto _ : state) {
        state.PauseTiming();
        operation(series);
        state.ResumeTiming();
        series.Undo();
    }
}

void BM_UndoBlur(benchmark::State& state)
{
    TimedUndo(state, &Blur);
}

// Also restores every file's data set from the copies.
void BM_UndoRotateLeft(benchmark::State& state)
{
    TimedUndo(state, &RotateLeft);
}

// The heap a copy of a file's data set without its pixel data takes.
int64_t DataSetCopyBytes(const CDicomFile& file)
{
    HeapAccounting accounting;
    const int64_t before = g_InUse.load();
    std::unique_ptr<CDicomHeader> copy;
    // On a thread of its own: the calling thread keeps freed element blocks for reuse, which
    // were counted before the count began and would hide most of the copy.
    std::thread copier([&] {
        copy = std::make_unique<CDicomHeader>(&file);
        copy->RemoveTag(0x7FE0, 0x0010);
    });
    copier.join();
    const int64_t bytes = g_InUse.load() - before;
    copy.reset();
    return bytes;
}

// What the history of one operation adds to the heap, against one copy of the frames it
// changed. The series first steps to the end of its history, so the operation truncates
// nothing made before the count began.
void HistoryMemory(benchmark::State& state, Operation operation, bool changesDataSets)
{
    if (!Prepare(state, TheSeries()))
        return;
    CDicomSeries& series = LoadedSeries();
    int64_t added = 0;
    uint64_t images = 0, dataSets = 0;
    for (auto _ : state) {
        series.Redo();
        {
            HeapAccounting accounting;
            const int64_t before = g_InUse.load();
            operation(series);
            added = g_InUse.load() - before;
        }
        images = dataSets = 0;
        for (int i = 0; i < series.GetFrameCount(); ++i) {
            images += uint64_t(series.GetFrameImage(i)->m_nBufferSize);
            if (changesDataSets)
                dataSets += uint64_t(DataSetCopyBytes(*series.GetFrameFile(i)));
        }
        series.Undo();
    }
    const double ratio = double(added) / double(images + dataSets);
    state.counters["history_MiB"] = double(added) / kMiB;
    state.counters["images_copy_MiB"] = double(images) / kMiB;
    state.counters["data_sets_copy_MiB"] = double(dataSets) / kMiB;
    state.counters["history_vs_copy"] = ratio;
    state.counters["memory_target_met"] = ratio <= 1.01 ? 1 : 0;
}

void BM_BlurHistoryMemory(benchmark::State& state)
{
    HistoryMemory(state, &Blur, false);
}

void BM_RotateLeftHistoryMemory(benchmark::State& state)
{
    HistoryMemory(state, &RotateLeft, true);
}

} // namespace

BENCHMARK(BM_Blur)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RotateLeft)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BlurSpeedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RotateLeftSpeedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UndoBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UndoRotateLeft)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BlurHistoryMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RotateLeftHistoryMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
