// Loads of a 300-file 512 x 512 16-bit CT series (made by make_ct_series.py) against the plain
// file reads they are measured by, in the same run:
//   full load (whole file in memory) >= half the throughput of open + read + close;
//   header-only load <= 3 x the time of open + read of the first 4 KiB + close;
//   CDicomFile::Load with every frame decoded, on one core, <= 2 x the time of open + read +
//   close of the whole file;
//   peak heap of a full load <= file size + 16 MiB; a header-only load keeps no pixel data.
// Each target is reported as counters: the measured ratio and target_met (1 or 0).
//
// The series lives in $ORVEK_BENCH_SERIES, or in the temporary folder, made on first use.
#include "CtSeries.h"
#include "PlainReads.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomHeader.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

// Last: it replaces the malloc family that the headers above declare.
#include "HeapAccounting.h"

namespace {

// --- The baselines

QString PathOf(const std::string& file)
{
    return QString::fromStdString(file);
}

void ReportRates(benchmark::State& state, const Series& series)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(series.files.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(series.bytes));
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * series.files.size()), benchmark::Counter::kIsRate);
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * series.bytes) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PlainRead(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    for (auto _ : state)
        for (const std::string& file : series.files)
            benchmark::DoNotOptimize(PlainRead(file, SIZE_MAX));
    ReportRates(state, series);
}

void BM_OpenRead4KiB(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    for (auto _ : state)
        for (const std::string& file : series.files)
            benchmark::DoNotOptimize(PlainRead(file, 4096));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(series.files.size()));
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * series.files.size()), benchmark::Counter::kIsRate);
}

// --- The loads

// Paired passes whose load pass loads every file of the series with loadOne (true when the
// file loaded); failures counts the files that did not.
template <typename LoadOne>
void RunLoadPasses(benchmark::State& state, const Series& series, size_t plainLimit,
                   LoadOne loadOne, int& failures, double& loadSeconds, double& plainSeconds)
{
    RunPairedPasses(state, series.files, plainLimit, [&] {
        for (const std::string& file : series.files)
            failures += loadOne(PathOf(file)) ? 0 : 1;
    }, loadSeconds, plainSeconds);
}

void BM_FullLoad(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    const bool wholeFile = state.range(0) != 0;
    int failures = 0;
    double loadSeconds = 0;
    double plainSeconds = 0;
    RunLoadPasses(state, series, SIZE_MAX, [&](const QString& path) {
        CDicomHeader header;
        const bool loaded = header.LoadFile(path, wholeFile);
        benchmark::DoNotOptimize(header.m_Tags.size());
        return loaded;
    }, failures, loadSeconds, plainSeconds);
    // The memory pass: one load first, so that what the reader keeps for the next file is
    // counted from its allocation on.
    int64_t worstPeakOverFile = INT64_MIN;
    {
        HeapAccounting accounting;
        CDicomHeader().LoadFile(PathOf(series.files.front()), wholeFile);
        for (size_t i = 0; i < series.files.size(); ++i) {
            const int64_t before = g_InUse.load();
            g_Peak.store(before);
            {
                CDicomHeader header;
                header.LoadFile(PathOf(series.files[i]), wholeFile);
                benchmark::DoNotOptimize(header.m_Tags.size());
            }
            worstPeakOverFile = std::max(worstPeakOverFile, g_Peak.load() - before - series.sizes[i]);
        }
    }
    ReportRates(state, series);
    const double ratio = plainSeconds / loadSeconds; // load throughput / plain read throughput
    state.counters["plain_MB_per_s"] = static_cast<double>(series.bytes) / 1e6 / plainSeconds;
    state.counters["throughput_vs_plain"] = ratio;
    state.counters["throughput_target_met"] = ratio >= 0.5 ? 1 : 0;
    state.counters["peak_over_file_MiB"] = static_cast<double>(worstPeakOverFile) / kMiB;
    state.counters["memory_target_met"] = worstPeakOverFile <= 16 * 1024 * 1024 ? 1 : 0;
    state.counters["failed_loads"] = failures;
}

// The whole load a viewer makes of a file: parsed, every frame decoded into its image, the
// pixel data dropped; on one core, against open + read + close of the whole file.
void BM_DecodedLoad(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    const tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    int failures = 0;
    double loadSeconds = 0;
    double plainSeconds = 0;
    RunLoadPasses(state, series, SIZE_MAX, [](const QString& path) {
        CDicomFile dicom;
        return dicom.Load(path, true) && dicom.PeekFrameImage(0) != nullptr;
    }, failures, loadSeconds, plainSeconds);
    ReportRates(state, series);
    const double ratio = loadSeconds / plainSeconds;
    state.counters["time_vs_plain_read"] = ratio;
    state.counters["time_target_met"] = ratio <= 2 ? 1 : 0;
    state.counters["failed_loads"] = failures;
}

void BM_HeaderLoad(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    int failures = 0;
    double loadSeconds = 0;
    double openReadSeconds = 0;
    RunLoadPasses(state, series, 4096, [](const QString& path) {
        CDicomHeader header;
        const bool loaded = header.LoadHeader(path, true);
        benchmark::DoNotOptimize(header.m_Tags.size());
        return loaded;
    }, failures, loadSeconds, openReadSeconds);
    // The memory pass, after one load as in BM_FullLoad.
    int64_t worstRetained = 0;
    int pixelDataKept = 0;
    {
        HeapAccounting accounting;
        CDicomHeader().LoadHeader(PathOf(series.files.front()), true);
        for (const std::string& file : series.files) {
            const int64_t before = g_InUse.load();
            CDicomHeader header;
            header.LoadHeader(PathOf(file), true);
            worstRetained = std::max(worstRetained, g_InUse.load() - before);
            pixelDataKept += header.FindTag(0x7FE0, 0x0010) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(series.files.size()));
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * series.files.size()), benchmark::Counter::kIsRate);
    const double ratio = loadSeconds / openReadSeconds;
    state.counters["time_vs_open_read_4KiB"] = ratio;
    state.counters["time_target_met"] = ratio <= 3 ? 1 : 0;
    state.counters["retained_KiB"] = static_cast<double>(worstRetained) / 1024;
    state.counters["pixel_data_kept"] = pixelDataKept;
    state.counters["no_pixel_data_target_met"] = pixelDataKept == 0 && worstRetained < 512 * 1024 ? 1 : 0;
    state.counters["failed_loads"] = failures;
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRead4KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(1)->ArgName("whole_file")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(0)->ArgName("whole_file")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodedLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
