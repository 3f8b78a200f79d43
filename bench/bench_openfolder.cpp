// File > Open > Open Folder... on a folder of 2,000 small images (4 patients, 20 studies, 200
// series; made by make_dicomdir_folder.py --flat into $ORVEK_BENCH_OPENFOLDER or the temporary
// folder, on first use), every file directly in the folder as the dialog scans it: from the
// moment the folder picker hands over the folder (what the user waits for begins there),
// through the scan behind the report window, until the study list is shown, against the
// header-only loads of the same files in the same run (target: the dialog <= 1.5 x the loads;
// counters ratio and target_met). The dialog's making and the setting it writes before the
// picker (a settings file synced to disk) are left out, as is its end; counter
// ratio_from_start has them in.
#include "DicomDirFolder.h"
#include "GuiBenchmarks.h"
#include "PairedTiming.h"
#include "dialogs/CDlgOpenFolder.h"
#include "dialogs/DicomDirOpener.h"
#include "dialogs/ReportWindow.h"
#include "ui/MCPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <chrono>
#include <vector>

namespace {

constexpr int kFiles = 2000;
constexpr double kTargetRatio = 1.5;

const benchfolder::Folder& TheFolder()
{
    static const benchfolder::Folder folder =
        benchfolder::MakeFolder("ORVEK_BENCH_OPENFOLDER", "orvek-bench-openfolder", kFiles, true);
    return folder;
}

class NoOpener : public MCDicomDirOpener {
public:
    void OpenSeries(const CDicomDir&, int, int, int) override {}
};

// Picks the folder, and when the dialog runs shows it (painted), counts its rows and closes it;
// the seconds from the pick to the painted list.
class ShowingPrompter : public MCPrompter {
public:
    QString folder;
    int rows = 0;
    double seconds = 0;
    QString FolderName(QWidget*, const QString&, const QString&) override
    {
        m_Picked = std::chrono::steady_clock::now();
        return folder;
    }
    int RunModal(QDialog& dialog) override
    {
        dialog.show();
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("id4001"));
        rows = list ? list->rowCount() : -1;
        QApplication::processEvents(); // the expose: the dialog and its list painted
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Picked).count();
        dialog.hide();
        return IDCANCEL;
    }

private:
    std::chrono::steady_clock::time_point m_Picked;
};

void BM_OpenFolderStudyList(benchmark::State& state)
{
    const benchfolder::Folder& folder = TheFolder();
    if (!folder.error.empty()) {
        state.SkipWithError(folder.error.c_str());
        return;
    }
    benchfolder::HeaderLoadPass(folder); // into the page cache
    ShowingPrompter prompter;
    prompter.folder = QString::fromStdString(folder.path);
    const ScopedPrompter installed(prompter);
    NoOpener opener;
    // Each iteration opens the dialog (timed from the pick) and, with the benchmark's timer
    // paused, loads every file's header once; the ratio is of their medians, so both meet the
    // same machine. The dialog (and the tree it holds) goes with the timer paused.
    std::vector<double> dialogs, wholeDialogs, loads;
    for (auto _ : state) {
        {
            const auto made = std::chrono::steady_clock::now();
            CDlgOpenFolder dialog(QString(), opener);
            dialog.DoModal();
            wholeDialogs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
            dialogs.push_back(prompter.seconds);
            state.PauseTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        benchfolder::HeaderLoadPass(folder);
        loads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.ResumeTiming();
    }
    const double dialogSeconds = Median(dialogs);
    const double loadSeconds = Median(loads);
    if (prompter.rows != 20)
        state.SkipWithError("the study list does not show the 20 studies");
    const double ratio = dialogSeconds / loadSeconds;
    state.counters["files_per_s"] = double(folder.files.size()) / dialogSeconds;
    state.counters["header_loads_files_per_s"] = double(folder.files.size()) / loadSeconds;
    state.counters["ratio"] = ratio;
    state.counters["ratio_from_start"] = Median(wholeDialogs) / loadSeconds;
    state.counters["target_met"] = ratio <= kTargetRatio ? 1 : 0;
}
BENCHMARK(BM_OpenFolderStudyList)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    InitReportDialog(); // the scan writes into the report window, as in the program
    return guibench::RunBenchmarks(argc, argv);
}
