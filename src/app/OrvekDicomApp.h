#pragma once
// The application object: the state every window shares (current mouse tool, layer flags,
// level-window presets, the command-line switches), the start-up sequence that brings up the
// options, the presets, the document, the main frame and its views and opens a DICOMDIR
// lying in the current folder, and the exit that writes every option back.
#include "ui/CommandIds.h"
#include "ui/MouseToolId.h"
#include "ui/WindowPresets.h"
#include "series/SeriesHooks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CAppProfile;
class CMainFrame;
class MCDlgOpenSeriesProgress;
class COrvekDicomDoc;
class CUserOptions;

class COrvekDicomApp : public QObject {
    Q_OBJECT
public:
    struct StartOptions {
        QString settingsFile;  // empty: the user's settings of the program
        bool showWindow = true;
    };

    COrvekDicomApp();
    ~COrvekDicomApp() override;  // writes every option back

    // The start-up sequence; false ends the program. arguments: without the program name.
    bool InitInstance(const QStringList& arguments, const StartOptions& options);
    // Closes the main window and the document, then writes the options (as the destructor does).
    void ExitInstance();

    // Layout saved at exit is restored only when "Version"/"Product Version" is this version.
    bool ShouldRestoreLayout();
    void SaveLayout();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    COrvekDicomDoc* Document() const { return m_pDocument.get(); }
    CAppProfile& Profile() const { return *m_pProfile; }

    // Shared state.
    int m_nMouseTool = ToolPan;
    int m_nMovieMode = 0;
    bool m_bShowAnnotations = true;
    bool m_bShowTextsAndArrows = true;
    bool m_bShowMeasurements = true;
    bool m_bShowSelections = true;
    bool m_bShowRois = true;
    bool m_bShowOverlays = true;
    unsigned m_nAppLook = cmd::LookOffice2007Blue;
    std::vector<WindowPreset> m_WindowPresets;
    QStringList m_Switches;
    QString m_strFileName;  // the first plain argument

    // Parses the arguments: every one beginning with '-', or with '/' and naming no existing
    // file or folder, is kept as a switch; the first other argument is the file to open.
    void ParseCommandLineSwitches(const QStringList& arguments);
    // Sets the mouse tool (and turns on the layer that shows its results); the views drop any
    // tool state.
    void SetMouseTool(int tool);

    // A file dropped on the main window or handed over later: a further series of the one
    // document; a file that cannot be opened is skipped silently.
    void OpenDocumentFile(const QString& path);
    // File > Open > Open File...: one file, or every series of a file named DICOMDIR.
    void OnFileOpen();
    // File > Open > Open All In DICOMDIR...: every series of the chosen DICOMDIR's folder.
    void OnFileOpenAllInDicomDir();

private:
    void RegisterCommands();
    void InstallSeriesHooks();
    // The DICOMDIR of the current folder, else of Data/, by the switches -f/-F and -a/-A.
    void AutoOpenDicomDir();
    void OnAppAbout();

    std::unique_ptr<CAppProfile> m_pProfile;
    std::unique_ptr<CUserOptions> m_pOptions;
    std::unique_ptr<COrvekDicomDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    bool m_bExited = false;
    SeriesHooks m_PreviousHooks;  // restored at exit
    // The progress box of a region operation over a frame range, while one runs.
    std::unique_ptr<MCDlgOpenSeriesProgress> m_pProgress;
};

// The application while it runs; null before and after.
extern COrvekDicomApp* g_pApp;
