#pragma once
// The tile arrangement of an image view: a grid whose first tile may span several cells, or
// three or four panes; and per tile the zoom, the image pixels shown (source) and where they
// go in the view (destination). Integer arithmetic except the zoom; the rounding is part of
// the behaviour, because the views' coordinate transforms and hit tests read these rectangles.
#include <memory>
#include <vector>

// A rectangle as the views keep it: left, top, right, bottom. Tile and destination rectangles
// are client pixels; a source rectangle's right and bottom are the last shown column and row.
struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct TileState {
    double m_dZoomX = 1.0;
    double m_dZoomY = 1.0;  // every writer keeps it equal to m_dZoomX
    ViewRect m_rcTile;
    ViewRect m_rcSource;
    ViewRect m_rcDest;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;

    // Computes the destination and source rectangles for the zooms (the caller stores the
    // zoom members first): a drawn size smaller than the tile is centred, a larger one fills
    // the tile and shows the middle of the image.
    void SetZoom(double zoomX, double zoomY);
    // The zoom at which the image fits the tile, never above 1; 1 without image size.
    double FitZoom() const;
    // Both zooms to FitZoom, then SetZoom.
    void FitToTile();
    double Zoom() const { return m_dZoomX < m_dZoomY ? m_dZoomX : m_dZoomY; }
};

class ViewportLayout {
public:
    enum Mode { Grid = 0, ThreePanes = 1, FourPanes = 2 };

    ViewRect m_rcClient;
    unsigned m_nRows = 1;
    unsigned m_nColumns = 1;
    unsigned m_nSpan = 1;
    int m_nFirstItem = 0;  // kept for the owner (the image view's first visible frame)
    int m_nItemCount = 0;  // kept for the owner (the frame count)
    int m_nMode = Grid;
    std::vector<std::unique_ptr<TileState>> m_Tiles;

    // Deletes the tiles; rows, columns and span back to 1, first item and count 0, empty
    // rectangle; the mode stays.
    void Clear();
    TileState* GetTile(int index) const;
    int TileCount() const { return static_cast<int>(m_Tiles.size()); }
    // New tiles for the mode (rows x columns - span^2 + 1 for a grid), then Layout(true).
    void Rebuild();
    // Places the tiles in m_rcClient and sets their zooms: fitted (never enlarged) or kept.
    void Layout(bool fit);

private:
    void PlaceTile(int index, const ViewRect& rect, bool fit);
};
