// Encoding the synthetic CT series (512 x 512, 12 of 16 bits, made by make_ct_series.py) as one
// multi-frame data set to each lossless syntax: RLE, JPEG lossless (predictor 1, the 12-bit
// build) and JPEG 2000 lossless. Frames per second with the encoders' parallel frame loop
// limited to one thread and to eight; the eight-thread run also reports its speed-up over one
// thread, measured in the same run, against the target of at least 5x, and how many threads were
// busy on average (process CPU time over wall time): on a machine whose other work leaves fewer
// than eight cores free, the speed-up cannot exceed that figure.
//
// The series lives in $ORVEK_BENCH_SERIES, or in the temporary folder, made on first use (the
// same folder as the load benchmark's).
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"
#include "pixel/PixelEncoders.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

#include "CtSeries.h"

namespace {

constexpr int kFrames = 64;        // slices encoded as the frames of one data set
constexpr double kSpeedupTarget = 5.0;

enum Syntax { kRle = 0, kJpegLossless = 1, kJpeg2000Lossless = 2 };

const char* SyntaxUid(int syntax)
{
    switch (syntax) {
    case kRle: return "1.2.840.10008.1.2.5";
    case kJpegLossless: return "1.2.840.10008.1.2.4.70";
    default: return "1.2.840.10008.1.2.4.90";
    }
}

// The first slices of the series as frame images, with a data set that describes them as one
// multi-frame image.
struct EncodeInput {
    std::unique_ptr<CDicomHeader> dataSet;
    std::vector<std::unique_ptr<MCImage>> images;
    std::vector<MCImage*> pointers;
    std::string error;
};

void SetText(CDicomHeader& dataSet, uint16_t group, uint16_t element, QByteArray text)
{
    if (text.size() % 2)
        text.append(group == 0x0002 ? '\0' : ' ');
    CDicomTag tag(group, element, uint32_t(text.size()), reinterpret_cast<const uint8_t*>(text.constData()));
    dataSet.InsertTag(&tag);
}

EncodeInput LoadInput()
{
    EncodeInput input;
    std::vector<std::string> files = ctseries::EnsureFiles(&input.error);
    if (files.empty())
        return input;
    if (int(files.size()) < kFrames) {
        input.error = "the series folder " + ctseries::Folder() + " holds too few files";
        return input;
    }
    for (int i = 0; i < kFrames; ++i) {
        auto slice = std::make_unique<CDicomHeader>();
        if (!slice->LoadFile(QString::fromStdString(files[size_t(i)]), true)) {
            input.error = "could not load " + files[size_t(i)];
            return input;
        }
        auto* pixels = dynamic_cast<CDicomTag7FE0*>(slice->FindTag(0x7FE0, 0x0010));
        const int width = int(slice->m_nColumns);
        const int height = int(slice->m_nRows);
        if (!pixels || pixels->GetFrameSize(0) < uint32_t(width) * uint32_t(height) * 2) {
            input.error = "no 16-bit frame in " + files[size_t(i)];
            return input;
        }
        input.images.push_back(std::make_unique<MCImage>(pixels->GetFrameData(0), width, height, 16,
                                                         slice->IsSignedPixelRepresentation(), 0, 4095, 40, 400));
        input.pointers.push_back(input.images.back().get());
        if (i == 0) {
            slice->RemoveTag(0x7FE0, 0x0010);
            SetText(*slice, 0x0028, 0x0008, QByteArray::number(kFrames));
            input.dataSet = std::move(slice);
        }
    }
    return input;
}

EncodeInput& Input()
{
    static EncodeInput input = LoadInput();
    return input;
}

// One encode of every frame; false when the encoder fails.
bool EncodeAllFrames(EncodeInput& input, int syntax)
{
    CDicomHeader& dataSet = *input.dataSet;
    std::unique_ptr<CDicomTag7FE0> element;
    switch (syntax) {
    case kRle: element.reset(EncodeRlePixelData(&dataSet, input.pointers.data())); break;
    case kJpegLossless: element.reset(EncodeJpegPixelData(&dataSet, input.pointers.data(), 0)); break;
    default: element.reset(EncodeJpeg2000PixelData(&dataSet, input.pointers.data(), 100)); break;
    }
    benchmark::DoNotOptimize(element.get());
    return element != nullptr;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double SecondsOfOneEncode(EncodeInput& input, int syntax, int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
    const auto start = std::chrono::steady_clock::now();
    EncodeAllFrames(input, syntax);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EncodeSeries(benchmark::State& state)
{
    EncodeInput& input = Input();
    if (!input.error.empty()) {
        state.SkipWithError(input.error.c_str());
        return;
    }
    const int syntax = int(state.range(0));
    const int threads = int(state.range(1));
    SetText(*input.dataSet, 0x0002, 0x0010, SyntaxUid(syntax));
    int failures = 0;
    double seconds = 0;
    const double cpuBefore = ProcessCpuSeconds();
    {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            failures += EncodeAllFrames(input, syntax) ? 0 : 1;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.counters["failed_encodes"] = failures;
    if (threads > 1) {
        // The one-thread baseline at its fastest of two passes, after the timed loop.
        const double oneThread = std::min(SecondsOfOneEncode(input, syntax, 1), SecondsOfOneEncode(input, syntax, 1));
        const double speedup = oneThread / (seconds / double(state.iterations()));
        state.counters["speedup_vs_one_thread"] = speedup;
        state.counters["speedup_target_met"] = speedup >= kSpeedupTarget ? 1 : 0;
        state.counters["threads_busy"] = seconds > 0 ? cpuSeconds / seconds : 0;
    }
}

} // namespace

BENCHMARK(BM_EncodeSeries)
    ->ArgNames({"syntax", "threads"})
    ->ArgsProduct({{kRle, kJpegLossless, kJpeg2000Lossless}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
