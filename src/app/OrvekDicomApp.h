#pragma once
// The application object: the state every window shares (current mouse tool, layer flags,
// level-window presets, the command-line switches), the start-up sequence that brings up the
// options, the presets, the document, the main frame and its views and opens a DICOMDIR
// lying in the current folder, and the exit that writes every option back.
#include "series/SeriesHooks.h"
#include "ui/AppState.h"
#include "ui/CommandIds.h"
#include "ui/HeaderViewers.h"
#include "ui/WindowPresets.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CAppProfile;
class CDicomDirOpenAll;
class CMainFrame;
class CDlgWaitProgress;
class COrvekDicomDoc;
class CUserOptions;

// The application is the state the windows read (MCAppState: tool, layers, options).
class COrvekDicomApp : public MCAppState {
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
    CUserOptions* Options() const override { return m_pOptions.get(); }
    MCAppServices* Services() const override;

    // Shared state besides the tool and the layers of MCAppState.
    int m_nMovieMode = 0;
    unsigned m_nAppLook = cmd::LookOffice2007Blue;
    std::vector<WindowPreset> m_WindowPresets;
    QStringList m_Switches;
    QString m_strFileName;  // the first plain argument

    // Parses the arguments: every one beginning with '-', or with '/' and naming no existing
    // file or folder, is kept as a switch; the first other argument is the file to open.
    void ParseCommandLineSwitches(const QStringList& arguments);
    // A file dropped on the main window or handed over later: a further series of the one
    // document; a file that cannot be opened is skipped silently.
    void OpenDocumentFile(const QString& path);
    // File > Open > Open All In DICOMDIR...: every series of the chosen DICOMDIR's folder.
    void OnFileOpenAllInDicomDir();

private:
    void RegisterCommands();
    void InstallSeriesHooks();
    // The DICOMDIR of the current folder, else of Data/, by the switches -f/-F and -a/-A; all
    // its series read ahead when prepared.
    void AutoOpenDicomDir(CDicomDirOpenAll* prepared);
    // With -a/-A (and no -f/-F) and such a DICOMDIR: the DICOMDIR read, the memory of its
    // series being faulted in; else null.
    std::unique_ptr<CDicomDirOpenAll> PrepareOpenAll() const;
    bool HasSwitch(const char* lower) const;
    void OnAppAbout();

    std::unique_ptr<CAppProfile> m_pProfile;
    std::unique_ptr<CUserOptions> m_pOptions;
    std::unique_ptr<COrvekDicomDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    bool m_bExited = false;
    SeriesHooks m_PreviousHooks;  // restored at exit
    HeaderViewers m_PreviousViewers;  // restored at exit
    // The progress box of a region operation over a frame range, while one runs.
    std::unique_ptr<CDlgWaitProgress> m_pProgress;
};

// The application while it runs; null before and after.
extern COrvekDicomApp* g_pApp;
// The application's options record while it runs; null before and after. Windows get it
// through MCAppState::Options.
extern CUserOptions* g_pOptions;

// Copies of the option texts "SeriesTemplateFile", "Header" and "Footer"; empty without options.
QString GetSeriesTemplateFile();
QString GetPrintHeaderText();
QString GetPrintFooterText();
