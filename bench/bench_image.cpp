// Throughput of the image-buffer depth conversions and of the three resampling methods, in
// megapixels per second. Resampling runs with a given number of threads (second argument) so
// the scaling of the row loop is visible.
#include "pixel/MCImage.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdlib>
#include <vector>

namespace {

// Lets unique_ptr hold the buffers the conversions return, which are released with free and not
// delete. unique_ptr does not call it for a null pointer.
struct FreeBuffer {
    void operator()(ImageBuffer* buffer) const { std::free(buffer); }
};

// A 16-bit CT-like gradient with noise, window 2048/4096.
MCImage MakeGrey16(int side)
{
    std::vector<uint16_t> values(size_t(side) * size_t(side));
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The gradient runs along the diagonal and the top four seed bits add 0 to 15. Near
            // the far corner the sum can pass 4095, and the mask wraps it: for side 512 the last
            // pixel has 4087, and 4087 + 15 = 4102 becomes 6.
            values[size_t(y) * size_t(side) + size_t(x)] = uint16_t(((x + y) * 4095 / (2 * side) + (seed >> 28)) & 0x0FFF);
        }
    }
    return MCImage(values.data(), side, side, 16, false, 0, 4095, 2048, 4096);
}

MCImage MakeRgb24(int side)
{
    // Three bytes per pixel with no padding between rows.
    std::vector<uint8_t> bytes(size_t(side) * size_t(side) * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * size_t(side) + size_t(x)) * 3;
            // The casts keep the low eight bits, so the ramps restart every 256 pixels: x = 300
            // gives 44.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x ^ y) & 0xF0);
        }
    }
    return MCImage(bytes.data(), side, side, 24, false, 0, 0, 0, 0);
}

// Call it after the timing loop, when the iteration count is final. A 512 x 512 picture adds
// 262,144 pixels per iteration.
void SetRate(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["MPix/s"] = benchmark::Counter(double(state.iterations()) * pixelsPerIteration / 1e6,
                                                  benchmark::Counter::kIsRate);
}

using Conversion = ImageBuffer* (*)(const ImageBuffer*);

template <Conversion convert, MCImage (*make)(int)>
void BM_Convert(benchmark::State& state)
{
    const int side = int(state.range(0));
    // Built once outside the loop, so only the conversion and the release of its result are timed.
    const MCImage image = make(side);
    for (auto _ : state) {
        std::unique_ptr<ImageBuffer, FreeBuffer> result(convert(image.m_pBuffer));
        benchmark::DoNotOptimize(result.get());
    }
    SetRate(state, double(side) * side);
}

BENCHMARK(BM_Convert<MCImage::WindowToGrey8Buffer, MakeGrey16>)->Name("WindowToGrey8")->Arg(512)->Arg(2048);
BENCHMARK(BM_Convert<MCImage::Rgb24From16Buffer, MakeGrey16>)->Name("Rgb24From16")->Arg(512)->Arg(2048);
BENCHMARK(BM_Convert<MCImage::MonochromeBuffer, MakeRgb24>)->Name("MonochromeFromRgb24")->Arg(512)->Arg(2048);
BENCHMARK(BM_Convert<MCImage::DesaturateBuffer, MakeRgb24>)->Name("DesaturateRgb24")->Arg(512)->Arg(2048);
BENCHMARK(BM_Convert<MCImage::QuantizeTo8Buffer, MakeRgb24>)->Name("QuantizeTo8")->Arg(512)->Arg(2048);

// Resamples a side x side picture to 4/3 of its side; the rate counts destination pixels.
template <MCImage (*make)(int)>
void BM_Resize(benchmark::State& state)
{
    const int side = int(state.range(0));
    const int method = int(state.range(1));
    const int threads = int(state.range(2));
    // Caps TBB for as long as this object lives, so it has to stay in scope throughout the loop.
    // It sets an upper limit; a machine with fewer cores may run fewer threads.
    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, size_t(threads));
    const MCImage image = make(side);
    // Integer division rounds the third down: 512 becomes 512 + 170 = 682, and 2048 becomes 2730.
    const int target = side + side / 3;
    for (auto _ : state) {
        std::unique_ptr<ImageBuffer, FreeBuffer> result(
            MCImage::ResizeBuffer(image.m_pBuffer, target, target, method));
        benchmark::DoNotOptimize(result.get());
    }
    SetRate(state, double(target) * target);
}

// Registers 3 methods x 2 sides x 2 thread limits, 12 runs for each pixel format. The order of the
// arguments must match the range indices read in BM_Resize.
void ResizeArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "method", "threads"});
    for (int method : {0, 1, 2})
        for (int side : {512, 2048})
            for (int threads : {1, 8})
                b->Args({side, method, threads});
    // Rates are taken over wall time, because the main thread's CPU time would miss work done on
    // TBB's other threads.
    b->UseRealTime();
}

BENCHMARK(BM_Resize<MakeRgb24>)->Name("ResizeRgb24")->Apply(ResizeArguments);
BENCHMARK(BM_Resize<MakeGrey16>)->Name("ResizeGrey16")->Apply(ResizeArguments);

void BM_ThumbnailCanvas(benchmark::State& state)
{
    const MCImage image = MakeRgb24(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ImageBuffer, FreeBuffer> result(MCImage::ThumbnailCanvasBuffer(image.m_pBuffer));
        benchmark::DoNotOptimize(result.get());
    }
    // Counts the pixels of a 128 x 128 canvas, so the rate does not grow with the size of the
    // source.
    SetRate(state, 128.0 * 128.0);
}
// One source side lies below the canvas side of 128 and one above it.
BENCHMARK(BM_ThumbnailCanvas)->Arg(100)->Arg(512);

} // namespace

BENCHMARK_MAIN();
