// The viewer on the 300-file synthetic CT series (512 x 512, made on first use, with a DICOMDIR
// written by the program's own writer in a folder of its own), offscreen:
//   start-up with -a until the first tile is painted, as a process of its own, against the
//   header-only loads of the same files plus the start of an empty Qt widget program measured
//   in the same run: at most twice that (also reported: the full load of the series alone,
//   where most of the start-up goes); against the start-up on one file of the series (in its
//   own folder, no DICOMDIR): at most 40 ms more; its page faults until that paint: at most
//   15,000 (medians of the iterations; also reported: both start-ups' page faults and the
//   processor time of their whole runs);
//   paging through all 300 frames with the arrow key, each frame painted: at least 60 frames a
//   second;
//   closing 200 series of 60 small slices opened with -a from one DICOMDIR (made on first use by
//   make_dicomdir_folder.py and the program's writer), by Close All and by closing the program:
//   each under 0.3 s.
// Each target is reported as counters: the measured figures and target_met (1 or 0).
#include "CtSeries.h"
#include "GuiBenchmarks.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "series/DicomSeries.h"
#include "views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

std::string g_strSelf;  // this program, for the measured child processes

using Clock = std::chrono::steady_clock;

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The series as a DICOMDIR folder: CT/IM0001... (file IDs hold no dots) and DICOMDIR.
std::string ViewerFolder(std::string* error)
{
    const std::vector<std::string> files = ctseries::EnsureFiles(error);
    if (files.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvek-bench-viewer-series";
    if (std::filesystem::exists(folder / "DICOMDIR"))
        return folder.string();
    std::filesystem::create_directories(folder / "CT");
    for (const std::string& file : files) {
        const std::filesystem::path target = folder / "CT" / std::filesystem::path(file).stem();
        std::error_code ec;
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    }
    CDicomDir dicomDir;
    dicomDir.CreateFromFolder(QString::fromStdString(folder.string()) + QLatin1Char('/'), true, QString(), false);
    if (!dicomDir.WriteDicomDir()) {
        *error = "could not write the DICOMDIR of " + folder.string();
        return {};
    }
    return folder.string();
}

// The folder, or empty with the benchmark skipped for the reason.
std::string ViewerFolderOrSkip(benchmark::State& state)
{
    std::string error;
    const std::string folder = ViewerFolder(&error);
    if (folder.empty())
        state.SkipWithError(error.c_str());
    return folder;
}

// The viewer started in the folder with -a, settings and data in a scratch folder; null when
// start-up failed.
std::unique_ptr<COrvekDicomApp> StartViewer(const QString& folder, const QTemporaryDir& scratch)
{
    setenv("XDG_DATA_HOME", qPrintable(scratch.filePath(QStringLiteral("data"))), 1);
    QDir::setCurrent(folder);
    auto viewer = std::make_unique<COrvekDicomApp>();
    COrvekDicomApp::StartOptions options;
    options.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
    if (!viewer->InitInstance({QStringLiteral("-a")}, options))
        return nullptr;
    return viewer;
}

// A child tells the time of its first paint on the steady clock, which processes share, so the
// time from the spawn to the paint leaves out the exit, and the page faults it took until then.
void PrintPaintedTime()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(Clock::now().time_since_epoch().count()),
                usage.ru_minflt + usage.ru_majflt);
    std::fflush(stdout);
}

// Child process: the viewer's start-up until its first tile is painted.
int RunViewerChild(const char* folder)
{
    QTemporaryDir scratch;
    std::unique_ptr<COrvekDicomApp> viewer = StartViewer(QString::fromLocal8Bit(folder), scratch);
    if (!viewer || viewer->Document()->GetSeriesCount() != 1)
        return 1;
    viewer->MainFrame()->ActiveView()->repaint();
    PrintPaintedTime();
    return 0;
}

// Child process: the viewer's start-up on one file (in the file's folder) until its first tile
// is painted.
int RunOneFileChild(const char* path)
{
    QTemporaryDir scratch;
    setenv("XDG_DATA_HOME", qPrintable(scratch.filePath(QStringLiteral("data"))), 1);
    const QFileInfo file(QString::fromLocal8Bit(path));
    QDir::setCurrent(file.absolutePath());
    COrvekDicomApp viewer;
    COrvekDicomApp::StartOptions options;
    options.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
    if (!viewer.InitInstance({file.fileName()}, options) || viewer.Document()->GetSeriesCount() != 1)
        return 1;
    viewer.MainFrame()->ActiveView()->repaint();
    PrintPaintedTime();
    return 0;
}

// Child process: an empty Qt widget program, shown once.
int RunEmptyChild()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    window.repaint();
    PrintPaintedTime();
    return 0;
}

// The processor time of the children ended so far (user and system), in seconds.
double ChildrenCpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Seconds from the spawn of the child to its first paint, its page faults until then and the
// processor time of its whole run (every thread, the exit too).
double TimeChild(const std::string& arguments, bool* ok, long* faults = nullptr, double* cpuSeconds = nullptr)
{
    const std::string command = "'" + g_strSelf + "' " + arguments + " 2>/dev/null";
    const double cpuBefore = ChildrenCpuSeconds();
    const Clock::time_point start = Clock::now();
    FILE* child = popen(command.c_str(), "r");
    long long painted = 0;
    long childFaults = 0;
    const bool read = child && std::fscanf(child, "%lld %ld", &painted, &childFaults) == 2;
    if (faults)
        *faults = childFaults;
    const bool ended = child && pclose(child) == 0;
    if (cpuSeconds)
        *cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
    *ok = read && ended && *ok;
    return std::chrono::duration<double>(Clock::time_point(Clock::duration(painted)) - start).count();
}

void BM_StartupUntilFirstTile(benchmark::State& state)
{
    const std::string folder = ViewerFolderOrSkip(state);
    if (folder.empty())
        return;
    const std::vector<std::string> files = ctseries::ListFiles(ctseries::Folder());
    QStringList paths;
    for (const std::string& file : files)
        paths << QString::fromStdString(file);
    double viewer = 0, baseline = 0, seriesLoads = 0;
    std::vector<double> startups, oneFiles, faults, oneFileFaults, cpus, oneFileCpus;
    const std::string oneFile = folder + "/CT/" + std::filesystem::path(files.front()).stem().string();
    bool ok = true;
    for (auto _ : state) {
        long childFaults = 0, oneFileChildFaults = 0;
        double cpu = 0, oneFileCpu = 0;
        const double startup = TimeChild("--viewer '" + folder + "'", &ok, &childFaults, &cpu);
        const double empty = TimeChild("--empty", &ok);
        startups.push_back(startup);
        faults.push_back(double(childFaults));
        cpus.push_back(cpu);
        oneFiles.push_back(TimeChild("--viewer-file '" + oneFile + "'", &ok, &oneFileChildFaults, &oneFileCpu));
        oneFileFaults.push_back(double(oneFileChildFaults));
        oneFileCpus.push_back(oneFileCpu);
        const Clock::time_point start = Clock::now();
        for (const std::string& file : files) {
            CDicomFile header;
            ok = header.LoadHeader(QString::fromStdString(file), false) && ok;
        }
        const double headers = SecondsSince(start);
        // Where the viewer's time goes: the full load of the series (every frame decoded).
        const Clock::time_point loadStart = Clock::now();
        CDicomSeries series;
        ok = series.LoadFiles(paths) && ok;
        seriesLoads += SecondsSince(loadStart);
        state.SetIterationTime(startup);
        viewer += startup;
        baseline += empty + headers;
    }
    if (!ok)
        state.SkipWithError("a child process or a header load failed");
    state.counters["viewer_ms"] = 1000 * viewer / double(state.iterations());
    state.counters["baseline_ms"] = 1000 * baseline / double(state.iterations());
    state.counters["series_load_ms"] = 1000 * seriesLoads / double(state.iterations());
    state.counters["ratio"] = viewer / baseline;
    state.counters["target_met"] = viewer <= 2 * baseline ? 1 : 0;
    const double extra = MedianOf(startups) - MedianOf(oneFiles);
    state.counters["one_file_ms"] = 1000 * MedianOf(oneFiles);
    state.counters["extra_vs_one_file_ms"] = 1000 * extra;
    state.counters["extra_target_met"] = extra <= 0.040 ? 1 : 0;
    state.counters["page_faults"] = MedianOf(faults);
    state.counters["one_file_page_faults"] = MedianOf(oneFileFaults);
    state.counters["cpu_ms"] = 1000 * MedianOf(cpus);
    state.counters["one_file_cpu_ms"] = 1000 * MedianOf(oneFileCpus);
    state.counters["faults_target_met"] = MedianOf(faults) <= 15000 ? 1 : 0;
}
BENCHMARK(BM_StartupUntilFirstTile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_PageAllFrames(benchmark::State& state)
{
    const std::string folder = ViewerFolderOrSkip(state);
    if (folder.empty())
        return;
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    std::unique_ptr<COrvekDicomApp> viewer = StartViewer(QString::fromStdString(folder), scratch);
    QDir::setCurrent(previous);
    CDicomSeries* series = viewer ? viewer->Document()->GetCurrentSeries() : nullptr;
    if (!series || series->GetFrameCount() != ctseries::kSeriesFiles) {
        state.SkipWithError("the viewer did not open the series");
        return;
    }
    CImageView& view = *viewer->MainFrame()->ActiveView();
    int64_t frames = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        viewer->Document()->GoToFirstFrame();
        view.repaint();
        for (int i = 1; i < series->GetFrameCount(); ++i) {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&view, &right);
            view.repaint();
            ++frames;
        }
    }
    const double perSecond = double(frames) / SecondsSince(start);
    state.counters["frames_per_s"] = perSecond;
    state.counters["target_met"] = perSecond >= 60 ? 1 : 0;
    state.counters["tile_width"] = view.GetTile(0) ? view.GetTile(0)->m_rcDest.Width() : 0;
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PageAllFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// 200 series of 60 small slices (64 x 64) under one DICOMDIR.
std::string ManySeriesFolder(std::string* error)
{
    constexpr int kFiles = 200 * 60;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvek-bench-close-series";
    if (std::filesystem::exists(folder / "DICOMDIR"))
        return folder.string();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "make_dicomdir_folder.py").string();
    const std::string command = "python3 '" + script + "' '" + folder.string() + "' " + std::to_string(kFiles);
    CDicomDir dicomDir;
    if (std::system(command.c_str()) == 0)
        dicomDir.CreateFromFolder(QString::fromStdString(folder.string()) + QLatin1Char('/'), true, QString(), false);
    if (dicomDir.m_Patients.empty() || !dicomDir.WriteDicomDir()) {
        *error = "could not make the folder: " + command;
        return {};
    }
    return folder.string();
}

// Each iteration opens the 200 series twice (untimed) and times closing them: once by Close
// All, once by closing the program (its document and windows go).
void BM_CloseManySeries(benchmark::State& state)
{
    std::string error;
    const std::string folder = ManySeriesFolder(&error);
    if (folder.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const QString previous = QDir::currentPath();
    std::vector<double> closeAll, closeProgram;
    int series = 0;
    for (auto _ : state) {
        for (bool program : {false, true}) {
            QTemporaryDir scratch;
            std::unique_ptr<COrvekDicomApp> viewer = StartViewer(QString::fromStdString(folder), scratch);
            QDir::setCurrent(previous);
            series = viewer ? viewer->Document()->GetSeriesCount() : 0;
            if (series != 200) {
                state.SkipWithError("the viewer did not open the 200 series");
                return;
            }
            const Clock::time_point start = Clock::now();
            if (program)
                viewer.reset();
            else
                viewer->Document()->CloseAllSeries();
            (program ? closeProgram : closeAll).push_back(SecondsSince(start));
        }
        state.SetIterationTime(closeAll.back() + closeProgram.back());
    }
    const double all = MedianOf(closeAll), program = MedianOf(closeProgram);
    state.counters["series"] = series;
    state.counters["close_all_ms"] = 1000 * all;
    state.counters["close_program_ms"] = 1000 * program;
    state.counters["target_met"] = all < 0.3 && program < 0.3 ? 1 : 0;
}
BENCHMARK(BM_CloseManySeries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    guibench::ChooseOffscreenPlatform();
    g_strSelf = std::filesystem::absolute(argv[0]).string();
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--viewer")
        return RunViewerChild(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--viewer-file")
        return RunOneFileChild(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "--empty")
        return RunEmptyChild();
    return guibench::RunBenchmarks(argc, argv);
}
