/*
 * Connects the export, copy and clipboard commands to the code that does the work, and puts the
 * questions and messages around it. Each handler asks the context for its series when it runs, and
 * ends without a message when a layer, folder or file question is cancelled. The clipboard
 * commands and Save As Image work on currentSeries, the folder copies and exports on
 * selectedSeries. The exports with layers share one path: series, layers, folder, the run under a
 * wait cursor, then a single message however many files failed.
 */
#include "export/ExportCommands.h"

#include "dialogs/MCDlgQuestion.h"
#include "dialogs/MCDlgSelectAnnotations.h"
#include "dialogs/WaitBoxes.h"
#include "export/CopyToFolder.h"
#include "export/ExportNames.h"
#include "export/HtmlExport.h"
#include "export/PatientData.h"
#include "export/PictureFiles.h"
#include "export/TextExport.h"
#include "pixel/DicomFile.h"
#include "render/AnnotatedFrame.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QImage>

namespace {

const QString kClipboardError = QStringLiteral("Clipboard error");
const QString kFileNotCreated = QStringLiteral("The file could not be created    ");
const QString kCopyNotCreated = QStringLiteral("The file could not be created");
const QString kSamePaths = QStringLiteral("The source and the destination paths are the same    ");
const QString kTextNotCreated = QStringLiteral("The text file cannot be created    ");
const QString kExportFolderTitle = QStringLiteral("Export folder:");
// Pairs of description and patterns separated by bars, with two bars at the end; the patterns of
// one entry are separated by semicolons.
const QString kPictureFilter = QStringLiteral(
    "JPEG Files (*.jpg)|*.jpg;*.jpe;*.jpeg|Bitmap Files (*.bmp)|*.bmp|Tiff Files (*.tif)|*.tif|PNG Files "
    "(*.png)|*.png|All Files (*.*)|*.*||");

// The choices are matched by position alone, so the order here must stay that of the dialog's
// array. The first four become yes or no; the fifth is passed on as the number it is.
AnnotationLayerChoice ToLayers(const std::array<int, 5>& choice)
{
    AnnotationLayerChoice layers;
    layers.annotations = choice[0] != 0;
    layers.textsAndArrows = choice[1] != 0;
    layers.measurements = choice[2] != 0;
    layers.keptSelections = choice[3] != 0;
    layers.overlays = choice[4];
    return layers;
}

// The layer dialog with the remembered choices; nothing when cancelled.
std::optional<AnnotationLayerChoice> ChooseLayers(QWidget* window)
{
    MCDlgSelectAnnotations dialog(window);
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return ToLayers(dialog.m_bLayers);
}

// The chosen folder ending in '/'; empty when cancelled.
QString ChooseFolder(QWidget* window, const QString& start)
{
    // The slash is added only to a real choice, so that an empty result still means cancelled.
    // Callers append file names directly to the folder and rely on the slash.
    QString folder = Prompter().FolderName(window, kExportFolderTitle, start);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void ReportFailures(QWidget* window, const QStringList& failed, const QString& message)
{
    if (!failed.isEmpty())
        ShowStopMessage(window, message);
}

void PutImageOnClipboard(QWidget* window, const QImage* image)
{
    if (!image || image->isNull()) {
        ShowStopMessage(window, kClipboardError);
        return;
    }
    QGuiApplication::clipboard()->setImage(*image);
}

// Settles everything that can stop the copy (series, file, folder, same folder) before the first
// file is touched. The current file matters only for the single copy.
void CopyToFolder(const ExportContext& context, bool wholeSeries)
{
    CDicomSeries* series = context.selectedSeries();
    if (!series)
        return;
    const CDicomFile* current = series->GetCurrentFile();
    if (!wholeSeries && !current)
        return;
    const QString folder = ChooseFolder(context.window, QDir::rootPath());
    if (folder.isEmpty())
        return;
    // Compares resolved paths, so a link to the series folder or a different spelling of it is
    // caught too.
    if (IsSamePath(folder, series->GetFolder())) {
        ShowStopMessage(context.window, kSamePaths);
        return;
    }
    CopyReport report;
    if (wholeSeries) {
        CDlgWaitProgress progress(context.window);
        progress.setWindowTitle(QStringLiteral("Coping files to folder"));
        progress.show();
        // m_bYesToAll is read before m_bYes, so an answer that sets both counts for the whole run.
        // With no flag set the answer is No, which leaves the existing file alone. Both lambdas
        // hold references to locals, which is enough because they are used only during the
        // CopySeriesToFolder call below.
        auto ask = [&context](const QString& path) {
            MCDlgQuestion question(QString(), context.window);
            question.m_strText = QStringLiteral("Overwrite the existing file\n%1?\n").arg(path);
            question.DoModal();
            if (question.m_bYesToAll)
                return OverwriteAnswer::YesToAll;
            if (question.m_bYes)
                return OverwriteAnswer::Yes;
            return question.m_bNoToAll ? OverwriteAnswer::NoToAll : OverwriteAnswer::No;
        };
        // Runs before each file with done counted from 1, so for three files the bar already
        // stands at 3 of 3 while the last one is copied. The range is set each time because the
        // count is known only inside the copy.
        auto step = [&progress](int done, int count) {
            progress.SetRange(0, count);
            progress.SetText(QStringLiteral("Coping file %1 from %2...").arg(done).arg(count));
            progress.SetPosition(done);
            // The copy keeps this thread busy; without handling events here the progress window
            // would not repaint.
            QCoreApplication::processEvents();
        };
        report = CopySeriesToFolder(*series, folder, ask, step);
    } else {
        report = CopyFileToFolder(*series, *current, folder);
    }
    // A file can still be its own destination although the chosen folder is not the series folder,
    // since each file is checked by its own path.
    if (!report.refused.isEmpty())
        ShowStopMessage(context.window, kSamePaths);
    ReportFailures(context.window, report.failed, kCopyNotCreated);
    // With nothing written the folder's DICOMDIR is left as it was. The test of templatePath
    // matters because calling an empty std::function throws.
    if (report.written > 0)
        WriteFolderDicomDir(folder, context.templatePath ? context.templatePath() : QString());
}

void ExportHeaders(const ExportContext& context)
{
    CDicomSeries* series = context.selectedSeries();
    if (!series)
        return;
    const QString folder = ChooseFolder(context.window, series->GetFolder());
    if (folder.isEmpty())
        return;
    CWaitCursor wait;
    // Called when a text file cannot be created; the result tells the export whether the user
    // pressed OK rather than Cancel.
    ExportHeadersToText(*series, folder, [&context](const QString&) {
        return Prompter().MessageBox(context.window, kTextNotCreated, MessageIcon::Stop, MessageButtons::OkCancel)
            == IDOK;
    });
}

// What a layered export starts from: the series at the current index, the layers and the
// folder chosen; nothing when there is no series or the user cancels.
struct LayeredExport {
    CDicomSeries* series;
    AnnotationLayerChoice layers;
    QString folder;
};

// The layers are asked before the folder, and a cancel at either step gives nothing, so a run
// never starts with half its choices.
std::optional<LayeredExport> StartLayeredExport(const ExportContext& context)
{
    CDicomSeries* series = context.selectedSeries();
    if (!series)
        return std::nullopt;
    const std::optional<AnnotationLayerChoice> layers = ChooseLayers(context.window);
    if (!layers)
        return std::nullopt;
    const QString folder = ChooseFolder(context.window, series->GetFolder());
    if (folder.isEmpty())
        return std::nullopt;
    return LayeredExport{series, *layers, folder};
}

// Runs the export under the wait cursor and reports the paths it could not write.
void RunLayeredExport(const ExportContext& context, const std::function<QStringList(const LayeredExport&)>& run)
{
    const std::optional<LayeredExport> start = StartLayeredExport(context);
    if (!start)
        return;
    // Declared outside the inner block so that the wait cursor is gone before the message box
    // waits for the user.
    QStringList failed;
    {
        CWaitCursor wait;
        failed = run(*start);
    }
    ReportFailures(context.window, failed, kFileNotCreated);
}

void ExportFrames(const ExportContext& context, PictureType type)
{
    RunLayeredExport(context, [type](const LayeredExport& e) {
        return ExportFramesToPictures(*e.series, e.folder, type, e.layers);
    });
}

void ExportPages(const ExportContext& context, bool wholeSeries)
{
    RunLayeredExport(context, [wholeSeries](const LayeredExport& e) {
        if (!wholeSeries)
            return ExportDicomToHtml(*e.series, e.folder, e.layers);
        // The series export gives back a single path, empty when there is nothing to report; it
        // becomes a list of one or none to fit the shared reporting.
        const QString page = ExportSeriesToHtml(*e.series, e.folder, e.layers);
        return page.isEmpty() ? QStringList() : QStringList(page);
    });
}

// The current series and the layers chosen for its current frame; nothing when there is no
// series or the layer dialog is cancelled.
std::optional<std::pair<CDicomSeries*, AnnotationLayerChoice>> CurrentSeriesWithLayers(const ExportContext& context)
{
    CDicomSeries* series = context.currentSeries();
    if (!series)
        return std::nullopt;
    const std::optional<AnnotationLayerChoice> layers = ChooseLayers(context.window);
    if (!layers)
        return std::nullopt;
    return std::make_pair(series, *layers);
}

void SaveAsImage(const ExportContext& context)
{
    const auto chosen = CurrentSeriesWithLayers(context);
    if (!chosen)
        return;
    const auto& [series, layers] = *chosen;
    const CDicomFile* file = series->GetCurrentFile();
    QString source = file ? file->GetFilePath() : QString();
    if (source.isEmpty())
        source = QStringLiteral("Untitled");
    // For "/d/scan.dcm" the folder is "/d/" and the suggested path "/d/scan.jpg". "Untitled" has
    // no slash, so lastIndexOf gives -1, the folder is empty and the suggestion is "Untitled.jpg".
    const QString folder = source.left(source.lastIndexOf(QLatin1Char('/')) + 1);
    QString name = GetExportBaseName(source);
    // A source such as "/d/.dcm" has nothing before its dot, which leaves an empty base name.
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const QString path = Prompter().SaveFileName(context.window, kPictureFilter, folder + name + QStringLiteral(".jpg"));
    if (path.isEmpty())
        return;
    // The format follows the extension of the path, not the filter entry picked in the dialog, and
    // is settled before the frame is rendered.
    const std::optional<PictureType> type = PictureTypeFromPath(path);
    if (!type)
        return;
    const std::unique_ptr<QImage> picture = RenderAnnotatedCurrentFrame(series, layers);
    if (picture && !SavePicture(*picture, path, *type))
        ShowStopMessage(context.window, kFileNotCreated);
}

} // namespace

// The handlers capture the context by value, so the caller's ExportContext may go away after this
// call. The window and whatever its functions refer to must last as long as the handlers can run.
void RegisterExportCommands(CCommandTable& table, const ExportContext& context)
{
    // Wraps a condition so that it is evaluated anew whenever the table asks for the state, not
    // once at registration.
    auto enabledWhen = [](auto condition) { return [condition] { return CommandState{condition(), false}; }; };
    auto currentFrame = enabledWhen([context] {
        const CDicomSeries* s = context.currentSeries();
        return s && s->GetCurrentFrame() != nullptr;
    });
    auto selected = enabledWhen([context] { return context.selectedSeries() != nullptr; });

    table.SetHandler(cmd::EditCopyImage, [context] {
        if (CDicomSeries* series = context.currentSeries()) {
            CWaitCursor wait;
            PutImageOnClipboard(context.window, GetCurrentFrameBitmap(series, 0));
        }
    }, currentFrame);
    table.SetHandler(cmd::EditCopyAnnotatedImage, [context] {
        const auto chosen = CurrentSeriesWithLayers(context);
        if (!chosen)
            return;
        CWaitCursor wait;
        const std::unique_ptr<QImage> picture = RenderAnnotatedCurrentFrame(chosen->first, chosen->second);
        // The clipboard keeps its own QImage, so the picture may be freed when the handler ends.
        PutImageOnClipboard(context.window, picture.get());
    }, currentFrame);
    table.SetHandler(cmd::EditCopyPatientData, [context] {
        CDicomSeries* series = context.currentSeries();
        const CDicomFile* file = series ? series->GetCurrentFile() : nullptr;
        // No series ends quietly, while a series without a current file gets the clipboard
        // message.
        if (!series)
            return;
        if (!file) {
            ShowStopMessage(context.window, kClipboardError);
            return;
        }
        QGuiApplication::clipboard()->setText(PatientDataText(*file));
    }, currentFrame);
    table.SetHandler(cmd::ImageSaveAsImage, [context] { SaveAsImage(context); }, currentFrame);

    table.SetHandler(cmd::FileCopyFileToFolder, [context] { CopyToFolder(context, false); }, enabledWhen([context] {
        const CDicomSeries* s = context.selectedSeries();
        return s && s->GetCurrentFrame() && s->GetCurrentFile();
    }));
    table.SetHandler(cmd::FileCopySeriesToFolder, [context] { CopyToFolder(context, true); }, enabledWhen([context] {
        const CDicomSeries* s = context.selectedSeries();
        // Needs at least two files; a single one is served by the command above.
        return s && s->GetFileCount() > 1;
    }));
    table.SetHandler(cmd::FileExportHeadersToText, [context] { ExportHeaders(context); }, selected);
    const struct {
        int id;
        PictureType type;
    } frames[] = {{cmd::FileExportFramesToJpeg, PictureType::Jpeg},
                  {cmd::FileExportFramesToTiff, PictureType::Tiff},
                  {cmd::FileExportFramesToPng, PictureType::Png},
                  {cmd::FileExportFramesToBitmap, PictureType::Bmp}};
    for (const auto& f : frames)
        table.SetHandler(f.id, [context, type = f.type] { ExportFrames(context, type); }, selected);
    table.SetHandler(cmd::FileExportDicomToHtml, [context] { ExportPages(context, false); }, selected);
    table.SetHandler(cmd::FileExportSeriesToHtml, [context] { ExportPages(context, true); }, selected);
}
