#pragma once
// The drag of the multiplanar view's slice-position crossing: from a press on the crossing of
// a plane to the release, the point over that plane chooses the slices of the other planes;
// over another plane nothing changes. The arithmetic is in render/MprGeometry.
#include "ui/ProgramCursors.h"
#include "views/tools/MouseTool.h"

class CMPRView;

class CReferenceDragTool : public MCMouseTool {
public:
    // The tool's id among the view's tools (no menu command chooses it).
    static constexpr int kId = -2;

    explicit CReferenceDragTool(CMPRView& view);
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Move(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    bool InProgress() const override { return m_nTile >= 0; }
    std::optional<QCursor> Cursor(bool) const override { return ProgramCursor(CursorCrossReference); }
    void Reset() override { m_nTile = -1; }
    int DragTile() const { return m_nTile; }

private:
    void UpdateAt(QPoint point);

    CMPRView& m_Mpr;
    int m_nTile = -1;  // the plane the drag started in; -1 when none
};
