#pragma once
// The navigation tools: Pan, Level-Window, Zoom In/Out, Zoom Window, Dynamic Zoom, and the
// movie tool, whose press only ends the movie. Their arithmetic is render/NavigationMath.
#include "ui/ProgramCursors.h"
#include "views/tools/MouseTool.h"

#include <QPoint>

class CDicomSeries;

// Drags the shown part of the image with the pointer.
class CPanTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool buttonDown) const override;
    bool InProgress() const override { return m_bDrag; }
    void Reset() override { m_bDrag = false; }

private:
    bool m_bDrag = false;
    QPoint m_ptAnchor;
};

// Right widens the window, down raises the level; only the current frame changes until the
// release commits the window through the document.
class CLevelWindowTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override { return ProgramCursor(CursorLevelWindow); }
    bool InProgress() const override { return m_bDrag; }
    bool HoldsRedraws() const override { return m_bDrag; }
    void Reset() override { m_bDrag = false; }

private:
    // The series the drag acts on at a point; null when it has no image to adjust.
    CDicomSeries* SeriesAt(QPoint point) const;

    bool m_bDrag = false;
    QPoint m_ptAnchor;
    int m_nDragLevel = 0;
    int m_nDragWidth = 0;
};

// A click zooms in by one step, a Ctrl-click out, centred on the clicked image point.
class CZoomTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override;
    bool HandlesOwnRelease() const override { return true; }
};

// A dashed band dragged over the tile; the release zooms so the band fills the tile.
class CZoomWindowTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override { return QCursor(Qt::CrossCursor); }
    bool InProgress() const override { return m_bDrag; }
    void Reset() override;

private:
    bool m_bDrag = false;
    QPoint m_ptAnchor;
};

// Up zooms in, down out, around the image point under the press.
class CDynamicZoomTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override { return ProgramCursor(CursorDynamicZoom); }
    bool InProgress() const override { return m_bDrag; }
    void Reset() override { m_bDrag = false; }

private:
    bool m_bDrag = false;
    QPoint m_ptAnchor;
    QPoint m_ptFixed;  // image pixels
};

// The tool while a movie plays: a press sets the current tool back to Pan, which ends the
// movie; nothing else happens.
class CMovieTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    std::optional<QCursor> Cursor(bool) const override { return ProgramCursor(CursorMovie); }
};
