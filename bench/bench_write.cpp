// Writing a 300-file 512 x 512 16-bit CT series (made by make_ct_series.py), loaded once, to
// memory and to files in a temporary folder, against plain copies of the same bytes measured in
// the same run:
//   SaveToMemory >= half the throughput of memcpy of the files' bytes into a ready block;
//   SaveFile (temporary file renamed over the target) >= half the throughput of writing the
//   same bytes with open + write + close.
// Each target is reported as counters: the measured ratio and target_met (1 or 0).
//
// The series lives in $ORVEK_BENCH_SERIES, or in the temporary folder, made on first use.
#include "dicom/DicomHeader.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CtSeries.h"

namespace {

struct LoadedSeries {
    std::vector<std::unique_ptr<CDicomHeader>> headers;
    std::vector<QByteArray> bytes;  // each file as it is on disk
    uint64_t totalBytes = 0;
    std::string outputFolder;
    std::string error;
};

LoadedSeries Load()
{
    LoadedSeries series;
    const std::vector<std::string> files = ctseries::EnsureFiles(&series.error);
    if (files.empty())
        return series;
    for (const std::string& file : files) {
        auto header = std::make_unique<CDicomHeader>();
        QFile raw(QString::fromStdString(file));
        if (!header->LoadFile(QString::fromStdString(file), true) || !raw.open(QIODevice::ReadOnly)) {
            series.error = "cannot load " + file;
            return series;
        }
        series.bytes.push_back(raw.readAll());
        series.totalBytes += uint64_t(series.bytes.back().size());
        series.headers.push_back(std::move(header));
    }
    series.outputFolder = (std::filesystem::temp_directory_path() / ("orvek-bench-write-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(series.outputFolder);
    return series;
}

const LoadedSeries& TheSeries()
{
    static const LoadedSeries series = Load();
    return series;
}

std::string OutputPath(const LoadedSeries& series, size_t index)
{
    return series.outputFolder + "/IM" + std::to_string(index) + ".dcm";
}

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few passes of a baseline.
template <typename Pass>
double BestSeconds(Pass pass)
{
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        best = std::min(best, Seconds(start));
    }
    return best;
}

void MemcpyPass(const LoadedSeries& series, std::vector<char>& block)
{
    for (const QByteArray& bytes : series.bytes) {
        std::memcpy(block.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}

bool PlainWritePass(const LoadedSeries& series)
{
    bool written = true;
    for (size_t i = 0; i < series.bytes.size(); ++i) {
        const int fd = ::open(OutputPath(series, i).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray& bytes = series.bytes[i];
        written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && written;
        written = ::close(fd) == 0 && written;
    }
    return written;
}

bool Ready(benchmark::State& state, const LoadedSeries& series)
{
    if (series.error.empty())
        return true;
    state.SkipWithError(series.error.c_str());
    return false;
}

struct PassTimes {
    double total = 0;
    double best = 1e30;
};

// The ratio compares the best pass with the best baseline pass: both at their fastest, so that
// neither is judged by the other's unlucky moments (file writes wait on the disk).
void Report(benchmark::State& state, const LoadedSeries& series, const PassTimes& times, double baselineSeconds,
            const char* baselineName)
{
    const double passes = double(state.iterations());
    const double megabytes = double(series.totalBytes) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(series.totalBytes));
    state.counters["MB_per_s"] = megabytes * passes / times.total;
    state.counters["best_MB_per_s"] = megabytes / times.best;
    state.counters[baselineName] = megabytes / baselineSeconds;
    const double ratio = baselineSeconds / times.best;
    state.counters["throughput_vs_baseline"] = ratio;
    state.counters["target_met"] = ratio >= 0.5 ? 1 : 0;
}

// Runs the timed passes of one way of writing the series.
template <typename WriteOne>
PassTimes TimedPasses(benchmark::State& state, const LoadedSeries& series, WriteOne writeOne, int& failures)
{
    PassTimes times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < series.headers.size(); ++i)
            failures += writeOne(*series.headers[i], i) ? 0 : 1;
        const double seconds = Seconds(start);
        times.total += seconds;
        times.best = std::min(times.best, seconds);
    }
    return times;
}

void BM_WriteToMemory(benchmark::State& state)
{
    const LoadedSeries& series = TheSeries();
    if (!Ready(state, series))
        return;
    int failures = 0;
    const PassTimes times = TimedPasses(state, series, [](CDicomHeader& header, size_t) {
        uint8_t* bytes = nullptr;
        uint64_t size = 0;
        const bool written = header.SaveToMemory(bytes, size);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
        return written;
    }, failures);
    std::vector<char> block(std::max_element(series.bytes.begin(), series.bytes.end(), [](const auto& a, const auto& b) {
                                return a.size() < b.size();
                            })->size());
    const double baseline = BestSeconds([&] { MemcpyPass(series, block); });
    Report(state, series, times, baseline, "memcpy_MB_per_s");
    state.counters["failed_writes"] = failures;
}

void BM_WriteToFiles(benchmark::State& state)
{
    const LoadedSeries& series = TheSeries();
    if (!Ready(state, series))
        return;
    int failures = 0;
    const PassTimes times = TimedPasses(state, series, [&series](CDicomHeader& header, size_t index) {
        return header.SaveFile(QString::fromStdString(OutputPath(series, index)));
    }, failures);
    bool plainWritten = true;
    const double baseline = BestSeconds([&] { plainWritten = PlainWritePass(series) && plainWritten; });
    Report(state, series, times, baseline, "plain_write_MB_per_s");
    state.counters["failed_writes"] = failures + (plainWritten ? 0 : 1);
}

struct RemoveOutput {
    ~RemoveOutput()
    {
        std::error_code ec;
        if (!TheSeries().outputFolder.empty())
            std::filesystem::remove_all(TheSeries().outputFolder, ec);
    }
};

} // namespace

BENCHMARK(BM_WriteToMemory)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteToFiles)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const RemoveOutput cleanUp;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
