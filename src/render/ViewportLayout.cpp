/*
 * Turns a client rectangle and a mode into tile rectangles, then works out for each tile which
 * image pixels are shown and where they land. Rebuild creates the tiles and calls Layout, which
 * hands one rectangle per tile to PlaceTile; that stores it, picks a zoom and lets SetZoom derive
 * the source and destination rectangles. Tile indices follow the order in which Layout places
 * them, so Rebuild's count and Layout's loop must agree. Rebuild has to run after a change of
 * mode, rows, columns or span, while a changed client rectangle needs only Layout.
 */
#include "render/ViewportLayout.h"

#include <algorithm>

namespace {

// trunc(numerator x 1000 / denominator) / 1000: a zoom to three decimals, rounded down.
double ThousandthsZoom(int numerator, int denominator)
{
    // Widened to long long before the multiplication so large sizes cannot overflow int. For
    // example 301 / 512 gives 301000 / 512 = 587, so 0.587.
    return static_cast<double>(static_cast<long long>(numerator) * 1000 / denominator) / 1000.0;
}

// One axis of SetZoom: (dest first, dest last, source first, source last).
void ZoomAxis(int tileFirst, int tileLast, int imageSize, double zoom, int& destFirst, int& destLast,
              int& sourceFirst, int& sourceLast)
{
    const int tileSize = tileLast - tileFirst;
    // Tile 0 to 100 with a 50 pixel image at zoom 1 draws 50 pixels: destination 25 to 75, source
    // 0 to 49.
    const int drawn = static_cast<int>(imageSize * zoom + 0.5);
    if (drawn < tileSize) {
        destFirst = tileFirst + (tileSize - drawn) / 2;
        destLast = destFirst + drawn;
        sourceFirst = 0;
        sourceLast = imageSize - 1;
        return;
    }
    destFirst = tileFirst;
    destLast = tileLast;
    // Tile 0 to 100 with a 400 pixel image at zoom 0.5 has room for 200 image pixels: source 100
    // to 299. If the image is not larger than the visible part, the start is held at 0 instead of
    // going negative.
    const int visible = static_cast<int>(tileSize / zoom + 0.5);
    sourceFirst = imageSize > visible ? (imageSize - visible) >> 1 : 0;
    sourceLast = sourceFirst + visible - 1;
}

} // namespace

void TileState::SetZoom(double zoomX, double zoomY)
{
    if (m_nImageWidth == 0 || m_nImageHeight == 0) {
        m_rcDest = m_rcTile;
        m_rcSource = m_rcTile;
        return;
    }
    ZoomAxis(m_rcTile.left, m_rcTile.right, m_nImageWidth, zoomX, m_rcDest.left, m_rcDest.right,
             m_rcSource.left, m_rcSource.right);
    ZoomAxis(m_rcTile.top, m_rcTile.bottom, m_nImageHeight, zoomY, m_rcDest.top, m_rcDest.bottom,
             m_rcSource.top, m_rcSource.bottom);
}

double TileState::FitZoom() const
{
    if (m_nImageWidth == 0 || m_nImageHeight == 0)
        return 1.0;
    const double zx = ThousandthsZoom(m_rcTile.Width() + 1, m_nImageWidth);
    const double zy = ThousandthsZoom(m_rcTile.Height() + 1, m_nImageHeight);
    // The smaller axis zoom keeps the aspect ratio, and the 1.0 prevents enlargement.
    return std::min({zx, zy, 1.0});
}

void TileState::FitToTile()
{
    m_dZoomX = m_dZoomY = FitZoom();
    SetZoom(m_dZoomX, m_dZoomY);
}

void ViewportLayout::Clear()
{
    m_Tiles.clear();
    m_nRows = m_nColumns = m_nSpan = 1;
    m_nFirstItem = m_nItemCount = 0;
    m_rcClient = ViewRect{};
}

// The layout keeps ownership; the pointer dangles once Clear or Rebuild drops the tiles.
TileState* ViewportLayout::GetTile(int index) const
{
    if (index < 0 || index >= TileCount())
        return nullptr;
    return m_Tiles[static_cast<size_t>(index)].get();
}

void ViewportLayout::Rebuild()
{
    m_Tiles.clear();
    int count = 0;
    if (m_nMode == ThreePanes) {
        count = 3;
    } else if (m_nMode == FourPanes) {
        count = 4;
    } else {
        // Counts the cells that Layout does not skip: 3 x 3 with span 2 gives 9 - 4 + 1 = 6.
        for (unsigned i = 0; i < m_nRows; ++i)
            for (unsigned j = 0; j < m_nColumns; ++j)
                if ((i == 0 && j == 0) || i >= m_nSpan || j >= m_nSpan)
                    ++count;
    }
    for (int i = 0; i < count; ++i)
        m_Tiles.push_back(std::make_unique<TileState>());
    // New tiles have no image size yet, so this gives them zoom 1 and both rectangles equal to the
    // tile. They need fitting again once the image size is known.
    Layout(true);
}

void ViewportLayout::PlaceTile(int index, const ViewRect& rect, bool fit)
{
    TileState* tile = GetTile(index);
    if (!tile)
        return;
    // Stored before FitZoom and SetZoom, which both read it.
    tile->m_rcTile = rect;
    const double zoom = fit ? tile->FitZoom() : tile->Zoom();
    tile->m_dZoomX = tile->m_dZoomY = zoom;
    tile->SetZoom(zoom, zoom);
}

void ViewportLayout::Layout(bool fit)
{
    const int l = m_rcClient.left, t = m_rcClient.top, r = m_rcClient.right, b = m_rcClient.bottom;
    if (m_nMode == ThreePanes) {
        // A client of 1004 x 804 at the origin gives w = 600 and h = 480: panes from 4 to 598 and
        // 602 to 1000 on top, and the third across the full width from 482 to 800.
        const int w = (r - l - 4) * 60 / 100;
        const int h = (b - t - 4) * 60 / 100;
        PlaceTile(0, {l + 4, t + 4, w - 2, h - 2}, fit);
        PlaceTile(1, {w + 2, t + 4, r - 4, h - 2}, fit);
        PlaceTile(2, {l + 4, h + 2, r - 4, b - 4}, fit);
        return;
    }
    if (m_nMode == FourPanes) {
        const int w3 = (r - l - 4) / 3;
        const int h = (b - t - 4) * 60 / 100;
        PlaceTile(0, {l + 4, t + 4, w3 - 2, h - 2}, fit);
        PlaceTile(1, {w3 + 1, t + 4, 2 * w3 - 2, h - 2}, fit);
        // Index 2 is the wide bottom pane, as with three panes; index 3 is the top right one.
        PlaceTile(2, {l + 4, h + 2, r - 4, b - 4}, fit);
        PlaceTile(3, {2 * w3 + 1, t + 4, r - 4, h - 2}, fit);
        return;
    }
    // Returning here leaves the old rectangles and zooms in place. The size test must precede the
    // unsigned casts below, where a negative extent would become huge.
    if (m_nRows == 0 || m_nColumns == 0 || r - l < 4 || b - t < 4)
        return;
    const unsigned cw = static_cast<unsigned>(r - l - 4) / m_nColumns;
    const unsigned rh = static_cast<unsigned>(b - t - 4) / m_nRows;
    if (cw == 0 || rh == 0)
        return;
    const int h2 = (b - t - 4) / 2;
    const int w2 = (r - l - 4) / 2;
    // The spanning tile gets half the height here, where the general loop would give it two
    // thirds. The next case does the same for the width.
    if (m_nRows == 3 && m_nColumns == 2 && m_nSpan == 2) {
        PlaceTile(0, {l + 4, t + 4, r - 4, h2 - 2}, fit);
        PlaceTile(1, {l + 4, h2 + 2, w2 - 2, b - 4}, fit);
        PlaceTile(2, {w2 + 2, h2 + 2, r - 4, b - 4}, fit);
        return;
    }
    if (m_nRows == 2 && m_nColumns == 3 && m_nSpan == 2) {
        PlaceTile(0, {l + 4, t + 4, w2 - 2, b - 4}, fit);
        PlaceTile(1, {w2 + 2, t + 4, r - 4, h2 - 2}, fit);
        PlaceTile(2, {w2 + 2, h2 + 2, r - 4, b - 4}, fit);
        return;
    }
    int next = 0;
    const int columnWidth = static_cast<int>(cw), rowHeight = static_cast<int>(rh);
    for (unsigned i = 0; i < m_nRows; ++i) {
        for (unsigned j = 0; j < m_nColumns; ++j) {
            const bool first = i == 0 && j == 0;
            // These cells are covered by the first tile; next does not advance for them, which
            // keeps indices contiguous.
            if (!first && i < m_nSpan && j < m_nSpan)
                continue;
            const int x0 = l + 2 + static_cast<int>(j) * columnWidth;
            const int y0 = t + 2 + static_cast<int>(i) * rowHeight;
            int x1 = x0 + (first ? static_cast<int>(m_nSpan) : 1) * columnWidth;
            int y1 = y0 + (first ? static_cast<int>(m_nSpan) : 1) * rowHeight;
            // The last column and row end at the client edge and so absorb the division remainder:
            // 1004 pixels in 3 columns gives width 333, and the last cell runs from 668 to 1002
            // instead of 1001.
            if (j == m_nColumns - 1)
                x1 = r - 2;
            if (i == m_nRows - 1)
                y1 = b - 2;
            PlaceTile(next++, {x0 + 2, y0 + 2, x1 - 2, y1 - 2}, fit);
        }
    }
}
