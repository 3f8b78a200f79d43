/*
 * Puts the main window together and carries messages between its controls and the document. The
 * constructor makes the view, menus, toolbars, status bar, docks and command handlers in that
 * order, because later steps use what earlier ones made. User actions arrive as command ids
 * through the command table, or straight from the frame slider, and end in calls on the document.
 * The document's signals come back through UpdateStatus or UpdateFramePosition, and
 * m_bUpdatingSlider stops those updates from being taken for a user's move. Many methods reach the
 * document and application through g_pDocument and g_pApp, and test them for null first.
 */
#include "app/MainFrame.h"

#include "app/ApplicationLook.h"
#include "app/AppProfile.h"
#include "app/DocumentCommands.h"
#include "app/MainMenu.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "app/WorkspaceSection.h"
#include "dialogs/CDlgCustomWindows.h"
#include "dialogs/CDlgLevelWindow.h"
#include "dialogs/CDlgTilesLayout.h"
#include "series/SeriesFrames.h"
#include "ui/AppServices.h"
#include "ui/CommandIcons.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPaletteMenuItem.h"
#include "ui/MCPrompter.h"
#include "ui/ProductName.h"
#include "ui/WaitCursor.h"
#include "ui/ProgramIcon.h"
#include "views/DicomDirPane.h"
#include "views/ImageView.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"
#include "views/ThumbnailStrip.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// The preset commands are one unbroken run of ids: id - kFirstPreset is the index into
// m_WindowPresets, and kLastPreset - kFirstPreset + 1 is how many presets can have a menu item.
constexpr int kFirstPreset = cmd::FirstWindowPreset;
constexpr int kLastPreset = cmd::LastWindowPreset;

// Toolbar buttons by command id; 0 is a separator.
const int kStandardButtons[] = {cmd::FileOpenFile, cmd::FileOpenSeries, cmd::FileOpenStudy, cmd::FileOpenFolder, cmd::FileOpenDicomCdRom, 0, cmd::FileClose, cmd::FilePrint, cmd::ViewFileHeader, 0, cmd::OptionsTilesLayout, cmd::HelpAbout};
const int kViewButtons[] = {cmd::ViewSynchronizedSeriesFrames, cmd::ViewSynchronizedSeriesLevelWindow, 0, cmd::ViewSynchronizeFieldOfView, cmd::ViewAllLocalizerLines, cmd::ViewCrossReferenceLines, cmd::PalettesButton, cmd::ImageActualSize, cmd::ImageFitOnScreen};
const int kToolsButtons[] = {cmd::ToolsPanHand, cmd::ToolsLevelWindow, 0, cmd::ToolsZoomInOut, cmd::ToolsZoomWindow, cmd::ToolsDynamicZoom, 0, cmd::ToolsMeasureDistance, cmd::ToolsMeasureAngle, 0, cmd::ToolsAnnotationText, cmd::ToolsAnnotationArrow, cmd::ToolsEraseAnnotation, cmd::ToolsMoveAnnotation, 0, cmd::ToolsSelectionRectangle, cmd::ToolsSelectionPolygon, cmd::ToolsSelectionCircle, cmd::ToolsSelectionEllipse, cmd::ToolsFreeHandSelection, cmd::ToolsMagicWand, cmd::ToolsEyeDropper, 0, cmd::ToolsColorPicker};

// The selection tools and the probe have no main-menu item: the tools toolbar reaches them, by
// these names.
const struct {
    int id;
    // Becomes the text of the action, from which makeBar takes the button's tip.
    const char* text;
} kSelectionButtons[] = {
    {cmd::ToolsSelectionRectangle, "Selection Rectangle Tool"}, {cmd::ToolsSelectionPolygon, "Selection Polygon Tool"},
    {cmd::ToolsSelectionCircle, "Selection Circle Tool"},       {cmd::ToolsSelectionEllipse, "Selection Ellipse Tool"},
    {cmd::ToolsFreeHandSelection, "Free Hand Selection Tool"},  {cmd::ToolsMagicWand, "Magic Wand Tool"},
    {cmd::ToolsEyeDropper, "Eye Dropper Tool"},          {cmd::ToolsColorPicker, "Color Picker Tool"},
};

// The frame number is a clickable pane of the status bar.
class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // The event is not looked at, so the release of any mouse button counts as a click. With
    // onClick unset the label does nothing.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (onClick)
            onClick();
    }
};

} // namespace

// The order matters. The view comes before the menus, because the Edit menu is handed to it, and
// before the docks, because the thumbnails take a reference to it. The menu bar comes before the
// toolbars, because building it gives the actions the texts that the button tips are cut from.
// UpdateStatus writes to the slider and the frame number without testing them, so the status bar
// has to exist by then.
CMainFrame::CMainFrame(CCommandTable& commands, COrvekDicomDoc& document, COrvekDicomApp& app)
    : m_Commands(commands), m_Document(document), m_App(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(g_strProductName);
    setWindowIcon(ProgramIcon());  // the picture the desktop entry names, drawn in place
    setAcceptDrops(true);
    // The saved look, or Office 2007 Blue as the default, is just stored here; OnApplicationLook
    // applies it near the end of construction.
    m_App.m_nAppLook = static_cast<unsigned>(m_App.Profile().GetProfileInt(kWorkspaceSection, QStringLiteral("ApplicationLook"), cmd::LookOffice2007Blue));

    m_pTabView = new COrvekDicomView(m_Document, m_App, m_Commands, this);
    setCentralWidget(m_pTabView);
    m_Document.m_pTabView = m_pTabView;
    m_Document.m_pMainFrame = this;
    ConnectToDocument();

    m_pLevelWindowMenu = BuildMainMenu(*menuBar(), m_Commands);
    // The Edit menu is found by its title, ampersand included, so this string has to match the one
    // in the menu table; otherwise the view is given no Edit menu.
    for (QAction* top : menuBar()->actions())
        if (top->text() == QStringLiteral("&Edit"))
            m_pTabView->SetEditMenu(top->menu());
    // The palette commands show their colour strips in every menu that holds them.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        ReplacePaletteCommands(*menu);
    CreateToolBars();
    CreateStatusBar();
    CreateDockingWindows();
    RegisterCommands();
    OnApplicationLook(m_App.m_nAppLook);

    UpdateStatus(true);
}

CMainFrame::~CMainFrame()
{
    // The document's pointers are cleared if they still name this frame, so it keeps no pointer to
    // a destroyed window; if another frame has taken over by then, its pointers stay.
    if (m_Document.m_pMainFrame == this) {
        m_Document.m_pMainFrame = nullptr;
        m_Document.m_pTabView = nullptr;
    }
}

void CMainFrame::ConnectToDocument()
{
    connect(&m_Document, &MCDocument::StatusChanged, this, &CMainFrame::UpdateStatus);
    connect(&m_Document, &MCDocument::FramePositionChanged, this, &CMainFrame::UpdateFramePosition);
    // The command table is the receiver of these connections, so Qt drops them when the table is
    // destroyed. StatusChanged and FramePositionChanged are not wired to it, as their slots call
    // RequestUpdate themselves.
    CCommandTable* commands = &m_Commands;
    auto update = [commands] { commands->RequestUpdate(); };
    connect(&m_Document, &MCDocument::SeriesAdded, commands, update);
    connect(&m_Document, &MCDocument::SeriesRemoved, commands, update);
    connect(&m_Document, &MCDocument::CurrentSeriesChanged, commands, update);
    connect(&m_Document, &MCDocument::CurrentFrameChanged, commands, update);
    connect(&m_Document, &MCDocument::WindowChanged, commands, update);
    connect(&m_Document, &MCDocument::ImageEdited, commands, update);
    connect(&m_Document, &MCDocument::RedrawRequested, commands, update);
    connect(&m_Document, &MCDocument::RelayoutRequested, commands, update);
    connect(&m_App, &MCAppState::ToolChanged, commands, update);
    connect(&m_App, &MCAppState::LayersChanged, commands, update);
}

CImageView* CMainFrame::ActiveView() const
{
    return m_pTabView ? m_pTabView->ImageView() : nullptr;
}

void CMainFrame::CreateToolBars()
{
    // Adds no button itself: it prepares the icon and tip of the actions and hands the id list,
    // zeros included, to m_Toolbars. Qt matches toolbars by object name when it saves and restores
    // a window's state, so the name made from the id has to stay unique and unchanged.
    auto makeBar = [this](const QString& title, int id, const int* buttons, size_t count) {
        QToolBar* bar = addToolBar(title);
        bar->setObjectName(QStringLiteral("toolbar%1").arg(id));
        // Each button shows its picture; the text stays as the tooltip (and in the menus).
        for (size_t i = 0; i < count; ++i) {
            if (!buttons[i])
                continue;
            QAction* action = m_Commands.Action(buttons[i]);
            if (const QIcon icon = CommandIcon(buttons[i]); !icon.isNull())
                action->setIcon(icon);
            // Drops the shortcut part, the mnemonic mark and the dots: "&Print...\tCtrl+P" becomes
            // "&Print...", then "Print...", then "Print".
            QString tip = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            if (tip.endsWith(QStringLiteral("...")))
                tip.chop(3);
            action->setToolTip(tip);
        }
        m_Toolbars.Add(bar, id, std::vector<int>(buttons, buttons + count));
        // The toolbars' context menu offers the customisation.
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu lives for this one call, as exec returns once it is closed. It does not own the
        // Customize action, which therefore outlives it. UpdateMenu is called by hand because this
        // menu has no aboutToShow connection to do it.
        connect(bar, &QToolBar::customContextMenuRequested, this, [this, bar](const QPoint& at) {
            QMenu menu;
            menu.addAction(m_Commands.Action(cmd::ViewCustomize));
            m_Commands.UpdateMenu(&menu);
            menu.exec(bar->mapToGlobal(at));
        });
        return bar;
    };
    // These two commands have no row in the main menu table, so they get their texts here. The
    // Palettes text must be set before makeBar builds the View toolbar, which turns "&Palettes"
    // into the tip "Palettes".
    m_Commands.Action(cmd::PalettesButton, QStringLiteral("&Palettes"));
    m_Commands.Action(cmd::ViewCustomize, QStringLiteral("Customize..."));
    m_pStandardBar = makeBar(QStringLiteral("Main"), cmd::ToolbarStandard, kStandardButtons, std::size(kStandardButtons));
    m_pViewBar = makeBar(QStringLiteral("View Toolbar"), cmd::ToolbarView, kViewButtons, std::size(kViewButtons));
    // Has to run before the Tools toolbar is made, since makeBar reads the texts for the tips at
    // that moment.
    for (const auto& button : kSelectionButtons)
        m_Commands.Action(button.id, QString::fromLatin1(button.text));
    m_pToolsBar = makeBar(QStringLiteral("Tools Toolbar"), cmd::ToolbarTools, kToolsButtons, std::size(kToolsButtons));
    m_Toolbars.SetRebuilt([this] { DecorateToolbarButtons(); });

    // The Palettes button drops down the twelve palette commands of the Image menu.
    m_pPaletteMenu = new QMenu(this);
    // Relies on the palette ids being consecutive from kFirstPalette, so that offsets 0 to
    // kPaletteCount - 1 reach them all.
    for (int palette = 0; palette < cmd::kPaletteCount; ++palette)
        m_pPaletteMenu->addAction(m_Commands.Action(cmd::kFirstPalette + palette));
    // The constructor's replacement covers the menus below the menu bar. This menu belongs to the
    // frame instead, so it needs its own call.
    ReplacePaletteCommands(*m_pPaletteMenu);
    connect(m_pPaletteMenu, &QMenu::aboutToShow, this, [this] { m_Commands.UpdateMenu(m_pPaletteMenu); });
    m_Commands.Action(cmd::PalettesButton)->setMenu(m_pPaletteMenu);
    DecorateToolbarButtons();
}

void CMainFrame::CreateStatusBar()
{
    m_pFrameLabel = new QLabel(QStringLiteral("Frame:"), this);
    m_pFrameLabel->setObjectName(QStringLiteral("id140"));
    auto* number = new ClickableLabel(QStringLiteral("0"), this);
    number->setObjectName(QStringLiteral("id%1").arg(cmd::FrameNumber));
    // Reserves room for five digits, so the label keeps its width and the slider beside it does
    // not shift when the number grows from 9 to 10 or from 99 to 100.
    number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("10000")));
    number->onClick = [this] { m_Commands.Run(cmd::FrameNumber); };
    m_pFrameNumber = number;
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QStringLiteral("id%1").arg(cmd::FrameSlider));
    m_pSlider->setFixedWidth(100);
    m_pSlider->setRange(0, 0);
    m_pSlider->setSingleStep(1);
    // Page Up and Page Down move by the page step; with Qt's default of 10 they would jump over
    // frames.
    m_pSlider->setPageStep(1);
    connect(m_pSlider, &QSlider::valueChanged, this, &CMainFrame::OnFrameSlider);
    statusBar()->addPermanentWidget(m_pFrameLabel);
    statusBar()->addPermanentWidget(m_pFrameNumber);
    statusBar()->addPermanentWidget(m_pSlider);
}

void CMainFrame::CreateDockingWindows()
{
    m_pSeriesPane = new QDockWidget(QStringLiteral("Series Pane"), this);
    m_pSeriesPane->setObjectName(QStringLiteral("id33061"));
    // DockWidgetClosable is left out, so the pane has no close button and is hidden through the
    // ViewSeriesPane command.
    m_pSeriesPane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_pSeriesPane->setWidget(new CViewThumbnail(m_Document, *m_pTabView, m_pSeriesPane));
    m_pSeriesPane->widget()->setMinimumWidth(192);
    addDockWidget(Qt::LeftDockWidgetArea, m_pSeriesPane);

    m_pDicomDirPane = new QDockWidget(QStringLiteral("DICOMDIR Pane"), this);
    m_pDicomDirPane->setObjectName(QStringLiteral("id33069"));
    m_pDicomDirPane->setWidget(new CDicomDirPane([this](int patient, int study, int series) {
        m_Document.OpenSeriesOfCurrentDicomDir(patient, study, series);
    }, m_pDicomDirPane));
    addDockWidget(Qt::BottomDockWidgetArea, m_pDicomDirPane);
    // Floating comes before the geometry, because the main window's layout decides the place and
    // size of a dock while it is docked.
    m_pDicomDirPane->setFloating(true);
    m_pDicomDirPane->setGeometry(100, 150, 400, 256);
    m_pDicomDirPane->hide();

    m_pLevelWindowTool = new QDockWidget(QStringLiteral("Level - Window"), this);
    m_pLevelWindowTool->setObjectName(QStringLiteral("id1040"));
    auto* levelWindow = new CDlgLevelWindow(m_Document, this);
    m_pLevelWindowTool->setWidget(levelWindow);
    addDockWidget(Qt::RightDockWidgetArea, m_pLevelWindowTool);
    m_pLevelWindowTool->setFloating(true);
    m_pLevelWindowTool->hide();

    // The pane commands' check marks follow the docks, however they were shown or hidden.
    for (QDockWidget* dock : {m_pSeriesPane, m_pDicomDirPane, m_pLevelWindowTool})
        connect(dock, &QDockWidget::visibilityChanged, &m_Commands, &CCommandTable::RequestUpdate);
}

void CMainFrame::ToggleDock(QDockWidget* dock)
{
    dock->setVisible(!dock->isVisible());
    // A dock that shares its place with others as a tab, or floats behind another window, would be
    // shown yet stay covered without this.
    if (dock->isVisible())
        dock->raise();
}

// The lambdas look up docks, buttons and menus when they run, not when they are registered. A
// state function returns whether the command is enabled and whether it is checked; the closing
// true goes with the commands whose check mark can be on.
void CMainFrame::RegisterCommands()
{
    // The look ids have a gap between Visual Studio 2008 and Office 2007 Blue, which is skipped.
    // The lambdas capture id by value, so that each keeps its own number after the loop has ended.
    for (unsigned id = cmd::kFirstLook; id <= cmd::kLastLook; ++id) {
        if (id > cmd::LookVisualStudio2008 && id < cmd::LookOffice2007Blue)
            continue;  // no menu entry
        m_Commands.SetHandler(static_cast<int>(id), [this, id] { OnApplicationLook(id); },
                              [id] { return CommandState{true, g_pApp && g_pApp->m_nAppLook == id}; }, true);
    }
    m_Commands.SetHandler(cmd::ViewCustomize, [this] { m_Toolbars.Customize(this, m_App.Profile()); });
    m_Commands.SetHandler(cmd::PalettesButton, [this] {
        // The user may have taken the button off the toolbar. widgetForAction then gives null, and
        // the menu opens at the mouse pointer instead of below the button.
        QWidget* button = m_pViewBar->widgetForAction(m_Commands.Action(cmd::PalettesButton));
        m_pPaletteMenu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    });
    // The slider acts through its own signal; the command carries its update rule.
    m_Commands.SetHandler(cmd::FrameSlider, [] {}, [] {
        const CDicomSeries* series = g_pDocument ? g_pDocument->GetCurrentSeries() : nullptr;
        return CommandState{series && series->GetFrameCount() > 1, false};
    });
    // The frame's own window (the digit key 0 of the image view); the presets follow with the
    // presets menu.
    m_Commands.SetHandler(cmd::DefaultWindowPreset, [this] { OnWindowPreset(cmd::DefaultWindowPreset); },
                          [this] { return PresetState(); });
    m_Commands.SetHandler(cmd::ViewSeriesPane, [this] { ToggleDock(m_pSeriesPane); },
                          [this] { return CommandState{true, m_pSeriesPane->isVisible()}; }, true);
    m_Commands.SetHandler(cmd::ViewDicomDirPane, [this] { ToggleDock(m_pDicomDirPane); },
                          [this] { return CommandState{true, m_pDicomDirPane->isVisible()}; }, true);
    m_Commands.SetHandler(cmd::ViewLevelWindowDialog, [this] { ToggleDock(m_pLevelWindowTool); },
                          [this] { return CommandState{true, m_pLevelWindowTool->isVisible()}; }, true);
    // The target is worked out anew for the state and for the run, as the shown tab may have
    // changed in between. An empty section disables the command.
    m_Commands.SetHandler(cmd::OptionsTilesLayout, [this] {
        CDlgTilesLayout dialog(TilesLayoutTarget(), &AppServices(), this);
        RunModalDialog(dialog);
    }, [this] { return CommandState{!TilesLayoutTarget().section.isEmpty(), false}; });
    m_Commands.SetHandler(cmd::OptionsWindowPresets, [this] {
        if (!g_pApp)
            return;
        // The menu is rebuilt after OK because its items carry the preset names in their texts;
        // after a cancel it stays as it is.
        CDlgCustomWindows dialog(g_pApp->m_WindowPresets, &m_Document, this);
        if (RunModalDialog(dialog) == IDOK)
            BuildPresetsMenu();
    });
}

// The shown tab's view when its grid is the user's to choose: the frames' or the series'
// view (the multiplanar view lays out its own tiles); no section otherwise.
TileGridTarget CMainFrame::TilesLayoutTarget() const
{
    CImageView* view = m_pTabView ? qobject_cast<CImageView*>(m_pTabView->currentWidget()) : nullptr;
    if (!view || (view != m_pTabView->ImageView() && view != m_pTabView->SeriesView()))
        return {};
    const bool series = view == m_pTabView->SeriesView();
    // The returned functions can be called long after this method has ended, so they hold a
    // QPointer. Once the view is destroyed, the getter gives 0 rows and 0 columns and the setter
    // does nothing.
    QPointer<CImageView> guarded(view);
    return {series ? QStringLiteral("SeriesView Tiles Layout") : QStringLiteral("ImageView Tiles Layout"),
            [guarded] {
                return guarded ? std::pair{int(guarded->Layout().m_nRows), int(guarded->Layout().m_nColumns)} : std::pair{0, 0};
            },
            [guarded](int rows, int columns) {
                if (!guarded)
                    return;
                // A new grid changes the size of the tiles, so the images are fitted after it is
                // set.
                guarded->SetTileGrid(unsigned(rows), unsigned(columns), 1);
                guarded->FitAllTiles();
            }};
}

CommandState CMainFrame::PresetState() const
{
    const CDicomSeries* series = m_Document.GetCurrentSeries();
    return CommandState{series && CurrentFrameHasImage(*series), false};
}

// The constructor calls this too, with the stored id, which writes the same number back to the
// profile. Without g_pApp the look is applied but not remembered. The look commands compare
// m_nAppLook with their own id to place the check mark.
void CMainFrame::OnApplicationLook(unsigned id)
{
    // The look's Qt style and colours; the choice is remembered for the next start.
    CWaitCursor wait;
    ApplyApplicationLook(id);
    if (g_pApp) {
        g_pApp->m_nAppLook = id;
        g_pApp->Profile().WriteProfileInt(kWorkspaceSection, QStringLiteral("ApplicationLook"), static_cast<int>(id));
    }
    update();
}

void CMainFrame::UpdateStatus(bool)
{
    CDicomSeries* series = g_pDocument ? g_pDocument->GetCurrentSeries() : nullptr;
    // The flag has to cover setRange too, because Qt clamps the old value and emits valueChanged.
    // With the slider at 80 and a new series of 20 frames, the range 0 to 19 moves it to 19;
    // unflagged, OnFrameSlider would send the new series to frame 19 before its own index is read.
    m_bUpdatingSlider = true;
    if (series) {
        // The last index is the frame count less one, so 20 frames give 0 to 19. The max turns an
        // empty series into 0 to 0 instead of 0 to -1.
        m_pSlider->setRange(0, std::max(0, series->GetFrameCount() - 1));
        m_pSlider->setValue(series->GetCurrentIndex());
    } else {
        m_pSlider->setRange(0, 0);
        m_pSlider->setValue(0);
    }
    m_bUpdatingSlider = false;
    m_pFrameNumber->setText(QString::asprintf("%d", series ? series->GetCurrentIndex() : 0));
    if (auto* pane = m_pDicomDirPane ? qobject_cast<CDicomDirPane*>(m_pDicomDirPane->widget()) : nullptr)
        pane->ShowDicomDirOf(series);
    m_Commands.RequestUpdate();
}

// Keeps the range that UpdateStatus set last, and Qt clamps the value to it. A change in the
// number of frames therefore has to arrive as StatusChanged: with a range of 0 to 19, index 30
// would leave the slider at 19 beside a label of 30.
void CMainFrame::UpdateFramePosition()
{
    CDicomSeries* series = g_pDocument ? g_pDocument->GetCurrentSeries() : nullptr;
    const int index = series ? series->GetCurrentIndex() : 0;
    m_bUpdatingSlider = true;
    m_pSlider->setValue(index);
    m_bUpdatingSlider = false;
    m_pFrameNumber->setText(QString::asprintf("%d", index));
    m_Commands.RequestUpdate();
}

void CMainFrame::OnFrameSlider(int position)
{
    if (m_bUpdatingSlider || !g_pDocument)
        return;
    CDicomSeries* series = g_pDocument->GetCurrentSeries();
    if (!series || series->GetFrameCount() <= 1)
        return;
    g_pDocument->SetCurrentFrame(position);
    g_pDocument->RefreshImageViewsNoStatus();
    // The refresh leaves the status out, so the label is set here. It reads the index back from
    // the series, and so shows the frame the document moved to and not the one asked for.
    m_pFrameNumber->setText(QString::asprintf("%d", series->GetCurrentIndex()));
}

void CMainFrame::OnWindowPreset(int id)
{
    if (!g_pDocument)
        return;
    if (id == cmd::DefaultWindowPreset) {
        g_pDocument->ResetWindow();
        return;
    }
    // The id kFirstPreset + 2 gives i = 2, the preset that the menu lists as "3.". The upper bound
    // matters because a handler stays registered when the list shrinks: with two presets left, i =
    // 2 does nothing.
    const int i = id - kFirstPreset;
    if (g_pApp && i >= 0 && i < static_cast<int>(g_pApp->m_WindowPresets.size()))
        g_pDocument->ApplyWindow(g_pApp->m_WindowPresets[static_cast<size_t>(i)].level,
                                 g_pApp->m_WindowPresets[static_cast<size_t>(i)].window);
}

void CMainFrame::BuildPresetsMenu()
{
    if (!g_pApp || !m_pLevelWindowMenu)
        return;
    // Keep "&0. Default" and drop the items of an earlier build (all of them when the presets
    // were emptied).
    const QList<QAction*> actions = m_pLevelWindowMenu->actions();
    // Starts at 1 to spare the default item, and walks a copy of the list, since the menu's own
    // list shrinks with each removal. removeAction does not delete the action, so a preset's
    // action can be added again below.
    for (int i = 1; i < actions.size(); ++i)
        m_pLevelWindowMenu->removeAction(actions[i]);
    if (g_pApp->m_WindowPresets.empty())
        return;
    m_pLevelWindowMenu->addSeparator();
    // Both end ids count, hence the + 1. Presets beyond that number stay in the list without a
    // menu item, so no id past kLastPreset is used.
    const int count = std::min(static_cast<int>(g_pApp->m_WindowPresets.size()), kLastPreset - kFirstPreset + 1);
    for (int n = 0; n < count; ++n) {
        const int id = kFirstPreset + n;
        QAction* action = m_Commands.Action(id);
        // The text is set on every build, as the action is reused and the preset may have a new
        // name. The name is appended and not passed through the format, so a percent sign in it is
        // harmless.
        action->setText(QString::asprintf("%d. ", n + 1) + g_pApp->m_WindowPresets[static_cast<size_t>(n)].Name());
        m_Commands.SetHandler(id, [this, id] { OnWindowPreset(id); }, [this] { return PresetState(); });
        m_pLevelWindowMenu->addAction(action);
    }
    DecorateToolbarButtons();
}

void CMainFrame::DecorateToolbarButtons()
{
    // The buttons are made again whenever a toolbar's choice of buttons changes.
    if (auto* palettes = qobject_cast<QToolButton*>(m_pViewBar->widgetForAction(m_Commands.Action(cmd::PalettesButton))))
        palettes->setPopupMode(QToolButton::InstantPopup);
    auto* levelWindow = qobject_cast<QToolButton*>(m_pToolsBar->widgetForAction(m_Commands.Action(cmd::ToolsLevelWindow)));
    if (levelWindow && m_pLevelWindowMenu && !m_pLevelWindowMenu->isEmpty()) {
        // The menu is set on the button and not on the action: the same action is an item of the
        // Tools menu, where Qt would turn it into a submenu. The Palettes action has no such item
        // and carries its menu itself.
        levelWindow->setMenu(m_pLevelWindowMenu);
        // MenuButtonPopup keeps a click on the button for choosing the tool and opens the presets
        // from the arrow beside it, while InstantPopup opens the palettes on any press.
        levelWindow->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (g_pDocument && g_pDocument->IsInPumpedLoop()) {
        // The loop still uses the document: close once it has ended (a movie ends now).
        event->ignore();
        g_pDocument->StopMovie();
        // close() raises a second closeEvent, which finds the loop ended and goes on to save the
        // layout and accept.
        g_pDocument->RunWhenIdle([this] { close(); });
        return;
    }
    if (g_pApp)
        g_pApp->SaveLayout();
    event->accept();
}

// Qt sends no dropEvent unless the drag is accepted here. Web links pass this test as well;
// dropEvent leaves them out with isLocalFile.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (!g_pApp)
        return;
    // Each dropped file becomes a further series; one that cannot be opened is skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            g_pApp->OpenDocumentFile(url.toLocalFile());
    event->acceptProposedAction();
}
