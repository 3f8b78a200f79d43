#pragma once
// The probe (Color Picker Tool): the column, row and value of the pixel under the pointer,
// written beside the pointer over the tile it points at, following every move.
#include "views/tools/MouseTool.h"

class CProbeTool : public MCMouseTool {
public:
    using MCMouseTool::MCMouseTool;
    // A press reads nothing more; the release repaints at once.
    void Press(QPoint point, Qt::KeyboardModifiers keys) override;
    void Release(QPoint point, Qt::KeyboardModifiers keys) override;
    bool HandlesOwnRelease() const override { return true; }
    void Hover(QPoint point, Qt::KeyboardModifiers keys) override;
    void PaintOverlay(QPainter& painter) const override;
    std::optional<QCursor> Cursor(bool) const override;
    void Reset() override;
    // The pointer the read-out follows (client pixels; outside the view: none shown).
    QPoint Pointer() const { return m_ptPointer; }

private:
    QPoint m_ptPointer{-1, -1};
};
