#pragma once
// The MPR tab: four planes of the document's current series in a 2 x 2 grid under a caption
// strip: its scout, the acquired series, and the coronal and sagittal series reformatted from
// its current stack. Over the scout it outlines where the current slice (optionally every
// slice) cuts it; over the three orthogonal planes it draws the slice-position lines, whose
// crossing can be dragged to choose the slices the other planes show. The wheel steps the
// active plane.
#include "render/MprGeometry.h"
#include "views/ImageView.h"

#include <optional>

class CMPRView : public CImageView {
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 22;

    CMPRView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent = nullptr);
    ~CMPRView() override;

    CDicomSeries* GetTileSeries(int tile) const override;
    int GetTileFrame(int tile) const override;
    int GetActiveTile() const override { return m_nActiveTile; }
    CDicomSeries* GetActiveSeries() const { return GetTileSeries(m_nActiveTile); }

    void UpdateLayout(bool redraw) override;
    void UpdateLayoutAndFit() override;
    void SetTileGrid(unsigned rows, unsigned columns, unsigned span) override;
    void OnSeriesChanged(bool refit) override;
    void FitAllTiles() override;
    void ShowCurrentFrame(const CDicomSeries* series) override;
    virtual void ResizeGrid(unsigned rows, unsigned columns, unsigned span);

    // The reformatted planes' window moves four times as fast per pixel.
    double LevelWindowStepFactor() const override { return 4.0; }
    void DrawTiles(QPainter& painter) override;
    void DrawLocalizerLines(QPainter& painter);
    void DrawSlicePositionLines(QPainter& painter, int tile);

    // The geometry of the planes now; empty unless tiles 1 to 3 have series, 2 and 3 with images.
    std::optional<MprPlanes> Planes() const;
    MprStack Stack() const;
    // The tile of the point when the point lies within 10 image pixels of its crossing; -1.
    int CrossingTileAt(int x, int y) const;
    // Applies a drag of the crossing in a tile to client point (x, y).
    void DragReferenceLinesTo(int tile, int x, int y);

    bool m_bAllLocalizerLines = false;
    bool m_bCrossReferenceLines = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_nActiveTile = -1;
};
