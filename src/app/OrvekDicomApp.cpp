/*
 * Owns the program's main objects and runs them from start to exit: profile, options, document and
 * main frame. InitInstance builds them in order of dependence, installs the hooks through which
 * the series code reaches the user interface, registers the commands and opens what the command
 * line or current folder offers. ExitInstance takes everything down, saving the layout and options
 * while the profile still exists. Command handlers and hooks hold pointers into these objects, so
 * the order of both sequences matters.
 */
#include "app/OrvekDicomApp.h"

#include "app/AboutDialog.h"
#include "app/AppProfile.h"
#include "app/ApplicationCommands.h"
#include "app/DicomDirOpen.h"
#include "app/DocumentCommands.h"
#include "app/InformationCommands.h"
#include "app/MainFrame.h"
#include "app/OpenCommands.h"
#include "app/OrvekDicomDoc.h"
#include "app/WorkspaceSection.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/WaitBoxes.h"
#include "export/ExportCommands.h"
#include "inspect/MCDlgCompareFiles.h"
#include "inspect/MCDlgDICOMHexViewer.h"
#include "inspect/MCDlgHexViewer.h"
#include "pixel/DicomFile.h"
#include "platform/ProductVersion.h"
#include "print/PrintCommands.h"
#include "series/SeriesFrames.h"
#include "tags/ElementViewers.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"
#include "ui/UserOptions.h"
#include "views/ImageView.h"
#include "views/ImageViewCommands.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesViewCommands.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QScreen>
#include <utility>

// Neither pointer owns its object. g_pApp is set by the constructor, while g_pOptions is set only
// from InitInstance to ExitInstance, which is why its readers test it for null.
COrvekDicomApp* g_pApp = nullptr;
CUserOptions* g_pOptions = nullptr;

QString GetSeriesTemplateFile()
{
    return g_pOptions ? g_pOptions->m_strSeriesTemplateFile : QString();
}

QString GetPrintHeaderText()
{
    return g_pOptions ? g_pOptions->m_strHeader : QString();
}

QString GetPrintFooterText()
{
    return g_pOptions ? g_pOptions->m_strFooter : QString();
}

namespace {


} // namespace

COrvekDicomApp::COrvekDicomApp()
{
    g_pApp = this;
}

COrvekDicomApp::~COrvekDicomApp()
{
    // Does nothing if ExitInstance has already run. The test below leaves g_pApp alone when
    // another instance has since taken it over.
    ExitInstance();
    if (g_pApp == this)
        g_pApp = nullptr;
}

void COrvekDicomApp::ParseCommandLineSwitches(const QStringList& arguments)
{
    // For "-a", "x.dcm", "y.dcm" this keeps the switch -a and the file x.dcm. An argument with a
    // leading dash is a switch even if a file of that name exists.
    for (const QString& argument : arguments) {
        // On Linux every absolute path begins with '/': such an argument is a switch only when
        // it names nothing on disk (the "/f" forms, which are kept but never match).
        const bool slashSwitch = argument.startsWith(QLatin1Char('/')) && !QFileInfo::exists(argument);
        if (argument.startsWith(QLatin1Char('-')) || slashSwitch)
            m_Switches << argument;
        else if (m_strFileName.isEmpty())
            m_strFileName = argument;  // a second file name is ignored
    }
}

bool COrvekDicomApp::InitInstance(const QStringList& arguments, const StartOptions& options)
{
    // The profile comes first because the options are constructed from it, and g_pOptions is set
    // before the hooks and commands that read it.
    m_pProfile = std::make_unique<CAppProfile>(options.settingsFile);
    SetAppServices(m_pProfile.get());
    m_pOptions = std::make_unique<CUserOptions>(*m_pProfile);
    g_pOptions = m_pOptions.get();
    LoadWindowPresets(m_WindowPresets);
    ParseCommandLineSwitches(arguments);

    // Must come before PrepareOpenAll, so that the program's own hooks are in place when a
    // DICOMDIR is read. The main frame does not exist yet at that point, so the hooks have to cope
    // with a null one.
    InstallSeriesHooks();
    // The dialogs reach the header dialog, its viewers and the tag dictionary through these.
    m_PreviousViewers = std::exchange(GetHeaderViewers(), TagDialogViewers());
    InitReportDialog();
    // Opening every series of a DICOMDIR reads it now, so the memory of its frames is faulted
    // in while the window is built.
    const std::unique_ptr<CDicomDirOpenAll> openAll = PrepareOpenAll();
    // The document precedes the frame, which takes a reference to it, and the commands are
    // registered last because their handlers capture pointers to both.
    m_pDocument = std::make_unique<COrvekDicomDoc>();
    auto* commands = new CCommandTable(this);
    m_pMainFrame = std::make_unique<CMainFrame>(*commands, *m_pDocument, *this);
    m_pProfile->SetMainWindow(m_pMainFrame.get());
    RegisterCommands();
    // Restoring needs the finished frame, since restoreState only arranges toolbars and docks that
    // already exist. The state is stored as base64 text because it is binary data in a string
    // entry.
    if (ShouldRestoreLayout()) {
        const QString state = m_pProfile->GetProfileString(kWorkspaceSection, QStringLiteral("State"), QString());
        if (!state.isEmpty())
            m_pMainFrame->restoreState(QByteArray::fromBase64(state.toLatin1()));
        m_pMainFrame->Toolbars().Load(*m_pProfile);
    }

    if (options.showWindow) {
        // Without a window manager a maximised window keeps its size: give it the screen.
        if (QScreen* screen = m_pMainFrame->screen())
            m_pMainFrame->setGeometry(screen->availableGeometry());
        m_pMainFrame->showMaximized();
    }
    m_pMainFrame->BuildPresetsMenu();
    // Lets the window appear and paint before the loading below occupies the thread.
    QApplication::processEvents();

    // The file named on the command line, then the DICOMDIR lying in the current folder.
    if (!m_strFileName.isEmpty())
        m_pDocument->OpenImageFile(QFileInfo(m_strFileName).absoluteFilePath());
    // A null pointer is normal here: it means nothing was read ahead, and the function then looks
    // for a DICOMDIR itself.
    AutoOpenDicomDir(openAll.get());

    // The active view takes the keyboard; without a window manager nobody else gives the
    // window the input focus.
    if (options.showWindow)
        m_pMainFrame->activateWindow();
    if (CImageView* view = m_pMainFrame->ActiveView())
        view->setFocus(Qt::OtherFocusReason);
    return true;
}

void COrvekDicomApp::ExitInstance()
{
    if (m_bExited)
        return;
    // Set before the teardown, so a second call, such as the one from the destructor, returns at
    // once.
    m_bExited = true;
    // A window still open (not closed by the user) has not saved its layout yet.
    if (m_pMainFrame && m_pMainFrame->isVisible())
        SaveLayout();
    if (m_pMainFrame && m_pProfile)
        m_pProfile->SetMainWindow(nullptr);
    // The progress dialog was given the frame as its parent, so it goes first; a Qt parent deletes
    // its children, and the unique_ptr would then delete the dialog again. The frame goes before
    // the document it refers to.
    m_pProgress.reset();
    m_pMainFrame.reset();
    m_pDocument.reset();
    // The installed hooks capture this application, so the previous ones must be back before it is
    // gone.
    GetSeriesHooks() = m_PreviousHooks;
    GetHeaderViewers() = m_PreviousViewers;
    // The options write every key back as they go.
    m_pOptions.reset();
    g_pOptions = nullptr;
    if (m_pProfile) {
        // Flushing has to wait until the options are destroyed, as their destruction writes the
        // keys. The services pointer is withdrawn before the profile behind it is freed.
        m_pProfile->Flush();
        SetAppServices(nullptr);
        m_pProfile.reset();
    }
}

bool COrvekDicomApp::ShouldRestoreLayout()
{
    const QString section = QStringLiteral("Version");
    const QString key = QStringLiteral("Product Version");
    const QString program = platform::ProductVersion().isEmpty() ? QStringLiteral("1.0.0.0") : platform::ProductVersion();
    const QString stored = m_pProfile->GetProfileString(section, key, QStringLiteral("1.0.0.0"));
    if (stored != program) {
        m_pProfile->WriteProfileString(section, key, program);
        return false;
    }
    return true;
}

// Writes the same State entry and toolbar settings that InitInstance reads. It needs the live
// frame and profile, so it has to run before ExitInstance resets them.
void COrvekDicomApp::SaveLayout()
{
    if (m_pMainFrame && m_pProfile)
        m_pProfile->WriteProfileString(kWorkspaceSection, QStringLiteral("State"),
                                       QString::fromLatin1(m_pMainFrame->saveState().toBase64()));
    if (m_pMainFrame && m_pProfile)
        m_pMainFrame->Toolbars().Save(*m_pProfile);
}

MCAppServices* COrvekDicomApp::Services() const
{
    // A borrowed pointer: null before InitInstance and again after ExitInstance.
    return m_pProfile.get();
}

void COrvekDicomApp::InstallSeriesHooks()
{
    // A reference to the shared hooks, so each assignment below takes effect at once; the copy in
    // m_PreviousHooks must be taken before the first of them.
    SeriesHooks& hooks = GetSeriesHooks();
    m_PreviousHooks = hooks;
    hooks.showStopMessage = [this](const QString& text) {
        if (m_pMainFrame)
            ShowStopMessage(m_pMainFrame.get(), text);
    };
    hooks.beginProgress = [this](const QString& caption, int low, int high) {
        // Replaces a progress dialog that is still open. While the frame is not built yet the
        // parent is null and the dialog stands on its own.
        m_pProgress = std::make_unique<CDlgWaitProgress>(m_pMainFrame.get());
        m_pProgress->setWindowTitle(caption);
        m_pProgress->SetRange(low, high);
        m_pProgress->show();
    };
    hooks.setProgress = [this](int position) {
        // A position reported before beginProgress or after endProgress is ignored.
        if (m_pProgress)
            m_pProgress->SetPosition(position);
    };
    hooks.endProgress = [this] { m_pProgress.reset(); };
    // Captures the application and not the flag's value, so each call sees the current state of
    // the Overlays command.
    hooks.overlayLayerOn = [this] { return m_bShowOverlays; };
    hooks.overlayColour = [] { return g_pOptions ? g_pOptions->m_clrOverlay : uint32_t(0xFF80FF); };
    // Qt keeps override cursors on a stack, so every begin needs its matching end or the wait
    // cursor stays.
    hooks.beginWaitCursor = [] { QApplication::setOverrideCursor(Qt::WaitCursor); };
    hooks.endWaitCursor = [] { QApplication::restoreOverrideCursor(); };
    hooks.recalculateLayout = [this] {
        if (m_pMainFrame)
            m_pMainFrame->updateGeometry();
    };
    hooks.screenDepth = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 32;
    };
}

namespace {

// The folder of the DICOMDIR that start-up opens: the current folder's, else Data/'s; empty
// when neither has one.
QString AutoOpenFolder()
{
    // The candidates end in a slash so that callers can append the file name. With /cd as the
    // current folder, /cd/DICOMDIR is tried before /cd/Data/DICOMDIR, and a folder named DICOMDIR
    // does not count.
    for (const QString& candidate : {QDir::currentPath() + QStringLiteral("/"), QDir::currentPath() + QStringLiteral("/Data/")})
        if (QFileInfo(candidate + QStringLiteral("DICOMDIR")).isFile())
            return candidate;
    return {};
}

} // namespace

bool COrvekDicomApp::HasSwitch(const char* lower) const
{
    // The name must be passed in lower case with its dash: "-a" matches -a and -A. A switch typed
    // with a slash does not match such a name.
    const QString name = QString::fromLatin1(lower);
    return m_Switches.contains(name) || m_Switches.contains(name.toUpper());
}

std::unique_ptr<CDicomDirOpenAll> COrvekDicomApp::PrepareOpenAll() const
{
    // -f wins over -a when both are given, so nothing is read ahead for it. Null is also returned
    // when no DICOMDIR is found.
    if (HasSwitch("-f") || !HasSwitch("-a"))
        return nullptr;
    const QString folder = AutoOpenFolder();
    return folder.isEmpty() ? nullptr : std::make_unique<CDicomDirOpenAll>(folder, QStringLiteral("DICOMDIR"), true);
}

void COrvekDicomApp::AutoOpenDicomDir(CDicomDirOpenAll* prepared)
{
    // What was read ahead is opened without searching again. Otherwise -f opens only the first
    // series, and with neither switch OpenDicomDir gets false, as for the Open Series command.
    if (prepared) {
        prepared->Open();
        return;
    }
    const QString folder = AutoOpenFolder();
    if (folder.isEmpty())
        return;
    if (HasSwitch("-f"))
        OpenFirstDicomDirSeries(folder);
    else
        OpenDicomDir(folder + QStringLiteral("DICOMDIR"), HasSwitch("-a"));
}

void COrvekDicomApp::OpenDocumentFile(const QString& path)
{
    // The result is dropped, so a file that does not open is not reported from here.
    if (m_pDocument)
        m_pDocument->OpenImageFile(path);
}

void COrvekDicomApp::OnFileOpenAllInDicomDir()
{
    const QString path = Prompter().OpenFileName(m_pMainFrame.get(), QStringLiteral("DICOMDIR Files |DICOMDIR||"), QString());
    if (path.isEmpty())
        return;
    // The chosen file only names the folder; every DICOMDIR search starts from there, and the
    // message appears when nothing was opened.
    if (OpenDicomDirsInFolder(QFileInfo(path).absolutePath(), false))
        m_pDocument->BuildMprVolumes(false);
    else
        Prompter().MessageBox(m_pMainFrame.get(), QStringLiteral("The folder does not contain a valid DICOMDIR file.    "),
                              MessageIcon::Information, MessageButtons::Ok);
}

void COrvekDicomApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    RunModalDialog(dialog);
}

void COrvekDicomApp::RegisterCommands()
{
    // These are plain pointers that the handlers copy. They stay valid until ExitInstance frees
    // the frame and document, so no command may run after that.
    CCommandTable& table = m_pMainFrame->Commands();
    COrvekDicomDoc* document = m_pDocument.get();
    CMainFrame* frame = m_pMainFrame.get();

    // Makes a state callback for a plain check mark. The flag is taken by reference and must be a
    // member, since the callback reads it long after this function has returned; the command is
    // enabled whatever the flag says.
    auto checked = [](const bool& flag) { return [&flag] { return CommandState{true, flag}; }; };

    // Application: open, help, exit, tools, layers.
    table.SetHandler(cmd::FileOpenAllInDicomDir, [this] { OnFileOpenAllInDicomDir(); });
    table.SetHandler(cmd::HelpAbout, [this] { OnAppAbout(); });
    table.SetHandler(cmd::UtilitiesCompareFiles, [frame] {
        MCDlgCompareFiles dialog(frame);
        RunModalDialog(dialog);
    });
    table.SetHandler(cmd::UtilitiesDicomHexViewer, [frame] {
        MCDlgHexViewer dialog(frame);
        RunModalDialog(dialog);
    });
    table.SetHandler(cmd::FileExit, [frame] { frame->close(); });
    // Builds the handler that toggles one layer. The flag is flipped before anyone is notified,
    // and the bitmaps are dropped before the redraw, so that the views do not paint from old ones.
    // Only the overlay layer asks for the drop; the others just need a redraw.
    auto layer = [this, document](bool& flag, bool dropBitmaps) {
        return [this, &flag, document, dropBitmaps] {
            flag = !flag;
            NotifyLayersChanged();
            if (dropBitmaps)
                document->DropDisplayBitmaps();
            document->RedrawAllViews();
        };
    };
    table.SetHandler(cmd::ViewAnnotations, layer(m_bShowAnnotations, false), checked(m_bShowAnnotations), true);
    // Disabled while the text or arrow tool is active, so the layer being drawn on cannot be
    // switched off. Measurements below follow the same rule with the distance and angle tools.
    table.SetHandler(cmd::ViewTextsAndArrows, layer(m_bShowTextsAndArrows, false),
                     [this] { return CommandState{m_nMouseTool != ToolAnnotationText && m_nMouseTool != ToolAnnotationArrow, m_bShowTextsAndArrows}; }, true);
    table.SetHandler(cmd::ViewMeasurements, layer(m_bShowMeasurements, false),
                     [this] { return CommandState{m_nMouseTool != ToolMeasureDistance && m_nMouseTool != ToolMeasureAngle, m_bShowMeasurements}; }, true);
    table.SetHandler(cmd::ViewOverlays, layer(m_bShowOverlays, true), checked(m_bShowOverlays), true);

    // Gives null if there is no current series, frame or file. The handler and the state callback
    // below share it, so the command is enabled exactly when there is a file to show.
    auto currentSourceFile = [document]() -> CDicomFile* {
        CDicomSeries* s = document->GetCurrentSeries();
        CDicomFrame* f = s ? s->GetCurrentFrame() : nullptr;
        return f ? f->m_pFile : nullptr;
    };
    table.SetHandler(cmd::ViewHexadecimalViewer, [document, frame, currentSourceFile] {
        CDicomFile* source = currentSourceFile();
        if (!source)
            return;
        // The bytes shown are those of the data set with every edit since loading; the file on
        // disk is not touched.
        std::unique_ptr<CDicomFile> copy(document->GetCurrentSeries()->CopyFileWithEdits(source));
        if (!copy)
            return;
        // The copy is given the source's file name for the viewer. It is owned by this handler and
        // outlives the dialog, which only gets a pointer to it.
        copy->m_strFileName = source->GetFileName();
        MCDlgDICOMHexViewer dialog(copy.get(), frame);
        RunModalDialog(dialog);
    }, [currentSourceFile] { return CommandState{currentSourceFile() != nullptr, false}; });

    // The document's, the main frame's and the image view's commands live beside their handlers.
    RegisterApplicationCommands(table, *this, *document, *frame);
    RegisterInformationCommands(table, *this, *document, *frame);
    RegisterOpenCommands(table, *m_pOptions, *document, *frame);
    RegisterDocumentCommands(table, *document);
    // The contexts take functions and not values, so the series is looked up when a command asks
    // for it and follows the user's current choice.
    RegisterExportCommands(table, ExportContext{[document] { return document->GetCurrentSeries(); },
                                                [document] { return document->GetSeriesAtCurrentIndex(); },
                                                [] { return GetSeriesTemplateFile(); }, frame});
    RegisterPrintCommands(table, PrintContext{
        [document] { return document->GetCurrentSeries(); },
        [] {
            // Without options the default bands are returned. The fields are filled by position,
            // so their order here must match the declaration of PrintBands.
            PrintBands bands;
            if (g_pOptions) {
                bands = PrintBands{g_pOptions->m_bPrintHeader, g_pOptions->m_bPrintHeaderDate, g_pOptions->m_bPrintHeaderPageNum,
                                   g_pOptions->m_bPrintFooter, g_pOptions->m_bPrintFooterDate, g_pOptions->m_bPrintFooterPageNum,
                                   GetPrintHeaderText(), GetPrintFooterText()};
            }
            return bands;
        },
        [](const PrintBands& bands) {
            // The reverse of the function above: it stores the same six switches and two texts, so
            // a band setting added to one must be added to the other.
            if (!g_pOptions)
                return;
            g_pOptions->m_bPrintHeader = bands.headerText;
            g_pOptions->m_bPrintHeaderDate = bands.headerDate;
            g_pOptions->m_bPrintHeaderPageNum = bands.headerPageNumber;
            g_pOptions->m_bPrintFooter = bands.footerText;
            g_pOptions->m_bPrintFooterDate = bands.footerDate;
            g_pOptions->m_bPrintFooterPageNum = bands.footerPageNumber;
            g_pOptions->m_strHeader = bands.header;
            g_pOptions->m_strFooter = bands.footer;
        },
        [this] {
            // The layers shown, kept selections excepted.
            return AnnotationLayerChoice{m_bShowAnnotations, m_bShowTextsAndArrows, m_bShowMeasurements, false,
                                         m_bShowOverlays ? 1 : 0};
        },
        SystemPrinters(), std::make_shared<QPrinter>(QPrinter::HighResolution), Services(), frame});
    RegisterImageViewCommands(table, [frame] { return frame->ActiveView(); });
    // TabView can be null, so it is tested on each call, and the command then receives a null
    // view.
    RegisterSeriesViewCommands(table, [frame] { return frame->TabView() ? frame->TabView()->SeriesView() : nullptr; },
                               [frame] { return frame->TabView() ? frame->TabView()->ShownMprView() : nullptr; });
}
