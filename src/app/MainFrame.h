#pragma once
// The main window: menu bar, the Standard, View and Tools toolbars, the status bar with the
// frame navigator ("Frame:", the frame number and the frame slider), the series and DICOMDIR
// panes and the level-window tool window as docks, and the tabbed view as its centre. It keeps
// the status in step with the document and offers the level-window presets as commands
// cmd::FirstWindowPreset + i (cmd::DefaultWindowPreset: the frame's own window).
#include "app/ToolbarCustomizer.h"

#include <QMainWindow>

class CCommandTable;
struct CommandState;
class CImageView;
class COrvekDicomApp;
class COrvekDicomDoc;
class COrvekDicomView;
class QDockWidget;
struct TileGridTarget;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The frame and its views listen to the document and the application state.
    CMainFrame(CCommandTable& commands, COrvekDicomDoc& document, COrvekDicomApp& app);
    ~CMainFrame() override;

    CCommandTable& Commands() { return m_Commands; }
    COrvekDicomView* TabView() const { return m_pTabView; }
    // The view commands reach first: the image view of the Frames tab.
    CImageView* ActiveView() const;

    // Slider range and position, frame number, panes; after every change of series or frame.
    void UpdateStatus(bool updateThumbnails);
    // Slider position and frame number only.
    void UpdateFramePosition();
    void OnWindowPreset(int id);
    // "&0. Default", a separator, then "%d. %s" for each preset of the application.
    void BuildPresetsMenu();
    void OnApplicationLook(unsigned id);

    QSlider* FrameSlider() const { return m_pSlider; }
    QLabel* FrameNumber() const { return m_pFrameNumber; }
    QDockWidget* SeriesPane() const { return m_pSeriesPane; }
    QDockWidget* DicomDirPane() const { return m_pDicomDirPane; }
    QDockWidget* LevelWindowTool() const { return m_pLevelWindowTool; }
    QToolBar* ToolsToolBar() const { return m_pToolsBar; }
    CToolbarCustomizer& Toolbars() { return m_Toolbars; }
    QMenu* LevelWindowMenu() const { return m_pLevelWindowMenu; }
    QMenu* PaletteMenu() const { return m_pPaletteMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateToolBars();
    // The drop-downs of the Palettes and Level-Window buttons.
    void DecorateToolbarButtons();
    void CreateStatusBar();
    void CreateDockingWindows();
    void RegisterCommands();
    void OnFrameSlider(int position);
    void ToggleDock(QDockWidget* dock);
    // The status follows the document; every change of state asks for the commands' idle pass.
    void ConnectToDocument();
    // The presets' update rule: the current frame has an image.
    CommandState PresetState() const;
    // What Options > Tiles Layout... sets: the shown view's grid (no section when its grid is
    // not the user's to choose).
    TileGridTarget TilesLayoutTarget() const;

    CCommandTable& m_Commands;
    COrvekDicomDoc& m_Document;
    COrvekDicomApp& m_App;
    COrvekDicomView* m_pTabView = nullptr;
    CToolbarCustomizer m_Toolbars{m_Commands};
    QToolBar* m_pStandardBar = nullptr;
    QToolBar* m_pViewBar = nullptr;
    QToolBar* m_pToolsBar = nullptr;
    QLabel* m_pFrameLabel = nullptr;
    QLabel* m_pFrameNumber = nullptr;
    QSlider* m_pSlider = nullptr;
    QDockWidget* m_pSeriesPane = nullptr;
    QDockWidget* m_pDicomDirPane = nullptr;
    QDockWidget* m_pLevelWindowTool = nullptr;
    QMenu* m_pLevelWindowMenu = nullptr;
    QMenu* m_pPaletteMenu = nullptr;  // the drop-down of the Palettes button
    bool m_bUpdatingSlider = false;
};
