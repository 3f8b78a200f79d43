// The file comparison on two files of 5,000 top-level elements each (texts, number values and
// every 25th a sequence of two items holding a nested sequence), one in ten values changed on
// the right and a few elements on one side only, written into the temporary folder on first use:
//   comparing them in the comparison dialog until its list is filled and painted (target 100 ms,
//   after a first comparison that warms the process's caches, reported as first_ms);
//   writing their comparison report (target 200 ms).
// Each target is reported as counters: the measured figure and target_met (1 or 0).
#include "inspect/MCDlgCompareFiles.h"
#include "inspect/MCListTags.h"
#include "inspect/TagComparisonModel.h"
#include "pixel/DicomFile.h"
#include "render/ComparisonReport.h"
#include "ui/MCDropFilesCombo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

constexpr int kElements = 5000;

void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray& out, uint32_t v)
{
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// An explicit VR little endian element with a short length; the value padded to even length.
void Element(QByteArray& out, uint16_t group, uint16_t element, const char* vr, QByteArray value)
{
    if (value.size() % 2)
        value.append(' ');
    Put16(out, group);
    Put16(out, element);
    out.append(vr, 2);
    Put16(out, uint16_t(value.size()));
    out.append(value);
}

void Start(QByteArray& out, uint16_t group, uint16_t element)
{
    Put16(out, group);
    Put16(out, element);
    out.append("SQ", 2);
    Put16(out, 0);
    Put32(out, 0xFFFFFFFF);
}

void Marker(QByteArray& out, uint16_t element, uint32_t length)
{
    Put16(out, 0xFFFE);
    Put16(out, element);
    Put32(out, length);
}

// A sequence of two items of undefined length, the second holding a nested sequence.
void Sequence(QByteArray& out, uint16_t group, uint16_t element, int seed)
{
    Start(out, group, element);
    for (int item = 0; item < 2; ++item) {
        Marker(out, 0xE000, 0xFFFFFFFF);
        Element(out, 0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.7");
        Element(out, 0x0008, 0x1155, "UI", QByteArray("1.2.3.") + QByteArray::number(seed + item));
        if (item == 1) {
            Start(out, 0x0040, 0xA170);
            Marker(out, 0xE000, 0xFFFFFFFF);
            Element(out, 0x0008, 0x0100, "SH", "121311");
            Element(out, 0x0008, 0x0104, "LO", QByteArray("Code ") + QByteArray::number(seed));
            Marker(out, 0xE00D, 0);
            Marker(out, 0xE0DD, 0);
        }
        Marker(out, 0xE00D, 0);
    }
    Marker(out, 0xE0DD, 0);
}

QByteArray MakeFile(bool right)
{
    QByteArray meta;
    Element(meta, 0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.1", 20));
    QByteArray out(128, '\0');
    out.append("DICM");
    QByteArray length;
    Put32(length, uint32_t(meta.size()));
    Element(out, 0x0002, 0x0000, "UL", length);
    out.append(meta);
    Element(out, 0x0008, 0x0016, "UI", QByteArray("1.2.840.10008.5.1.4.1.1.7", 26));
    for (int i = 0; i < kElements; ++i) {
        const uint16_t group = uint16_t(0x0011 + 2 * (i / 2000));
        const uint16_t element = uint16_t(0x1000 + i % 2000);
        // A few elements on one side only.
        if (i % 500 == 7 && right)
            continue;
        if (i % 500 == 9 && !right)
            continue;
        const int seed = (right && i % 10 == 3) ? i + 100000 : i;
        if (i % 25 == 0) {
            Sequence(out, group, element, seed);
        } else if (i % 5 == 1) {
            QByteArray values;
            for (int v = 0; v < 4; ++v)
                Put16(values, uint16_t(seed + v));
            Element(out, group, element, "US", values);
        } else {
            Element(out, group, element, "LO", QByteArray("Value of element ") + QByteArray::number(seed));
        }
    }
    return out;
}

struct Files {
    QTemporaryDir folder;
    QString left;
    QString right;
    Files()
    {
        left = folder.filePath(QStringLiteral("left.dcm"));
        right = folder.filePath(QStringLiteral("right.dcm"));
        for (const auto& [path, isRight] : {std::pair{left, false}, std::pair{right, true}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(MakeFile(isRight)) < 0)
                std::abort();
        }
    }
};

Files& TestFiles()
{
    static Files files;
    return files;
}

void Choose(MCDropFilesCombo& combo, const QString& path)
{
    int index = combo.FindPath(path);
    if (index < 0)
        index = combo.AddPath(path);
    combo.setCurrentIndex(index);
}

void BM_CompareUntilListFilled(benchmark::State& state)
{
    Files& files = TestFiles();
    MCDlgCompareFiles dialog(nullptr);
    dialog.resize(1100, 700);
    dialog.show();
    Choose(*dialog.LeftCombo(), files.left);
    Choose(*dialog.RightCombo(), files.right);
    // The first comparison of a process also warms the font and dictionary caches: measured apart.
    QElapsedTimer first;
    first.start();
    dialog.OnCompare();
    state.counters["first_compare_ms"] = double(first.nsecsElapsed()) / 1e6;
    dialog.List()->viewport()->repaint();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        dialog.OnCompare();
        dialog.List()->viewport()->repaint();
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = dialog.Model().rowCount();
    state.counters["worst_ms"] = worstMs;
    state.counters["target_ms"] = 100;
    state.counters["target_met"] = worstMs <= 100 ? 1 : 0;
}
BENCHMARK(BM_CompareUntilListFilled)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteReport(benchmark::State& state)
{
    Files& files = TestFiles();
    CDicomFile left;
    CDicomFile right;
    if (!left.Load(files.left, false) || !right.Load(files.right, false)) {
        state.SkipWithError("the files do not load");
        return;
    }
    const QString target = files.folder.filePath(QStringLiteral("comparison.html"));
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!ExportComparisonHtml(target, files.left, &left, files.right, &right))
            state.SkipWithError("the report was not written");
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["report_KiB"] = double(QFile(target).size()) / 1024;
    state.counters["worst_ms"] = worstMs;
    state.counters["target_ms"] = 200;
    state.counters["target_met"] = worstMs <= 200 ? 1 : 0;
}
BENCHMARK(BM_WriteReport)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The dialog's recent lists go to a settings folder of this run, not the user's.
    QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", qPrintable(settings.path()), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
