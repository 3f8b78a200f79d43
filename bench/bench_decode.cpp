// Frame decoding: speed of the 300-file 512 x 512 16-bit CT series in its native, RLE, JPEG
// lossless (SV1) and JPEG 2000 lossless forms, and of a 100-frame multi-frame file, in frames
// per second; with the targets reported as counters (the measured ratio and target_met):
//   native extraction >= half the throughput of a plain memcpy of the frame bytes (same run);
//   a multi-frame file decodes >= 5x faster on 8 cores than on one;
//   decoding every frame of the 100-frame file peaks below 1.5 x (file size + decoded bytes);
//   on-demand decoding of one frame keeps only that frame's image.
// BM_ToolkitDecoders times the DICOM toolkits' command-line decoders over the same files on one
// core (one process per file, with the cost of starting a process measured and reported apart)
// next to ours on one thread.
//
// The native series is the load benchmark's ($ORVEK_BENCH_SERIES, or made by
// make_ct_series.py in the temporary folder). The other forms and the multi-frame files are
// made from it once, into $ORVEK_BENCH_DECODE (default: the temporary folder), by the toolkits
// (dcmcrle, dcmcjpeg, gdcmconv), which serve as fixture makers only.
#include "CtSeries.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "pixel/MCImage.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ctseries::kSeriesFiles;
constexpr uint32_t kMultiFrames = 100;
constexpr double kMiB = 1024.0 * 1024.0;

enum Form { kNative, kRle, kJpegLossless, kJpeg2000, kFormCount };
const char* const kFormNames[kFormCount] = {"native", "rle", "jpeg_lossless", "jpeg2000_lossless"};
// The command that makes a file of the form from a native one: "%s" the input, then the output.
const char* const kFormMakers[kFormCount] = {nullptr, "dcmcrle", "dcmcjpeg", "gdcmconv --j2k"};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

std::string DecodeFolder()
{
    if (const char* folder = std::getenv("ORVEK_BENCH_DECODE"))
        return folder;
    return (fs::temp_directory_path() / "orvek-bench-decode").string();
}

struct FileSet {
    std::vector<std::string> files;
    std::string error;
};

// The series in one form, made on first use.
const FileSet& Series(Form form)
{
    static FileSet sets[kFormCount];
    static bool made[kFormCount] = {};
    FileSet& set = sets[form];
    if (made[form])
        return set;
    made[form] = true;
    const std::string native = ctseries::Folder();
    if (ctseries::EnsureFiles(&set.error).empty())
        return set;
    std::string folder = native;
    if (form != kNative) {
        folder = DecodeFolder() + "/" + kFormNames[form];
        if (ctseries::ListFiles(folder).size() != size_t(kSeriesFiles)) {
            fs::create_directories(folder);
            const std::string command = "cd " + Quote(native) + " && ls *.dcm | xargs -P 8 -I{} sh -c '"
                                        + kFormMakers[form] + " {} " + folder + "/{}'";
            if (!Run(command)) {
                set.error = std::string("could not make the ") + kFormNames[form] + " series (is "
                            + kFormMakers[form] + " installed?)";
                return set;
            }
        }
    }
    set.files = ctseries::ListFiles(folder);
    if (set.files.size() != size_t(kSeriesFiles))
        set.error = folder + " does not hold " + std::to_string(kSeriesFiles) + " files";
    return set;
}

// A 100-frame file built from the first 100 slices with our own writer, and its JPEG lossless
// form made by the toolkit.
const FileSet& MultiFrameFiles()
{
    static FileSet set;
    static bool made = false;
    if (made)
        return set;
    made = true;
    const FileSet& series = Series(kNative);
    if (!series.error.empty()) {
        set.error = series.error;
        return set;
    }
    const std::string folder = DecodeFolder() + "/multiframe";
    const std::string native = folder + "/native.dcm";
    const std::string jpeg = folder + "/jpeg_lossless.dcm";
    fs::create_directories(folder);
    if (!fs::exists(native)) {
        CDicomHeader header;
        if (!header.LoadFile(QString::fromStdString(series.files[0]), true)) {
            set.error = "cannot read " + series.files[0];
            return set;
        }
        CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
        pixelData.SetVR(QStringLiteral("OW"));
        uint64_t total = 0;
        for (uint32_t f = 0; f < kMultiFrames; ++f) {
            CDicomHeader slice;
            slice.LoadFile(QString::fromStdString(series.files[f]), true);
            const auto* slicePixels = dynamic_cast<const CDicomTag7FE0*>(slice.FindTag(0x7FE0, 0x0010));
            if (!slicePixels || slicePixels->GetFrameCount() != 1) {
                set.error = "no frame in " + series.files[f];
                return set;
            }
            const uint32_t size = slicePixels->GetFrameSize(0);
            auto* copy = static_cast<uint8_t*>(std::malloc(size));
            std::memcpy(copy, slicePixels->GetFrameData(0), size);
            pixelData.SetFrame(f, copy, size);
            total += size;
        }
        pixelData.m_Data.m_nLongLength = uint32_t(total);
        const CDicomTag frames(0x0028, 0x0008, QString::number(kMultiFrames), QString());
        header.InsertTag(&frames);
        header.AttachTag(new CDicomTag7FE0(pixelData));
        if (!header.SaveFile(QString::fromStdString(native))) {
            set.error = "cannot write " + native;
            return set;
        }
    }
    if (!fs::exists(jpeg) && !Run("dcmcjpeg " + Quote(native) + " " + Quote(jpeg))) {
        set.error = "dcmcjpeg could not make " + jpeg;
        return set;
    }
    set.files = {native, jpeg};
    return set;
}

bool Usable(benchmark::State& state, const FileSet& set)
{
    if (!set.error.empty()) {
        state.SkipWithError(set.error.c_str());
        return false;
    }
    return true;
}

// The files loaded on demand, pixel data kept, ready to decode frame after frame.
std::vector<std::unique_ptr<CDicomFile>> LoadAll(const FileSet& set)
{
    std::vector<std::unique_ptr<CDicomFile>> files;
    for (const std::string& path : set.files) {
        auto file = std::make_unique<CDicomFile>();
        if (file->LoadOnDemand(QString::fromStdString(path), true))
            files.push_back(std::move(file));
    }
    return files;
}

void DropImage(CDicomFile& file, uint32_t frame)
{
    file.DropFrameImage(frame);
}

void ReportFrames(benchmark::State& state, double frames)
{
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// --- Native extraction against memcpy

const CDicomTag7FE0* NativePixels(const CDicomFile& file)
{
    return dynamic_cast<const CDicomTag7FE0*>(file.FindTag(0x7FE0, 0x0010));
}

// Seconds for one pass of malloc + memcpy + free over every frame: what any extraction must
// at least do to hand over a frame of its own.
double MemcpyPassSeconds(const std::vector<std::unique_ptr<CDicomFile>>& files)
{
    const auto start = Clock::now();
    for (const auto& file : files) {
        const CDicomTag7FE0* pixels = NativePixels(*file);
        const uint32_t size = pixels->GetFrameSize(0);
        auto* copy = static_cast<uint8_t*>(std::malloc(size));
        std::memcpy(copy, pixels->GetFrameData(0), size);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        std::free(copy);
    }
    return SecondsSince(start);
}

void BM_MemcpyFrames(benchmark::State& state)
{
    const FileSet& set = Series(kNative);
    if (!Usable(state, set))
        return;
    const auto files = LoadAll(set);
    for (auto _ : state)
        MemcpyPassSeconds(files);
    ReportFrames(state, double(state.iterations() * files.size()));
}

void BM_NativeExtraction(benchmark::State& state)
{
    const FileSet& set = Series(kNative);
    if (!Usable(state, set))
        return;
    const auto files = LoadAll(set);
    double extraction = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& file : files) {
            uint64_t size = 0;
            uint8_t* values = file->GetNativeFrame16(0, &size);
            benchmark::DoNotOptimize(values);
            std::free(values);
        }
        extraction += SecondsSince(start);
    }
    double memcpyBest = 1e30;
    for (int pass = 0; pass < 5; ++pass)
        memcpyBest = std::min(memcpyBest, MemcpyPassSeconds(files));
    const double ratio = memcpyBest / (extraction / double(state.iterations()));
    ReportFrames(state, double(state.iterations() * files.size()));
    state.counters["throughput_vs_memcpy"] = ratio;
    state.counters["target_met"] = ratio >= 0.5 ? 1 : 0;
}

// --- The series in each form, one thread

void BM_DecodeSeries(benchmark::State& state)
{
    const Form form = Form(state.range(0));
    const FileSet& set = Series(form);
    if (!Usable(state, set))
        return;
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    const auto files = LoadAll(set);
    int failures = 0;
    for (auto _ : state) {
        for (const auto& file : files) {
            failures += file->GetFrameImage(0) ? 0 : 1;
            DropImage(*file, 0);
        }
    }
    ReportFrames(state, double(state.iterations() * files.size()));
    state.counters["failed_frames"] = failures;
    state.SetLabel(kFormNames[form]);
}

// --- The multi-frame file

double DecodeAllSeconds(CDicomFile& file)
{
    const auto start = Clock::now();
    file.DecodeAllFrames();
    const double seconds = SecondsSince(start);
    for (uint32_t f = 0; f < file.GetFrameTableSize(); ++f)
        DropImage(file, f);
    return seconds;
}

void BM_MultiFrameDecode(benchmark::State& state)
{
    const FileSet& set = MultiFrameFiles();
    if (!Usable(state, set))
        return;
    const size_t which = size_t(state.range(0));
    const int threads = int(state.range(1));
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
    CDicomFile file;
    if (!file.Load(QString::fromStdString(set.files[which]), false)) {
        state.SkipWithError("cannot load the multi-frame file");
        return;
    }
    for (auto _ : state)
        DecodeAllSeconds(file);
    ReportFrames(state, double(state.iterations() * kMultiFrames));
    state.SetLabel(which == 0 ? "native" : "jpeg_lossless");
}

// The speed-up of 8 threads over one, measured in the same run (best of three each).
void BM_MultiFrameScaling(benchmark::State& state)
{
    const FileSet& set = MultiFrameFiles();
    if (!Usable(state, set))
        return;
    const size_t which = size_t(state.range(0));
    CDicomFile file;
    if (!file.Load(QString::fromStdString(set.files[which]), false)) {
        state.SkipWithError("cannot load the multi-frame file");
        return;
    }
    double one = 1e30;
    double eight = 1e30;
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            {
                const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
                one = std::min(one, DecodeAllSeconds(file));
            }
            {
                const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
                eight = std::min(eight, DecodeAllSeconds(file));
            }
        }
    }
    state.counters["speedup_8_vs_1"] = one / eight;
    state.counters["target_met"] = one / eight >= 5 ? 1 : 0;
    state.SetLabel(which == 0 ? "native" : "jpeg_lossless");
}

// --- Memory

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
int64_t ProcessFigure(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtoll(line.c_str() + key.size(), nullptr, 10) * 1024;
    return -1;
}

// Lets the peak resident size start again from the current one.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return bool(clear);
}

void BM_MultiFrameMemory(benchmark::State& state)
{
    const FileSet& set = MultiFrameFiles();
    if (!Usable(state, set))
        return;
    const std::string& path = set.files[size_t(state.range(0))];
    const double fileBytes = double(fs::file_size(path));
    int64_t worstPeak = 0;
    double decodedBytes = 0;
    bool decodedAll = true;
    for (auto _ : state) {
        malloc_trim(0);
        const int64_t before = ProcessFigure("VmRSS");
        if (!ResetPeak()) {
            state.SkipWithError("cannot reset the peak resident size");
            return;
        }
        {
            CDicomFile file;
            decodedAll = file.Load(QString::fromStdString(path), true) && !file.FindTag(0x7FE0, 0x0010);
            decodedBytes = 0;
            for (uint32_t f = 0; f < file.GetFrameTableSize(); ++f)
                if (const MCImage* image = file.PeekFrameImage(f))
                    decodedBytes += double(image->m_pBuffer->pixelBytes);
            worstPeak = std::max(worstPeak, ProcessFigure("VmHWM") - before);
        }
    }
    const double limit = 1.5 * (fileBytes + decodedBytes);
    state.counters["peak_MiB"] = double(worstPeak) / kMiB;
    state.counters["limit_MiB"] = limit / kMiB;
    state.counters["peak_vs_file_plus_decoded"] = double(worstPeak) / (fileBytes + decodedBytes);
    state.counters["target_met"] = decodedAll && double(worstPeak) < limit ? 1 : 0;
    state.SetLabel(state.range(0) == 0 ? "native" : "jpeg_lossless");
}

void BM_OnDemandOneFrame(benchmark::State& state)
{
    const FileSet& set = MultiFrameFiles();
    if (!Usable(state, set))
        return;
    uint32_t imagesKept = 0;
    for (auto _ : state) {
        CDicomFile file;
        if (!file.LoadOnDemand(QString::fromStdString(set.files[size_t(state.range(0))]), false)) {
            state.SkipWithError("cannot load the multi-frame file");
            return;
        }
        benchmark::DoNotOptimize(file.GetFrameImage(kMultiFrames / 2));
        imagesKept = 0;
        for (uint32_t f = 0; f < file.GetFrameTableSize(); ++f)
            imagesKept += file.PeekFrameImage(f) ? 1 : 0;
    }
    state.counters["images_kept"] = imagesKept;
    state.counters["target_met"] = imagesKept == 1 ? 1 : 0;
    state.SetLabel(state.range(0) == 0 ? "native" : "jpeg_lossless");
}

// --- The toolkits' decoders on one core, next to ours on one thread

// Seconds for one pass of a command over every file of the set, pinned to one core; the
// outputs go to a scratch file.
double CommandPassSeconds(const std::string& command, const FileSet& set, bool withOutput)
{
    const std::string scratch = DecodeFolder() + "/scratch.dcm";
    const auto start = Clock::now();
    for (const std::string& path : set.files) {
        std::string line = "taskset -c 0 ";
        line.append(command);
        if (withOutput)
            line.append(" ").append(Quote(path)).append(" ").append(Quote(scratch));
        line.append(" >/dev/null 2>&1");
        if (!Run(line))
            return -1;
    }
    return SecondsSince(start);
}

double OurPassSeconds(const FileSet& set)
{
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    const auto files = LoadAll(set);
    const auto start = Clock::now();
    for (const auto& file : files) {
        benchmark::DoNotOptimize(file->GetFrameImage(0));
        DropImage(*file, 0);
    }
    return SecondsSince(start);
}

void BM_ToolkitDecoders(benchmark::State& state)
{
    const Form form = Form(state.range(0));
    const int tool = int(state.range(1));  // 0 dcmdjpeg, 1 gdcmconv --raw
    const FileSet& set = Series(form);
    if (!Usable(state, set))
        return;
    const char* const commands[] = {"dcmdjpeg", "gdcmconv --raw"};
    const char* const starts[] = {"dcmdjpeg --version", "gdcmconv --version"};
    double toolkit = 0;
    double startup = 0;
    double ours = 0;
    for (auto _ : state) {
        toolkit = CommandPassSeconds(commands[tool], set, true);
        startup = CommandPassSeconds(starts[tool], set, false);
        ours = OurPassSeconds(set);
    }
    if (toolkit < 0) {
        state.SkipWithError("the toolkit's decoder failed or is missing");
        return;
    }
    const double frames = double(set.files.size());
    state.counters["toolkit_ms_per_frame"] = toolkit / frames * 1000;
    state.counters["toolkit_without_start_ms_per_frame"] = std::max(toolkit - startup, 0.0) / frames * 1000;
    state.counters["ours_ms_per_frame"] = ours / frames * 1000;
    state.counters["ours_vs_toolkit_without_start"] = ours / std::max(toolkit - startup, 1e-9);
    state.SetLabel(std::string(kFormNames[form]) + " vs " + commands[tool]);
}

} // namespace

BENCHMARK(BM_MemcpyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeExtraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSeries)->DenseRange(kNative, kJpeg2000)->ArgName("form")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MultiFrameDecode)->ArgsProduct({{0, 1}, {1, 8}})->ArgNames({"jpeg", "threads"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFrameScaling)->Arg(0)->Arg(1)->ArgName("jpeg")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFrameMemory)->Arg(0)->Arg(1)->ArgName("jpeg")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnDemandOneFrame)->Arg(0)->Arg(1)->ArgName("jpeg")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolkitDecoders)->Args({kJpegLossless, 0})->Args({kJpegLossless, 1})->Args({kJpeg2000, 1})->ArgNames({"form", "tool"})->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
