#pragma once
// The Frames tab: the document's current series as a grid of tiles, tile i showing the frame
// first visible frame + i. The view owns no image data: every paint reads the current series
// and the frames' cached display bitmaps. Mouse presses run the current tool (Pan,
// Level-Window, the zoom tools: objects of views/tools), the wheel zooms or steps frames, keys
// step frames and digits apply level-window presets.
#include "platform/RegionRect.h"
#include "render/ViewportLayout.h"
#include "ui/MouseToolId.h"

#include <QBasicTimer>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class CCommandTable;
class CDicomSeries;
class MCAppState;
class MCDocument;
class MCMouseTool;
class QPainter;

class CImageView : public QWidget {
    Q_OBJECT
public:
    // The view listens to the document and the application state and runs its keys' commands
    // through the table; it reaches nothing else.
    CImageView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent = nullptr);
    ~CImageView() override;

    // --- Tiles.
    virtual CDicomSeries* GetTileSeries(int tile) const;
    virtual int GetTileSeriesId(int tile) const;
    virtual int GetTileFrame(int tile) const { return tile + m_Layout.m_nFirstItem; }
    // The tile showing the current frame, -1 when none does.
    virtual int GetActiveTile() const;
    TileState* GetTile(int index) const { return m_Layout.GetTile(index); }
    ViewportLayout& Layout() { return m_Layout; }
    const ViewportLayout& Layout() const { return m_Layout; }

    // --- Layout and repaint.
    // Invalidates the view (nothing while a level-window preview owns the screen).
    virtual void Redraw(bool erase = false);
    virtual void UpdateLayout(bool redraw);
    virtual void UpdateLayoutAndFit();
    // Rows and columns clamped to 1..16, the span to the smallest of the three.
    virtual void SetTileGrid(unsigned rows, unsigned columns, unsigned span);
    virtual void OnSeriesChanged(bool refit);
    virtual void FitOnScreen();
    virtual void FitAllTiles();
    virtual bool UpdateToolCursor(CDicomSeries* series);
    void ResetToolState();
    // The document moved the current frame of the series: the scroll rule keeps it inside the
    // tiles, then a repaint.
    virtual void ShowCurrentFrame(const CDicomSeries* series);

    // --- Geometry (client pixels and image pixels of a tile).
    void ImageToScreen(int tile, int& x, int& y) const;
    void ScreenToImage(int tile, int& x, int& y) const;
    bool ScreenToImageClamped(int tile, int& x, int& y) const;
    // Both corners of a client rectangle clamped into the tile's image (left/top first).
    RegionRect ScreenRectToImage(int tile, RegionRect rect) const;
    int TileFromPoint(int x, int y) const;
    int TileAtPoint(int tile, int x, int y) const;
    double GetTileZoom(int tile) const;
    double FitZoom(int tile) const;
    double FitWidthZoom(int tile) const;
    double FitHeightZoom(int tile) const;
    void SetTileZoom(double zoom, int tile, bool redraw);
    void PanTile(int tile, int dx, int dy);
    void CenterTileOn(int tile, int x, int y);
    bool IsZoomAppliedToAll() const;
    // How many times the usual window change a pixel of a level-window drag makes.
    virtual double LevelWindowStepFactor() const { return 1.0; }

    // --- Zoom commands (cmd::ImageActualSize ... cmd::ImageFitHeight) and their one update rule.
    void OnZoomCommand(int id);
    bool CanZoom() const;

    // --- Mouse tools (views/tools): one object per tool id, made by the view; a derived view
    // may replace one. Moves and releases go to the first tool, in the order they were
    // installed, whose action is in progress.
    MCMouseTool* Tool(int id) const;
    void SetTool(int id, std::unique_ptr<MCMouseTool> tool);
    MCMouseTool* ToolInProgress() const;
    MCDocument& Document() const { return m_Document; }
    MCAppState& State() const { return m_State; }
    CCommandTable& Commands() const { return m_Commands; }

    // Zooms the active tile so the band (client pixels) fills it, centred on the band's middle.
    void ZoomToRubberBand(const QRect& band);
    // The zoom-window band (client pixels, left/top to right/bottom inclusive) and its dashes,
    // which move every 50 ms while the animation runs.
    const QRect& RubberBand() const { return m_rcRubberBand; }
    void SetRubberBand(const QRect& band) { m_rcRubberBand = band; }
    int DashPhase() const { return m_nPhase; }
    void StartOutlineAnimation();
    void StopOutlineAnimation();

    // The marching ants of the selection move every 75 ms while the active tile's frame has a
    // selection outline and selections are shown; the view checks after every change.
    void UpdateSelectionAnimation();
    bool SelectionAnimationRunning() const { return m_SelectionTimer.isActive(); }
    // A pan, zoom-window, dynamic-zoom or level-window drag is under way (outlines wait).
    bool NavigationDragInProgress() const;

    // Draws the background and the tiles (what a paint shows).
    virtual void DrawTiles(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // Fills the view with the document background colour of the options.
    void FillBackground(QPainter& painter) const;
    // The tile's frame scaled into its destination, with the corner texts when shown.
    void DrawTileImage(QPainter& painter, int tile, int frame, double labelZoom);
    // The same with the corner texts chosen by the caller and the zoom their zoom line shows (a
    // negative zoom shows its magnitude and keeps only the top corners' lines).
    void DrawTileImage(QPainter& painter, int tile, int frame, double labelZoom, bool cornerTexts, double textZoom);
    // The overlays of the tile's frame over its image (selection outline, annotations); a view
    // that draws lines of its own between the ruler and the rest draws the ruler first.
    void DrawTileOverlays(QPainter& painter, int tile, int frame, bool withRuler = true);
    void DrawTileRuler(QPainter& painter, int tile, int frame);

private:
    void ConnectToDocument();
    int CurrentTool() const;
    void InstallNavigationTools();
    void InstallSelectionTools();
    void InstallMeasurementTools();
    void ToolMouseDown(int tool, Qt::KeyboardModifiers keys, int x, int y);
    void ToolMouseUp(int tool, Qt::KeyboardModifiers keys, int x, int y);
    void ToolMouseMove(Qt::KeyboardModifiers keys, int x, int y);
    // The tool a right or middle button runs for the current tool; negative: none.
    int MappedButtonTool(Qt::MouseButton button) const;
    bool PressReachesSeries(int x, int y);
    bool UpdateToolCursorAt(CDicomSeries* series, QPoint point);
    void SyncClientRect();

protected:
    MCDocument& m_Document;
    MCAppState& m_State;
    CCommandTable& m_Commands;

private:
    ViewportLayout m_Layout;
    bool m_bLeftDown = false;
    bool m_bMiddleDown = false;
    bool m_bRightDown = false;
    // The tools by id, in the order moves and releases are offered to them.
    std::vector<std::pair<int, std::unique_ptr<MCMouseTool>>> m_Tools;
    QRect m_rcRubberBand;  // client pixels, left/top to right/bottom inclusive
    int m_nPhase = 0;      // dash phase of the rubber band, 0..11
    int m_nRubberBandTimer = 0;
    QBasicTimer m_SelectionTimer;
    QPoint m_ptLastMouse;
    QSize m_LastShownSize;  // the size of the last show that fitted the tiles
};
