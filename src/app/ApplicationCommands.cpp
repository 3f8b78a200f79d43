/*
 * Connects the menu commands for tools, options, the calculator and help to the code that carries
 * them out. RegisterApplicationCommands fills the table once with lambdas that hold references to
 * the application, document and frame, so these must outlive the table's use. Tool commands share
 * one id-to-tool table and ToolLayer, which finds the visibility flag belonging to a tool. Help
 * links go through one replaceable opener.
 */
#include "app/ApplicationCommands.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/CDlgAnnotationFontSetup.h"
#include "dialogs/CDlgDefaultAnnotations.h"
#include "dialogs/CDlgOtherOptions.h"
#include "dialogs/MCDlgMouseOptions.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/ProductName.h"
#include "ui/UserOptions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

// The opener lives in a function-local static, so it exists from the first use on and starts
// empty; OpenUrl takes empty to mean the desktop.
UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

void OpenUrl(const QUrl& url)
{
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

struct ToolCommand {
    int id;
    int tool;
};

// Every tool command and its tool.
const ToolCommand kToolCommands[] = {
    {cmd::ToolsPanHand, ToolPan},
    {cmd::ToolsLevelWindow, ToolLevelWindow},
    {cmd::ToolsZoomInOut, ToolZoom},
    {cmd::ToolsZoomWindow, ToolZoomWindow},
    {cmd::ToolsDynamicZoom, ToolDynamicZoom},
    {cmd::ToolsMeasureDistance, ToolMeasureDistance},
    {cmd::ToolsMeasureAngle, ToolMeasureAngle},
    {cmd::ToolsAnnotationText, ToolAnnotationText},
    {cmd::ToolsAnnotationArrow, ToolAnnotationArrow},
    {cmd::ToolsEraseAnnotation, ToolEraseAnnotation},
    {cmd::ToolsMoveAnnotation, ToolMoveAnnotation},
    {cmd::ToolsSelectionRectangle, ToolSelectionRectangle},
    {cmd::ToolsSelectionPolygon, ToolSelectionPolygon},
    {cmd::ToolsSelectionCircle, ToolSelectionCircle},
    {cmd::ToolsSelectionEllipse, ToolSelectionEllipse},
    {cmd::ToolsFreeHandSelection, ToolFreeHandSelection},
    {cmd::ToolsMagicWand, ToolMagicWand},
    {cmd::ToolsEyeDropper, ToolEyeDropper},
    {cmd::ToolsColorPicker, ToolColorPicker},
    {cmd::ToolsRoi, ToolRoi},
};

// The layer flag a tool turns on, or null.
bool* ToolLayer(MCAppState& state, int tool)
{
    // The result points into the state itself, so callers read and switch the flag in place. Null
    // means that the tool has no layer to show.
    switch (tool) {
    case ToolMeasureDistance:
    case ToolMeasureAngle:
        return &state.m_bShowMeasurements;
    case ToolAnnotationText:
    case ToolAnnotationArrow:
        return &state.m_bShowTextsAndArrows;
    case ToolRoi:
        return &state.m_bShowRois;
    default:
        // This range test leans on the order of the tool constants: a tool added between
        // ToolSelectionRectangle and ToolEyeDropper turns on the selections unless it gets a case
        // of its own above.
        return (tool >= ToolSelectionRectangle && tool <= ToolEyeDropper) ? &state.m_bShowSelections : nullptr;
    }
}

// The dialog works on copies, and the options change only after it is accepted, so cancelling
// leaves them as they were.
void RunMouseOptions(CUserOptions& options, QWidget* parent)
{
    MCDlgMouseOptions dialog(parent);
    dialog.m_nMiddleTools = {options.m_nMiddleTool1, options.m_nMiddleTool2, options.m_nMiddleTool3};
    dialog.m_nRightTools = {options.m_nRightTool1, options.m_nRightTool2, options.m_nRightTool3};
    dialog.m_nMiddleScrolls = {options.m_nMiddleScroll1, options.m_nMiddleScroll2, options.m_nMiddleScroll3};
    // Set 0 is the first of the three tool sets, so the single values below are filled from the
    // options numbered 1 to match it.
    dialog.m_nToolSet = 0;
    dialog.m_nMiddleTool = options.m_nMiddleTool1;
    dialog.m_nRightTool = options.m_nRightTool1;
    dialog.m_nMiddleScroll = options.m_nMiddleScroll1;
    dialog.m_nOtherScroll = options.m_nMiddleScroll;
    dialog.m_nSensitivity = options.m_nMouseSensitivity;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The results are read from the three-element arrays and not from the single current values,
    // so the dialog must have put its last choice into the arrays before it returns.
    options.m_nMiddleTool1 = dialog.m_nMiddleTools[0];
    options.m_nMiddleTool2 = dialog.m_nMiddleTools[1];
    options.m_nMiddleTool3 = dialog.m_nMiddleTools[2];
    options.m_nRightTool1 = dialog.m_nRightTools[0];
    options.m_nRightTool2 = dialog.m_nRightTools[1];
    options.m_nRightTool3 = dialog.m_nRightTools[2];
    options.m_nMiddleScroll1 = dialog.m_nMiddleScrolls[0];
    options.m_nMiddleScroll2 = dialog.m_nMiddleScrolls[1];
    options.m_nMiddleScroll3 = dialog.m_nMiddleScrolls[2];
    // The scroll setting outside the three sets travels under another name in the dialog,
    // m_nOtherScroll.
    options.m_nMiddleScroll = dialog.m_nOtherScroll;
    options.m_nMouseSensitivity = dialog.m_nSensitivity;
}

}  // namespace

void ShowToolLayer(MCAppState& state, int index)
{
    // Index 0 stands for tool 3, index 5 for tool 8. The ROI tool is turned away below although
    // ToolLayer knows a layer for it.
    const int tool = index + 3;
    if (tool < ToolSelectionRectangle || tool > ToolAnnotationArrow || tool == ToolRoi)
        return;
    // Unlike the tool commands, this notifies even when the layer was already on.
    if (bool* layer = ToolLayer(state, tool)) {
        *layer = true;
        state.NotifyLayersChanged();
    }
}

CCalculatorLauncher::CCalculatorLauncher(QObject* parent) : QObject(parent) {}

CCalculatorLauncher::~CCalculatorLauncher() = default;

QStringList CCalculatorLauncher::Candidates()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk")};
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it does but
// may not be signalled. The test for a positive id matters: kill(0, 0) addresses the caller's own
// process group and would report a calculator before the first start.
bool CCalculatorLauncher::IsRunning() const
{
    // A detached process is reaped by init when it ends, so its id stops naming a process.
    return m_nProcessId > 0 && (::kill(pid_t(m_nProcessId), 0) == 0 || errno == EPERM);
}

bool CCalculatorLauncher::Start()
{
    if (IsRunning())
        return true;
    // findExecutable gives an empty string for a program that is not on the PATH, so this is still
    // empty after the loop when no candidate was found.
    QString program;
    for (const QString& name : Candidates()) {
        program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty())
        return false;
    // The new id goes into a local first, so a failed start leaves m_nProcessId unchanged.
    qint64 processId = 0;
    if (!QProcess::startDetached(program, {}, QString(), &processId))
        return false;
    m_nProcessId = processId;
    return true;
}

// Handing back the previous opener lets a caller restore it afterwards. Installing an empty one
// returns to the desktop's handling.
UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

QString QuickStartGuidePath()
{
    // The path is taken from the folder of the executable, so the working directory does not
    // matter.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvek_dicom_viewer_vyn_qsg.pdf");
}

void RegisterApplicationCommands(CCommandTable& table, COrvekDicomApp& app, COrvekDicomDoc& document, CMainFrame& frame)
{
    // Each lambda copies the tool number out of the table entry but refers to the application.
    for (const ToolCommand& t : kToolCommands)
        table.SetHandler(
            t.id,
            [&app, tool = t.tool] {
                // The layer is switched on before the tool is chosen, and the notification is sent
                // only if the flag really changed. Choosing a tool never turns a layer off.
                if (bool* layer = ToolLayer(app, tool); layer && !*layer) {
                    *layer = true;
                    app.NotifyLayersChanged();
                }
                app.SetMouseTool(tool);
            },
            [&app, tool = t.tool] { return CommandState{true, app.m_nMouseTool == tool}; }, true);

    // Options and services are asked for when the command runs, not at registration, so they may
    // be set later; while they are null the command does nothing.
    table.SetHandler(cmd::OptionsMouseOptions, [&app, &frame] {
        if (CUserOptions* options = app.Options())
            RunMouseOptions(*options, &frame);
    });
    table.SetHandler(cmd::OptionsAnnotationFontSetup, [&app, &document, &frame] {
        CUserOptions* options = app.Options();
        if (!options)
            return;
        // The dialog gets the options by reference, and the views are redrawn only after it is
        // accepted.
        CDlgAnnotationFontSetup dialog(*options, &frame);
        if (dialog.DoModal() == QDialog::Accepted)
            document.RedrawAllViews();
    });
    table.SetHandler(cmd::OptionsDefaultAnnotations, [&app, &document, &frame] {
        MCAppServices* profile = app.Services();
        if (!profile)
            return;
        CDlgDefaultAnnotations dialog(*profile, &frame);
        if (dialog.DoModal() == QDialog::Accepted)
            document.RedrawAllViews();
    });
    table.SetHandler(cmd::OptionsOtherOptions, [&app, &document, &frame] {
        CUserOptions* options = app.Options();
        if (!options)
            return;
        CDlgOtherOptions dialog(*options, &frame);
        if (dialog.DoModal() == QDialog::Accepted)
            document.RedrawAllViews();
    });

    // The application owns the launcher, which keeps the captured pointer valid while the
    // application lives. One shared launcher is needed because it remembers the process started
    // last.
    auto* calculator = new CCalculatorLauncher(&app);
    calculator->setObjectName(QStringLiteral("calculator"));
    table.SetHandler(cmd::UtilitiesCalculator, [calculator] { calculator->Start(); });

    table.SetHandler(cmd::HelpContactAuthor, [] { OpenUrl(QUrl(QStringLiteral("mailto:") + g_strMakerSupportAddress)); });
    table.SetHandler(cmd::HelpAuthorsWebSite, [] { OpenUrl(QUrl(g_strMakerWebSite)); });
    table.SetHandler(cmd::HelpQuickStartGuide, [] {
        // Without the guide beside the program nothing opens and nothing is said.
        const QString guide = QuickStartGuidePath();
        if (QFileInfo(guide).isFile())
            OpenUrl(QUrl::fromLocalFile(guide));
    });
}
