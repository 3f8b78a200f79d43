#pragma once
// The plain file reads the load benchmarks are measured by, the paired timing of a pass
// against a baseline pass, and the benchmark CT series they run over.
#include "CtSeries.h"
#include "PairedTiming.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<char>& ReadBuffer()
{
    static std::vector<char> buffer;
    return buffer;
}

uint64_t PlainRead(const std::string& path, size_t limit)
{
    std::vector<char>& buffer = ReadBuffer();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    uint64_t total = 0;
    for (;;) {
        const size_t want = std::min(buffer.size(), limit - total);
        if (want == 0)
            break;
        const ssize_t got = ::read(fd, buffer.data(), want);
        if (got <= 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    ::close(fd);
    return total;
}

// Seconds for one pass of plain reads over the series (whole files, or their first bytes).
double PlainPassSeconds(const std::vector<std::string>& files, size_t limit)
{
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    for (const std::string& file : files)
        total += PlainRead(file, limit);
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A load pass against a pass of plain reads of the files (whole, or their first plainLimit
// bytes).
template <typename LoadPass>
void RunPairedPasses(benchmark::State& state, const std::vector<std::string>& files, size_t plainLimit,
                     LoadPass loadPass, double& loadSeconds, double& plainSeconds)
{
    RunPaired(state, loadPass, [&] { PlainPassSeconds(files, plainLimit); }, [] {}, loadSeconds, plainSeconds);
}


// The benchmark CT series (made on first use) with its sizes.
struct Series {
    std::vector<std::string> files;
    std::vector<int64_t> sizes;
    uint64_t bytes = 0;
    uint64_t largestFile = 0;
    std::string error;
};

const Series& TheSeries()
{
    static const Series series = [] {
        Series made;
        made.files = ctseries::EnsureFiles(&made.error);
        for (const std::string& file : made.files) {
            std::error_code ec;
            const auto size = static_cast<uint64_t>(std::filesystem::file_size(file, ec));
            made.sizes.push_back(static_cast<int64_t>(size));
            made.bytes += size;
            made.largestFile = std::max(made.largestFile, size);
        }
        return made;
    }();
    return series;
}

// The series' paths as the loaders take them.
inline QStringList PathsOf(const Series& series)
{
    QStringList paths;
    for (const std::string& file : series.files)
        paths.append(QString::fromStdString(file));
    return paths;
}

bool Prepare(benchmark::State& state, const Series& series)
{
    if (!series.error.empty()) {
        state.SkipWithError(series.error.c_str());
        return false;
    }
    ReadBuffer().resize(std::max<uint64_t>(series.largestFile, 4096));
    PlainPassSeconds(series.files, SIZE_MAX); // into the page cache
    return true;
}

} // namespace
