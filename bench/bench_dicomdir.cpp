// The DICOMDIR work on a folder of 2,000 small images in nested folders (4 patients, 20
// studies, 200 series; made by make_dicomdir_folder.py into $ORVEK_BENCH_DICOMDIR or the
// temporary folder, on first use):
//   collecting the folder and building its tree, files per second, against the header-only
//   loads of the same files in the same run: target collect <= 1.5 x loads (counters ratio and
//   target_met);
//   writing the folder's DICOMDIR (2,000 IMAGE records) and reading it back, records per second;
//   memory (make_dicomdir_records.py: one 39 KB image and a DICOMDIR of many IMAGE records that
//   all name it): reading 200,000 records, the peak heap and the tree's heap per record, against
//   about 1 KB per record beyond its strings (target: the tree <= 1 KB a record, strings
//   included; the peak of the read, which holds the loaded file's elements, <= 3 KB a record);
//   loading the series of 20,000 such records, the heap per loaded file (one file loads, the
//   rest count as missing; target: the load adds <= 1 MiB).
#include "DicomDirFolder.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "series/DicomSeries.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

// Last: it replaces the malloc family that the headers above declare.
#include "HeapAccounting.h"

namespace {

constexpr int kFiles = 2000;
constexpr double kTargetRatio = 1.5;

using benchfolder::Folder;
using benchfolder::HeaderLoadPass;

const Folder& TheFolder()
{
    static const Folder folder = benchfolder::MakeFolder("ORVEK_BENCH_DICOMDIR", "orvek-bench-dicomdir", kFiles, false);
    return folder;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration collects the folder (timed) and, with the timer paused, loads every file's
// header once; the ratio is of their medians, so both meet the same machine.
void BM_CollectFolder(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    HeaderLoadPass(folder); // into the page cache
    const QString path = QString::fromStdString(folder.path);
    std::vector<double> collects, loads;
    size_t images = 0;
    for (auto _ : state) {
        CDicomDir tree;
        collects.push_back(Seconds([&] { tree.CreateFromFolder(path, true, QString(), false); }));
        state.PauseTiming();
        images = 0;
        for (const auto& patient : tree.m_Patients)
            for (const auto& study : patient->m_Studies)
                for (const auto& series : study->m_Series)
                    images += series->m_Images.size();
        loads.push_back(Seconds([&] { HeaderLoadPass(folder); }));
        state.ResumeTiming();
    }
    if (images != folder.files.size())
        state.SkipWithError("the tree does not hold every file");
    const double ratio = Median(collects) / Median(loads);
    state.counters["files_per_s"] = benchmark::Counter(double(state.iterations() * folder.files.size()), benchmark::Counter::kIsRate);
    state.counters["header_loads_files_per_s"] = double(folder.files.size()) / Median(loads);
    state.counters["ratio"] = ratio;
    state.counters["target_met"] = ratio <= kTargetRatio ? 1 : 0;
}

void BM_WriteDicomDir(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    CDicomDir tree;
    tree.CreateFromFolder(QString::fromStdString(folder.path), true, QString(), false);
    for (auto _ : state)
        if (!tree.WriteDicomDir())
            state.SkipWithError("the DICOMDIR was not written");
    state.counters["image_records_per_s"] = benchmark::Counter(double(state.iterations() * folder.files.size()), benchmark::Counter::kIsRate);
}

void BM_ReadDicomDir(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    const QString path = QString::fromStdString(folder.path);
    {
        CDicomDir tree;
        tree.CreateFromFolder(path, true, QString(), false);
        if (!tree.WriteDicomDir()) {
            state.SkipWithError("the DICOMDIR was not written");
            return;
        }
    }
    size_t images = 0;
    for (auto _ : state) {
        CDicomDir tree;
        tree.ReadDicomDir(path, QStringLiteral("DICOMDIR"));
        images = tree.m_DirectoryRecords.size();
    }
    if (images != folder.files.size() + 4 + 20 + 200)
        state.SkipWithError("the DICOMDIR read back does not hold every record");
    state.counters["image_records_per_s"] = benchmark::Counter(double(state.iterations() * folder.files.size()), benchmark::Counter::kIsRate);
}

// A folder of the records script, made on first use.
std::string RecordsFolder(int records, std::string* error)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvek-bench-records-" + std::to_string(records));
    if (std::filesystem::exists(folder / "DICOMDIR"))
        return folder.string();
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "make_dicomdir_records.py").string();
    const std::string command = "python3 '" + script + "' '" + folder.string() + "' " + std::to_string(records);
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(folder / "DICOMDIR")) {
        *error = "could not make the folder: " + command;
        return {};
    }
    return folder.string();
}

// The folder, or empty with the benchmark skipped for the reason.
std::string RecordsFolderOrSkip(benchmark::State& state, int records)
{
    std::string error;
    const std::string folder = RecordsFolder(records, &error);
    if (folder.empty())
        state.SkipWithError(error.c_str());
    return folder;
}

// The heap a DICOMDIR of many records takes while it is read and once the tree stands.
void BM_DicomDirRecordMemory(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::string folder = RecordsFolderOrSkip(state, records);
    if (folder.empty())
        return;
    int64_t peak = 0, held = 0;
    size_t images = 0;
    for (auto _ : state) {
        HeapAccounting accounting;
        const int64_t before = g_InUse.load();
        g_Peak.store(before);
        auto tree = std::make_unique<CDicomDir>();
        tree->ReadDicomDir(QString::fromStdString(folder), QStringLiteral("DICOMDIR"));
        peak = g_Peak.load() - before;
        held = g_InUse.load() - before;
        images = tree->GetSeries(0, 0, 0) ? tree->GetSeries(0, 0, 0)->m_Images.size() : 0;
    }
    if (images != size_t(records))
        state.SkipWithError("the tree does not hold every record");
    const double perRecordTree = double(held) / records, perRecordPeak = double(peak) / records;
    state.counters["tree_bytes_per_record"] = perRecordTree;
    state.counters["peak_bytes_per_record"] = perRecordPeak;
    state.counters["target_met"] = perRecordTree <= 1024 && perRecordPeak <= 3072 ? 1 : 0;
}

// A series of many records that name one file: one file loads, whatever the record count.
void BM_ManyRecordsOneFileLoad(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::string folder = RecordsFolderOrSkip(state, records);
    if (folder.empty())
        return;
    CDicomDir tree;
    tree.ReadDicomDir(QString::fromStdString(folder), QStringLiteral("DICOMDIR"));
    int64_t peak = 0, held = 0;
    int files = 0;
    for (auto _ : state) {
        HeapAccounting accounting;
        const int64_t before = g_InUse.load();
        g_Peak.store(before);
        auto series = std::make_unique<CDicomSeries>();
        series->m_DicomDir.Share(tree);
        if (!series->LoadFromDicomDir(0, 0, 0))
            state.SkipWithError("the series did not load");
        files = series->GetFileCount();
        peak = g_Peak.load() - before;
        held = g_InUse.load() - before;
    }
    state.counters["files_loaded"] = files;
    state.counters["load_peak_MiB"] = double(peak) / kMiB;
    state.counters["held_per_loaded_file_KiB"] = files ? double(held) / files / 1024 : 0;
    state.counters["target_met"] = files == 1 && held <= int64_t(kMiB) ? 1 : 0;
}

} // namespace

BENCHMARK(BM_DicomDirRecordMemory)->Arg(200000)->ArgName("records")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ManyRecordsOneFileLoad)->Arg(20000)->ArgName("records")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CollectFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteDicomDir)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDicomDir)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
