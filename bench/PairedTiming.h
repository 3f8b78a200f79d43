#pragma once
// The paired timing of the benchmarks measured against a baseline: a pass of the measured work
// and a pass of the baseline in turn, compared by their medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The timed loop of a benchmark measured against a baseline: every iteration is one pass of
// the measured work (what the benchmark reports) and, with the benchmark's timer paused, one
// pass of the baseline. Taking both in turn lets them meet the same machine (a shared one
// changes speed from second to second); the ratio is of their medians. untimed runs after each
// pass with the timer paused (releasing what the pass built, say).
template <typename Pass, typename BaselinePass, typename Untimed>
void RunPaired(benchmark::State& state, Pass pass, BaselinePass baseline, Untimed untimed, double& passSeconds,
               double& baselineSeconds)
{
    std::vector<double> passes;
    std::vector<double> baselines;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        passes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        untimed();
        const auto baselineStart = std::chrono::steady_clock::now();
        baseline();
        baselines.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - baselineStart).count());
        state.ResumeTiming();
    }
    passSeconds = Median(passes);
    baselineSeconds = Median(baselines);
}

} // namespace
