#pragma once
// The Series tab: a grid of tiles, each showing the current frame of a series of its own. The
// active tile's series is the document's current series, so every tool and command acts on it.
// Tiles hold series by serial id (never pointers) and find them again through the document;
// the assignment of every tile position ever laid out is kept, so shrinking the grid and
// growing it again restores it. Over the other tiles of the current series' study the view
// draws where the current slice cuts them (cross-reference lines).
#include "views/ImageView.h"

#include <QPoint>
#include <vector>

class QMenu;

// What a tile shows: a series by id and the size of its image. An empty slot is all zero.
struct TileSlot {
    bool used = false;
    int id = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TileSlot&, const TileSlot&) = default;
};

class CSeriesView : public CImageView {
    Q_OBJECT
public:
    CSeriesView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent = nullptr);
    ~CSeriesView() override;

    // --- Tiles.
    CDicomSeries* GetTileSeries(int tile) const override;
    int GetTileSeriesId(int tile) const override;
    int GetTileFrame(int tile) const override;
    int GetActiveTile() const override { return m_nActiveTile; }
    // Makes a tile active without touching the current series (the caller does).
    void SetActiveTile(int tile) { m_nActiveTile = tile; }
    // The first tile showing the series (by identity); -1 when none does.
    int TileOfSeries(const CDicomSeries* series) const;
    const std::vector<TileSlot>& Slots() const { return m_Slots; }
    const std::vector<TileSlot>& SavedSlots() const { return m_SavedSlots; }

    // --- Layout.
    void UpdateLayout(bool redraw) override;
    void UpdateLayoutAndFit() override;
    // The Tiles Layout dialog's grid change: ResizeGrid.
    void SetTileGrid(unsigned rows, unsigned columns, unsigned span) override;
    void OnSeriesChanged(bool refit) override;
    void FitAllTiles() override;
    // Every tile shows its own series' current frame: a frame change only repaints.
    void ShowCurrentFrame(const CDicomSeries* series) override;
    // Rows and columns clamped to 1..16; restores the saved slots of the positions laid out.
    virtual void ResizeGrid(unsigned rows, unsigned columns, unsigned span);

    // --- Placing series.
    // Into the tile under the client point (its frame border, 2 pixels, included).
    virtual void DropSeriesOnTile(int x, int y, CDicomSeries* series);
    // Into the first free tile (or, without duplicates, the tile already showing it), growing
    // the grid by a row or a column when none is free.
    virtual void ShowSeriesInFreeTile(CDicomSeries* series, bool allowDuplicate);
    void EmptyTile(int tile);
    // The document closed a series, or all of them.
    void RemoveSeries(int id);
    void ClearAllTiles();

    // --- Commands of the context menu and the View menu, with their update rules.
    void OnEmptyTile();
    void OnEmptyAllTiles();
    void OnCloseSeries();
    // Moves the right-clicked tile's series to the tile chosen in the Select Tile dialog.
    void OnSendSeriesToTile();
    // Puts the series chosen in the Select series dialog into the right-clicked tile.
    void OnLoadSeries();
    bool HasAnySeries() const;
    bool ActiveTileShowsSeries() const;
    bool AnyTileUsed() const;
    bool m_bCrossReferenceLines = true;
    // The menu of the last right click (its point is DropPoint()); null before the first.
    QMenu* ContextMenu() const { return m_pContextMenu; }

    // --- Drop hover, set by the thumbnail strip while a thumbnail is dragged over the view.
    void SetDropHover(bool hover, const QPoint& point);
    bool IsDropHover() const { return m_bDropHover; }
    const QPoint& DropPoint() const { return m_ptDrop; }
    // The tile marked while the Select Tile dialog is open, -1 otherwise.
    int HighlightTile() const { return m_nHighlightTile; }

    void DrawTiles(QPainter& painter) override;
    virtual void DrawCrossReferenceLines(QPainter& painter, int frame, int tile);

    // The first tile whose rectangle grown by 2 pixels holds the point strictly inside; -1.
    int TileUnderPoint(int x, int y) const;

Q_SIGNALS:
    // The thumbnail strip repaints (without erasing).
    void ThumbnailsInvalidated();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Reads "SeriesView Tiles Layout" and lays the grid out.
    void ResizeGridFromProfile();
    void PutSeriesIntoTile(int tile, int id);
    // Gives a used slot its series' current image size and fits the tile to it.
    void FitSlotToItsSeries(int tile);
    // Makes the first used tile active and its series current; false when none is used.
    bool ActivateFirstUsedTile();
    void ShowContextMenu(const QPoint& point);
    // The display bitmaps the tiles are about to draw, built in parallel where missing.
    void PrepareTileBitmaps();
    // A right click on an annotation item or one of its points, on an ROI, or while a polygon
    // is being drawn goes to the tools instead of opening the menu.
    bool RightClickIsForTools(const QPoint& point) const;

    int m_nActiveTile = -1;
    std::vector<TileSlot> m_Slots;
    std::vector<TileSlot> m_SavedSlots;
    bool m_bDropHover = false;
    QPoint m_ptDrop;
    int m_nHighlightTile = -1;
    QMenu* m_pContextMenu = nullptr;
};
