#pragma once
// What the benchmarks that drive widgets share: the offscreen platform unless one is chosen,
// and the run of the registered benchmarks once the application object exists.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace guibench {

// Before the QApplication is made.
inline void ChooseOffscreenPlatform()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// After it: the benchmarks the command line names; 1 for an argument nobody knows.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace guibench
