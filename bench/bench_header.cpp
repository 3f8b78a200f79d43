// The header dialog on a data set of 5,000 top-level elements (text, number and byte values,
// private groups, and sequences whose items hold further sequences), built in memory:
//   opening the dialog until its element list is painted: at most 200 ms;
//   switching the tab page (All to Image and back, list refilled and painted): at most 50 ms.
// Each target is reported as counters: the measured figure and target_met (1 or 0).
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "tags/CDlgDicomHeader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kElements = 5000;

CDicomTag* TextElement(uint16_t group, uint16_t element, const char* vr, const QByteArray& text)
{
    auto* tag = new CDicomTag(group, element);
    tag->SetVR(QString::fromLatin1(vr));
    auto* bytes = static_cast<uint8_t*>(std::malloc(size_t(text.size())));
    std::memcpy(bytes, text.constData(), size_t(text.size()));
    tag->AttachValue(uint16_t(text.size()), 0, bytes);
    return tag;
}

CDicomTag* SequenceOf(uint16_t group, uint16_t element, int items, int depth)
{
    auto* sequence = new CDicomTag(group, element);
    sequence->SetVR(QStringLiteral("SQ"));
    sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (int i = 0; i < items; ++i) {
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        item->m_Data.m_nLongLength = 0xFFFFFFFF;
        item->AppendChild(TextElement(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2"));
        item->AppendChild(TextElement(0x0008, 0x1155, "UI", QByteArray("1.2.3.4.5.") + QByteArray::number(i)));
        if (depth > 0)
            item->AppendChild(SequenceOf(0x0040, 0xA730, 2, depth - 1));
        sequence->AppendChild(item);
    }
    return sequence;
}

// 5,000 top-level elements (distinct tags) in ascending tag order, one in ten a sequence of
// three items nested three deep.
std::unique_ptr<CDicomFile> LargeDataSet()
{
    auto file = std::make_unique<CDicomFile>();
    const char* const kinds[] = {"LO", "US", "DS", "OB", "CS", "PN", "FD", "SQ", "LO", "UL"};
    for (int i = 0; i < kElements; ++i) {
        const uint16_t group = uint16_t(0x0008 + 2 * (i / 400) + ((i % 7) == 0 ? 1 : 0)); // some private
        const uint16_t element = uint16_t(0x0010 + i % 400);
        const char* vr = kinds[i % 10];
        CDicomTag* tag = nullptr;
        if (std::strcmp(vr, "SQ") == 0)
            tag = SequenceOf(group, element, 3, 3);
        else if (std::strcmp(vr, "US") == 0)
            tag = TextElement(group, element, vr, QByteArray("\x01\x00\x02\x00\x03\x00", 6));
        else if (std::strcmp(vr, "FD") == 0)
            tag = TextElement(group, element, vr, QByteArray(16, '\x01'));
        else if (std::strcmp(vr, "UL") == 0)
            tag = TextElement(group, element, vr, QByteArray(4, '\x7F'));
        else
            tag = TextElement(group, element, vr, QByteArray("VALUE ") + QByteArray::number(i).rightJustified(6, '0'));
        file->m_Tags.push_back(tag);
    }
    std::sort(file->m_Tags.begin(), file->m_Tags.end(), [](const CDicomTag* a, const CDicomTag* b) {
        return (uint32_t(a->m_nGroup) << 16 | a->m_nElement) < (uint32_t(b->m_nGroup) << 16 | b->m_nElement);
    });
    return file;
}

void Paint(CDlgDicomHeader& dialog, QImage& target)
{
    dialog.TagList()->render(&target);
}

void Report(benchmark::State& state, double worstMs, double limitMs)
{
    state.counters["worst_ms"] = worstMs;
    state.counters["limit_ms"] = limitMs;
    state.counters["target_met"] = worstMs <= limitMs ? 1 : 0;
}

void BM_OpenUntilPainted(benchmark::State& state)
{
    const std::unique_ptr<CDicomFile> file = LargeDataSet();
    state.counters["elements"] = double(file->m_Tags.size());
    QImage target(1024, 700, QImage::Format_RGB32);
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CDlgDicomHeader dialog(file.get());
        dialog.InitDialog();
        dialog.show();
        Paint(dialog, target);
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(target.constBits());
    }
    Report(state, worst, 200);
}
BENCHMARK(BM_OpenUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SwitchTab(benchmark::State& state)
{
    const std::unique_ptr<CDicomFile> file = LargeDataSet();
    CDlgDicomHeader dialog(file.get());
    dialog.InitDialog();
    dialog.show();
    QImage target(1024, 700, QImage::Format_RGB32);
    double worst = 0;
    int tab = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        tab = tab == 0 ? 4 : 0; // Image, then back to All: the whole list again
        dialog.SelectTab(tab);
        Paint(dialog, target);
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(target.constBits());
    }
    Report(state, worst, 50);
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
