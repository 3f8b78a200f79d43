// Every filter of the library on a 512 x 512 16-bit frame and a 512 x 512 RGB frame, on one
// thread and on eight, with the equivalent OpenCV operations on the same frames in the same run
// as the speed anchor (OpenCV is linked into this benchmark only).
//
// Names: "Ours/<filter>/<frame>/threads:N" and "OpenCV/<operation>/<frame>/threads:N". The pairs
// to compare: Mean1 ~ blur 3x3, Gaussian ~ GaussianBlur 5x5 sigma 1, Median1/2/3 ~ medianBlur
// 3/5/7 (7 only for 8-bit samples), Minimum1 ~ erode 3x3, Maximum1 ~ dilate 3x3, Sobel ~ Sobel
// dx and dy plus magnitude, Laplacian ~ Laplacian 3x3, KernelSharpen ~ filter2D 3x3.
#include "pixel/MCImage.h"
#include "processing/ConvolutionKernel.h"
#include "processing/ImageFilter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tbb/global_control.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both test frames and the MPix/s figure derive from this side, so they stay in step when it
// changes.
constexpr int kSide = 512;

// A CT-like 12-bit gradient with noise, range 0 .. 4095.
const MCImage& Grey16Frame()
{
    // Built once, on first use, and shared by each benchmark that runs on it. The callers fetch it
    // before their timed loop, so making the frame is not in the measured time.
    static const MCImage frame = [] {
        std::vector<uint16_t> values(size_t(kSide) * kSide);
        // The fixed seed gives the same pixels in each run, so timings of data-dependent filters
        // such as the median can be compared between runs.
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The gradient reaches 1022 * 4095 / 1024 = 4087 in the last corner and the noise,
                // the top 6 bits of the generator, adds 0 to 63. Sums over 4095 wrap through the
                // mask: 4087 + 63 = 4150 becomes 54, so a few dark pixels appear where x + y is
                // 1009 or more. The high bits are taken because the low bits of such a generator
                // repeat after short periods.
                values[size_t(y) * kSide + size_t(x)] = uint16_t(((x + y) * 4095 / (2 * kSide) + (seed >> 26)) & 0x0FFF);
            }
        }
        return MCImage(values.data(), kSide, kSide, 16, false, 0, 4095, 2048, 4096);
    }();
    return frame;
}

const MCImage& Rgb24Frame()
{
    static const MCImage frame = [] {
        std::vector<uint8_t> bytes(size_t(kSide) * kSide * 3);
        uint32_t seed = 777;
        for (size_t i = 0; i < bytes.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // i / 3 is the pixel and its remainder by kSide the column, so the three channels
            // share a ramp of 0 to 255 across the row and differ only by their own noise of 0 to
            // 15. The cast wraps sums over 255: 255 + 15 becomes 14.
            bytes[i] = uint8_t(((i / 3) % kSide) / 2 + (seed >> 28));
        }
        return MCImage(bytes.data(), kSide, kSide, 24, false, 0, 0, 0, 0);
    }();
    return frame;
}

// The matrix is a view of the image's own pixels, not a copy, so the image must outlive it and an
// operation must not write to it. No row stride is given, so OpenCV takes the rows as packed: 1024
// bytes for the grey frame, 1536 for the colour one. Any depth other than 16 bits is read as three
// 8-bit channels.
cv::Mat AsMat(const MCImage& image)
{
    const int type = image.m_pBuffer->bits == 16 ? CV_16UC1 : CV_8UC3;
    return cv::Mat(image.GetHeight(), image.GetWidth(), type, image.GetPixels());
}

// A 3x3 sharpening kernel together with the storage it points to. The kernel holds pointers into
// this object's own members, so a copy would still point into the object it was copied from; use
// it in place.
struct Sharpen {
    std::vector<int> cells = std::vector<int>(49, 0);
    int divisor = 3;
    int offset = 0;
    ConvolutionKernel kernel;
    Sharpen()
    {
        // The weights sum to 7 - 4 = 3, which the divisor brings back to 1, so flat areas keep
        // their value: for samples of 100, (700 - 400) / 3 = 100. CvOperations holds the same
        // weights for filter2D3; change both together or the pair no longer compares like with
        // like.
        cells[ConvolutionKernel::CellIndex(0, 0)] = 7;
        for (auto [dx, dy] : {std::pair{0, -1}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 1}})
            cells[ConvolutionKernel::CellIndex(dx, dy)] = -1;
        kernel.m_nRadius = 1;
        kernel.m_nCount = 1;
        kernel.m_pCells = cells.data();
        kernel.m_pDivisors = &divisor;
        kernel.m_pOffsets = &offset;
    }
};
const Sharpen g_sharpen;

using OurFilter = std::function<std::unique_ptr<MCImage>(const ImageFilter&)>;
using CvOperation = std::function<void(const cv::Mat&, cv::Mat&)>;

// The digit that ends some names is the first argument of the call. The names become part of the
// benchmark labels, so renaming one also changes what a command-line filter matches.
const std::vector<std::pair<const char*, OurFilter>>& OurFilters()
{
    static const std::vector<std::pair<const char*, OurFilter>> filters = {
        {"Mean1", [](const ImageFilter& f) { return f.ApplyMean(1); }},
        {"Mean3", [](const ImageFilter& f) { return f.ApplyMean(3); }},
        {"LocalAveraging1", [](const ImageFilter& f) { return f.ApplyLocalAveraging(1, 20); }},
        {"UnsharpMask2", [](const ImageFilter& f) { return f.ApplyUnsharpMask(2, 100, 2); }},
        {"Gaussian", [](const ImageFilter& f) { return f.ApplyGaussianBlur(1.0); }},
        {"Minimum1", [](const ImageFilter& f) { return f.ApplyMinimum(1); }},
        {"Maximum1", [](const ImageFilter& f) { return f.ApplyMaximum(1); }},
        {"Median1", [](const ImageFilter& f) { return f.ApplyMedian(1); }},
        {"Median2", [](const ImageFilter& f) { return f.ApplyMedian(2); }},
        {"Median3", [](const ImageFilter& f) { return f.ApplyMedian(3); }},
        {"DustAndScratches1", [](const ImageFilter& f) { return f.ApplyDustAndScratches(1, 10); }},
        {"Laplacian", [](const ImageFilter& f) { return f.ApplyLaplacian(); }},
        {"Kirsch", [](const ImageFilter& f) { return f.ApplyKirsch(); }},
        {"Sobel", [](const ImageFilter& f) { return f.ApplySobel(); }},
        {"Prewitt", [](const ImageFilter& f) { return f.ApplyPrewitt(); }},
        {"LaplacianEnhance", [](const ImageFilter& f) { return f.ApplyLaplacianEnhance(); }},
        {"KirschEnhance", [](const ImageFilter& f) { return f.ApplyKirschEnhance(); }},
        {"SobelEnhance", [](const ImageFilter& f) { return f.ApplySobelEnhance(); }},
        {"PrewittEnhance", [](const ImageFilter& f) { return f.ApplyPrewittEnhance(); }},
        {"EdgeEnhance", [](const ImageFilter& f) { return f.ApplyEdgeEnhance(50); }},
        {"KernelSharpen", [](const ImageFilter& f) { return f.ApplyKernels(g_sharpen.kernel); }},
        {"Invert", [](const ImageFilter& f) { return f.ApplyInvert(); }},
    };
    return filters;
}

const std::vector<std::pair<const char*, CvOperation>>& CvOperations()
{
    // Static, so that the lambdas below can use these matrices without capturing them, and so that
    // building them is not timed.
    static const cv::Mat rect3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    static const cv::Mat sharpen = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 7, -1, 0, -1, 0) / 3.0f;
    static const std::vector<std::pair<const char*, CvOperation>> operations = {
        {"blur3", [](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, cv::Size(3, 3)); }},
        {"GaussianBlur5", [](const cv::Mat& in, cv::Mat& out) { cv::GaussianBlur(in, out, cv::Size(5, 5), 1.0); }},
        {"medianBlur3", [](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, 3); }},
        {"medianBlur5", [](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, 5); }},
        {"medianBlur7", [](const cv::Mat& in, cv::Mat& out) {
             // OpenCV's medianBlur takes apertures above 5 only for 8-bit samples. On the grey16
             // frame this entry therefore does nothing, and its time and rate there are those of
             // an empty call, not of a median.
             if (in.depth() == CV_8U)
                 cv::medianBlur(in, out, 7);
         }},
        {"erode3", [](const cv::Mat& in, cv::Mat& out) { cv::erode(in, out, rect3); }},
        {"dilate3", [](const cv::Mat& in, cv::Mat& out) { cv::dilate(in, out, rect3); }},
        {"SobelMagnitude", [](const cv::Mat& in, cv::Mat& out) {
             cv::Mat dx, dy;
             // Float output keeps the negative slopes, which an unsigned result would clip to 0,
             // and cv::magnitude accepts only floating-point input.
             cv::Sobel(in, dx, CV_32F, 1, 0);
             cv::Sobel(in, dy, CV_32F, 0, 1);
             cv::magnitude(dx, dy, out);
         }},
        {"Laplacian3", [](const cv::Mat& in, cv::Mat& out) { cv::Laplacian(in, out, -1, 3); }},
        {"filter2D3", [](const cv::Mat& in, cv::Mat& out) { cv::filter2D(in, out, -1, sharpen); }},
    };
    return operations;
}

const MCImage& Frame(int index)
{
    return index == 0 ? Grey16Frame() : Rgb24Frame();
}
const char* FrameName(int index)
{
    return index == 0 ? "grey16" : "rgb24";
}

// Call it after the timed loop, when the iteration count is final. One iteration counts 512 * 512
// / 1e6 = 0.262 MPix, so 100 iterations in one second give 26.2 MPix/s. A colour pixel counts
// once, not once per channel.
void SetRate(benchmark::State& state)
{
    state.counters["MPix/s"] = benchmark::Counter(double(state.iterations()) * kSide * kSide / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void RegisterAll()
{
    for (int frame = 0; frame < 2; ++frame) {
        for (int threads : {1, 8}) {
            for (const auto& [name, filter] : OurFilters()) {
                const std::string label = std::string("Ours/") + name + "/" + FrameName(frame) + "/threads:" + std::to_string(threads);
                // The body runs later, from RunSpecifiedBenchmarks, when these loop variables are
                // gone, so it captures them by value. The init-capture also gives the structured
                // binding a name of its own, since C++17 lambdas cannot capture one directly.
                benchmark::RegisterBenchmark(label.c_str(), [frame, threads, run = filter](benchmark::State& state) {
                    // The limit holds while this object lives, so it must stay in scope for the
                    // whole loop; its end lifts the limit before the next benchmark.
                    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, size_t(threads));
                    // The frame is shared by later benchmarks, so a filter has to leave its input
                    // unchanged and hand back a new image.
                    MCImage& image = const_cast<MCImage&>(Frame(frame));
                    const ImageFilter filterObject(&image);
                    for (auto _ : state) {
                        // The result is allocated and freed within each iteration, so both are
                        // part of the measured time.
                        std::unique_ptr<MCImage> result = run(filterObject);
                        benchmark::DoNotOptimize(result.get());
                    }
                    // Wall time is used below because the default, the CPU time of the main
                    // thread, would leave out the work of the other threads.
                    SetRate(state);
                })->UseRealTime()->Unit(benchmark::kMillisecond);
            }
            for (const auto& [name, operation] : CvOperations()) {
                const std::string label = std::string("OpenCV/") + name + "/" + FrameName(frame) + "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(label.c_str(), [frame, threads, run = operation](benchmark::State& state) {
                    // This setting is global to OpenCV and outlasts the benchmark, so each OpenCV
                    // benchmark sets its own count first.
                    cv::setNumThreads(threads);
                    const cv::Mat in = AsMat(Frame(frame));
                    // Declared outside the loop, so OpenCV reuses its buffer after the first
                    // iteration, while our filters return a new image each time. Keep that in mind
                    // when comparing the pairs.
                    cv::Mat out;
                    for (auto _ : state) {
                        run(in, out);
                        benchmark::DoNotOptimize(out.data);
                    }
                    SetRate(state);
                })->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// A 16-bit line of 32767 pixels, across (1 row) or down (1 column).
const MCImage& LineFrame(bool across)
{
    static const std::vector<uint16_t> values = [] {
        std::vector<uint16_t> line(32767);
        uint32_t seed = 99;
        for (uint16_t& value : line) {
            seed = seed * 1664525u + 1013904223u;
            // The top 12 bits, so 0 to 4095, matching the range given to the images below.
            value = uint16_t(seed >> 20);
        }
        return line;
    }();
    static const MCImage row(values.data(), 32767, 1, 16, false, 0, 4095, 2048, 4096);
    static const MCImage column(values.data(), 1, 32767, 16, false, 0, 4095, 2048, 4096);
    return across ? row : column;
}

// Absurd parameters (radius 2147483647, sigma 1e9) on a line: no filter may do more work than
// its window clipped to the line (the Gaussian's widest useful window is the whole line, about
// 10^9 products; each of these stays under a second on eight threads).
void RegisterAbsurdParameters()
{
    // With INT32_MAX, even radius + 1 overflows an int, so a filter has to clip the radius to the
    // image before it computes with it.
    const std::pair<const char*, std::function<std::unique_ptr<MCImage>(const ImageFilter&)>> filters[] = {
        {"Mean", [](const ImageFilter& f) { return f.ApplyMean(INT32_MAX); }},
        {"UnsharpMask", [](const ImageFilter& f) { return f.ApplyUnsharpMask(INT32_MAX, 100, 0); }},
        {"Gaussian", [](const ImageFilter& f) { return f.ApplyGaussianBlur(1e9); }},
        {"Minimum", [](const ImageFilter& f) { return f.ApplyMinimum(INT32_MAX); }},
        {"Median", [](const ImageFilter& f) { return f.ApplyMedian(INT32_MAX); }},
        {"DustAndScratches", [](const ImageFilter& f) { return f.ApplyDustAndScratches(INT32_MAX, 0); }},
    };
    for (bool across : {true, false}) {
        for (const auto& [name, filter] : filters) {
            const std::string label = std::string("Absurd/") + name + (across ? "/row32767" : "/column32767") + "/threads:8";
            // The array of filters ends with this function, before any benchmark runs, so each
            // lambda keeps its own copy of the function.
            benchmark::RegisterBenchmark(label.c_str(), [across, run = filter](benchmark::State& state) {
                tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, 8);
                MCImage& image = const_cast<MCImage&>(LineFrame(across));
                const ImageFilter filterObject(&image);
                for (auto _ : state) {
                    std::unique_ptr<MCImage> result = run(filterObject);
                    benchmark::DoNotOptimize(result.get());
                }
            })->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Both registrations must come before the run, which sees only what is registered by then.
    // They need no arguments, so they can precede Initialize, which takes the library's own flags
    // out of argv.
    RegisterAll();
    RegisterAbsurdParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
