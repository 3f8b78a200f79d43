#pragma once
// The selection tools: rectangle, circle, ellipse, free hand, polygon, magic wand and eye
// dropper. Each hands its shape, in image pixels, to the series' region operations of the
// combination the keys chose at the press (render/SelectionMath), on the frames the
// document's "Apply Selection To Range" switch names; the view then repaints and its outline
// animation follows the new selection.
#include "pixel/MCRegion.h"
#include "render/SelectionMath.h"
#include "views/tools/MouseTool.h"

#include <QPoint>
#include <QRect>

class CDicomSeries;

// What every selection tool shares: the mode chosen at the press, the series of a tile and the
// repaint after an application.
class CSelectionTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
protected:
    // Chooses the mode from the keys; a New mode repaints at once (the old outline goes).
    void ChooseMode(Qt::KeyboardModifiers keys);
    CDicomSeries* SeriesAt(QPoint point) const;
    // The repaint and outline animation after the series changed its selection.
    void Applied() const;

    SelectMode m_Mode = SelectMode::New;
};

// Rectangle, circle and ellipse: a drag from the press to the release.
class CShapeSelectTool : public CSelectionTool {
public:
    enum class Shape { Rectangle, Circle, Ellipse };
    CShapeSelectTool(CImageView& view, Shape shape) : CSelectionTool(view), m_Shape(shape) {}
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override;
    bool InProgress() const override { return m_bDrag; }
    void Reset() override { m_bDrag = false; }

private:
    // The client rectangle of the shape for the pointer at point.
    QRect ShapeFor(QPoint point) const;

    Shape m_Shape;
    bool m_bDrag = false;
    QPoint m_ptAnchor;
    QRect m_rcShape;  // client pixels, left/top to right/bottom inclusive
};

// Free hand: the points of the drag, the gaps between them filled, closed at the release.
class CFreeHandSelectTool : public CSelectionTool {
public:
    using CSelectionTool::CSelectionTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override;
    bool InProgress() const override { return m_bDrag; }
    void Reset() override;

private:
    bool m_bDrag = false;
    QPoint m_ptAnchor;
    MCRegion m_Collector;  // client points while drawing
};

// Polygon: a vertex per left click, a rubber line to the pointer, closed by the right button
// (three vertices or more) and abandoned by Escape.
class CPolygonSelectTool : public CSelectionTool {
public:
    using CSelectionTool::CSelectionTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    bool RightPress(QPoint point, Qt::KeyboardModifiers keys) override;
    bool Key(QKeyEvent& event) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override;
    bool InProgress() const override { return m_bInProgress; }
    void Reset() override;
    int VertexCount() const { return m_Collector.GetPointCount(); }

private:
    bool m_bInProgress = false;
    QPoint m_ptRubberEnd{-1, -1};
    MCRegion m_Collector;  // client vertices
};

// Magic wand and eye dropper: a press picks the pixel under the pointer.
class CPickSelectTool : public CSelectionTool {
public:
    CPickSelectTool(CImageView& view, bool magicWand) : CSelectionTool(view), m_bMagicWand(magicWand) {}
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override;
    bool HandlesOwnRelease() const override { return true; }

private:
    bool m_bMagicWand;
};
