// Building display bitmaps from images: the path every copy, export, print and preview takes.
#include "pixel/MCBitmap.h"
#include "pixel/MCImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A 16-bit grey ramp with a CT-like window, or a 24-bit colour gradient.
MCImage MakeImage(int side, int bits)
{
    // Rows are packed without padding: a side of 512 takes 524,288 bytes at 16 bits and 786,432 at
    // 24.
    std::vector<uint8_t> pixels(size_t(side) * side * (bits / 8));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const size_t i = size_t(y) * side + x;
            if (bits == 16) {
                // The mask wraps the ramp into 0 to 4095: x = y = 511 gives 10220, stored as 2028,
                // low byte first (0xEC, 0x07).
                const uint16_t sample = uint16_t((x * 7 + y * 13) & 0x0FFF);
                pixels[i * 2] = uint8_t(sample & 0xFF);
                pixels[i * 2 + 1] = uint8_t(sample >> 8);
            } else {
                // The casts keep the low eight bits, so each channel repeats every 256 pixels.
                pixels[i * 3] = uint8_t(x);
                pixels[i * 3 + 1] = uint8_t(y);
                pixels[i * 3 + 2] = uint8_t(x + y);
            }
        }
    }
    return MCImage(pixels.data(), side, side, uint8_t(bits), false, 0, 4095, 1040, 400);
}

void BuildBitmap(benchmark::State& state, int bits)
{
    const int side = int(state.range(0));
    // Made once outside the loop, so the timing covers only the bitmap's construction and
    // destruction.
    const MCImage image = MakeImage(side, bits);
    for (auto _ : state) {
        MCBitmap bitmap(&image, false);
        benchmark::DoNotOptimize(bitmap.m_pDib);
    }
    // kIsRate divides the total over all iterations by the measured time; a side of 512 adds
    // 0.262144 megapixels per iteration.
    state.counters["megapixels/s"] = benchmark::Counter(double(side) * side * 1e-6 * double(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

void BM_BitmapFromGrey16(benchmark::State& state)
{
    BuildBitmap(state, 16);
}

void BM_BitmapFromRgb24(benchmark::State& state)
{
    BuildBitmap(state, 24);
}

} // namespace

// Each Arg is the image side read through state.range(0); 2048 has 16 times the pixels of 512.
BENCHMARK(BM_BitmapFromGrey16)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapFromRgb24)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
