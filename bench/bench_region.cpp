// Region statistics (minimum, maximum, mean, standard deviation of the selected pixels) and the
// magic-wand growth, at 512 x 512 and 2048 x 2048, in megapixels per second.
#include "pixel/MCImage.h"
#include "pixel/MCRegion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A 16-bit picture with a smooth ramp and some texture, so that every branch sees varied values.
std::unique_ptr<MCImage> MakeImage(int side)
{
    // The terms repeat every 4096, so samples stay within 0 to 4095 and the ramp drops back to 0
    // several times across the picture. At x = 100, y = 200 the sample is 700 + 2600 + 44 = 3344.
    std::vector<uint16_t> samples(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            samples[size_t(y) * size_t(side) + size_t(x)] = uint16_t((x * 7 + y * 13 + ((x ^ y) & 63)) % 4096);
    return std::make_unique<MCImage>(samples.data(), side, side, 0, nullptr, nullptr, nullptr);
}

// An ellipse over most of the picture: the usual shape of a measured selection.
std::unique_ptr<MCRegion> MakeSelection(int side)
{
    auto region = std::make_unique<MCRegion>(side, side);
    // Integer arithmetic: side * 2 / 5 multiplies first, since 2 / 5 alone is 0. Side 512 gives
    // centre 256, 256 and extents 204 and 170.
    region->NewEllipse(side / 2, side / 2, side * 2 / 5, side / 3);
    return region;
}

void SetRate(benchmark::State& state, int side)
{
    // The rate counts the whole picture, not just the selected pixels. One iteration at side 512
    // adds about 0.26 MP, and kIsRate divides the sum by the elapsed time.
    const double pixels = double(side) * double(side);
    state.counters["MP"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RegionMinMax(benchmark::State& state)
{
    const int side = int(state.range(0));
    const auto image = MakeImage(side);
    const auto region = MakeSelection(side);
    for (auto _ : state) {
        // Both searches run in one iteration but SetRate counts the picture once, so the rate is
        // that of the pair.
        benchmark::DoNotOptimize(image->GetRegionMin(image->m_pBuffer, region.get()));
        benchmark::DoNotOptimize(image->GetRegionMax(image->m_pBuffer, region.get()));
    }
    SetRate(state, side);
}

void BM_RegionMean(benchmark::State& state)
{
    const int side = int(state.range(0));
    const auto image = MakeImage(side);
    const auto region = MakeSelection(side);
    for (auto _ : state)
        benchmark::DoNotOptimize(image->GetRegionMean(image->m_pBuffer, region.get()));
    SetRate(state, side);
}

void BM_RegionStdDev(benchmark::State& state)
{
    const int side = int(state.range(0));
    const auto image = MakeImage(side);
    const auto region = MakeSelection(side);
    for (auto _ : state)
        benchmark::DoNotOptimize(image->GetRegionStdDev(image->m_pBuffer, region.get()));
    SetRate(state, side);
}

void BM_RegionStdDevWholeImage(benchmark::State& state)
{
    const int side = int(state.range(0));
    const auto image = MakeImage(side);
    // No region is passed here; the rate has the same base as BM_RegionStdDev, so the two compare
    // directly.
    for (auto _ : state)
        benchmark::DoNotOptimize(image->GetRegionStdDev(image->m_pBuffer, nullptr));
    SetRate(state, side);
}

void BM_MagicWand(benchmark::State& state)
{
    const int side = int(state.range(0));
    const auto image = MakeImage(side);
    // Built once outside the loop, so only the growth is timed. The seed sample is 1024 at side
    // 512 and 0 at side 2048, so the two sizes grow from different values.
    uint8_t* mask = MCImage::BuildSimilarValueMask(image->m_pBuffer, unsigned(side / 2), unsigned(side / 2), 1500);
    MCRegion region(side, side);
    for (auto _ : state) {
        region.NewMagicWand(mask, side / 2, side / 2);
        benchmark::DoNotOptimize(region.GetPixelCount());
    }
    // The mask belongs to this function and is released with free, not delete[].
    std::free(mask);
    SetRate(state, side);
}

} // namespace

BENCHMARK(BM_RegionMinMax)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionMean)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionStdDev)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionStdDevWholeImage)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagicWand)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
