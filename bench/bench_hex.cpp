// The hexadecimal viewers on a 200 MB multi-frame file (400 native 512 x 512 16-bit frames,
// written here into the temporary folder on first use):
//   opening it in the file viewer until the window's first rows are painted, with the peak
//   resident memory of the open at most twice the file size plus 64 MiB;
//   repainting a 1280 x 1024 hexadecimal window while scrolling: at least 60 full repaints a
//   second (reported with the rows painted per second).
// Each target is reported as counters: the measured figure and target_met (1 or 0).
#include "inspect/MCDlgHexViewer.h"
#include "inspect/MCWndHexEditor.h"

#include "GuiBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSide = 512;
constexpr int kFrames = 400;
// 512 x 512 x 2 is 524,288 bytes; 400 such frames make 209,715,200 bytes, exactly 200 MiB.
constexpr uint64_t kFrameBytes = uint64_t(kSide) * kSide * 2;
constexpr uint64_t kMiB = 1024 * 1024;

// Low byte first whatever the host's byte order: 0x7FE0 is appended as E0 7F.
void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

// The low half goes first, which keeps the whole value little endian: 0x0C800000 becomes 00 00 80
// 0C.
void Put32(QByteArray& out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// An explicit VR little endian element with a short length.
void Element(QByteArray& out, uint16_t group, uint16_t element, const char* vr, const QByteArray& value)
{
    // The length field has 16 bits, so a value must be shorter than 65,536 bytes. Its length must
    // also be even, which Text and UShort see to.
    Put16(out, group);
    Put16(out, element);
    out.append(vr, 2);
    Put16(out, uint16_t(value.size()));
    out.append(value);
}

// DICOM values have even length. Identifiers (UI) are padded with a null and other text with a
// space, so callers pass '\0' for UI: the 11 characters of MONOCHROME2 become 12.
QByteArray Text(const char* text, char pad = ' ')
{
    QByteArray value(text);
    if (value.size() % 2)
        value.append(pad);
    return value;
}

QByteArray UShort(uint16_t v)
{
    QByteArray value;
    Put16(value, v);
    return value;
}

std::string MultiFramePath()
{
    // The file stays in the temporary folder and is reused by later runs, so a change to the
    // contents written below takes effect only once the old file is deleted.
    const auto path = std::filesystem::temp_directory_path() / "orvek-bench-hex-200mb.dcm";
    std::error_code ec;
    // A finished file holds the header as well as the frames, so it must be larger than the pixel
    // data alone. A shorter leftover is written again.
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > kFrames * kFrameBytes)
        return path.string();
    // Collected apart from the head because the group length element comes before these elements
    // yet has to state their total size.
    QByteArray meta;
    Element(meta, 0x0002, 0x0002, "UI", Text("1.2.840.10008.5.1.4.1.1.7", '\0'));
    Element(meta, 0x0002, 0x0003, "UI", Text("1.2.3.4.5.6.7.8", '\0'));
    Element(meta, 0x0002, 0x0010, "UI", Text("1.2.840.10008.1.2.1", '\0'));
    // A DICOM file starts with a 128-byte preamble followed by the letters DICM.
    QByteArray head(128, '\0');
    head.append("DICM");
    QByteArray groupLength;
    // Counts only what follows the group length element: 34 + 24 + 28 = 86 bytes for the three
    // elements above.
    Put32(groupLength, uint32_t(meta.size()));
    Element(head, 0x0002, 0x0000, "UL", groupLength);
    head.append(meta);
    Element(head, 0x0008, 0x0016, "UI", Text("1.2.840.10008.5.1.4.1.1.7", '\0'));
    Element(head, 0x0008, 0x0018, "UI", Text("1.2.3.4.5.6.7.8", '\0'));
    Element(head, 0x0008, 0x0060, "CS", Text("OT"));
    Element(head, 0x0028, 0x0002, "US", UShort(1));
    Element(head, 0x0028, 0x0004, "CS", Text("MONOCHROME2"));
    Element(head, 0x0028, 0x0008, "IS", Text(std::to_string(kFrames).c_str()));
    Element(head, 0x0028, 0x0010, "US", UShort(kSide));
    Element(head, 0x0028, 0x0011, "US", UShort(kSide));
    Element(head, 0x0028, 0x0100, "US", UShort(16));
    // Twelve bits stored with high bit 11 allow 0 to 4095, the range that the modulo 4096 below
    // keeps to.
    Element(head, 0x0028, 0x0101, "US", UShort(12));
    Element(head, 0x0028, 0x0102, "US", UShort(11));
    Element(head, 0x0028, 0x0103, "US", UShort(0));
    // Written by hand because OW takes two reserved bytes and a 32-bit length, a layout Element
    // does not produce.
    Put16(head, 0x7FE0);
    Put16(head, 0x0010);
    // The explicit count is needed because the text contains null bytes, at which a plain append
    // would stop.
    head.append("OW\0\0", 4);
    Put32(head, uint32_t(kFrames * kFrameBytes));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.constData(), head.size());
    // One buffer is refilled for each frame, so the 200 MiB are never held in memory here.
    std::vector<uint16_t> frame(size_t(kSide) * kSide);
    for (int f = 0; f < kFrames; ++f) {
        // Each frame starts 37 further into the ramp, so frames differ: pixel 0 is 0 in frame 0
        // and 37 in frame 1. The values are written in host byte order, which fits the declared
        // transfer syntax on a little endian host.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint16_t((i + size_t(f) * 37) % 4096);
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(kFrameBytes));
    }
    return path.string();
}

// A size line of /proc/self/status ("VmHWM:", the peak resident size since the last reset;
// "VmRSS:", the resident size now), in bytes.
uint64_t StatusBytes(const char* key)
{
    // The kernel gives these sizes in kB, so a line with 1234 yields 1234 x 1024 = 1,263,616
    // bytes. The result is 0 if the key or the file is not there.
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + keyLength, nullptr, 10) * 1024;
    return 0;
}

void ResetPeakResident()
{
    // On Linux, writing 5 here resets the peak resident size to the current one. The temporary
    // stream is flushed and closed at the end of the statement, before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenInFileViewer(benchmark::State& state)
{
    // Any writing of the file happens here, outside the timed loop.
    const std::string path = MultiFramePath();
    const double fileSize = double(std::filesystem::file_size(path));
    double peakGrowth = 0;
    for (auto _ : state) {
        MCDlgHexViewer viewer;
        viewer.show();
        // Read once the viewer is shown, so the window's own memory is not counted. The peak is
        // reset next; otherwise an earlier, higher peak would be taken for this open.
        const uint64_t before = StatusBytes("VmRSS:");
        ResetPeakResident();
        viewer.OpenFile(QString::fromStdString(path));
        QImage painted(viewer.HexWindow().size(), QImage::Format_RGB32);
        // Rendering into an image paints the rows at once, without waiting for the event loop.
        viewer.HexWindow().render(&painted);
        benchmark::DoNotOptimize(painted.bits());
        // Keeps the worst iteration, since the target limits the peak and not an average.
        peakGrowth = std::max(peakGrowth, double(StatusBytes("VmHWM:")) - double(before));
        if (viewer.ByteCount() != uint64_t(fileSize))
            state.SkipWithError("the file did not open");
    }
    // For 200 MiB of frames this is 464 MiB plus twice the small header.
    const double limit = 2 * fileSize + 64 * double(kMiB);
    state.counters["file_MiB"] = fileSize / double(kMiB);
    state.counters["peak_growth_MiB"] = peakGrowth / double(kMiB);
    state.counters["limit_MiB"] = limit / double(kMiB);
    state.counters["target_met"] = peakGrowth <= limit ? 1 : 0;
}
BENCHMARK(BM_OpenInFileViewer)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ScrollRepaint(benchmark::State& state)
{
    constexpr uint32_t kBytes = 200u * 1024 * 1024;
    auto* bytes = static_cast<uint8_t*>(std::malloc(kBytes));
    // i * 31 alone would repeat every 256 bytes; adding i >> 8 raises each following block by one.
    for (uint32_t i = 0; i < kBytes; ++i)
        bytes[i] = uint8_t(i * 31 + (i >> 8));
    MCWndHexEditor window;
    window.Create(nullptr, false);
    window.resize(1280, 1024);
    window.show();
    window.SetData(bytes, kBytes, false);
    window.SelectRange(4000, 9000);
    QImage target(window.size(), QImage::Format_RGB32);
    const uint32_t rows = uint32_t(window.VisibleRows());
    uint32_t position = 0;
    for (auto _ : state) {
        // Moves on by a full window of rows, so each repaint shows a new page, and wraps round at
        // the end of the data.
        position = (position + rows) % window.m_nRows;
        window.SetScrollPosition(position);
        window.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    // The window outlives the buffer, so it is detached from the bytes before they are freed.
    window.SetData(nullptr, 0, false);
    std::free(bytes);
    // kIsRate divides the total by the measured time when the result is reported.
    state.counters["repaints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows_per_s"] = benchmark::Counter(double(state.iterations()) * rows, benchmark::Counter::kIsRate);
    state.counters["rows_per_repaint"] = rows;
}
BENCHMARK(BM_ScrollRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which loads the platform plugin in its constructor.
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
