/*
 * Keeps the plane a press grabbed in m_nTile; while it is not negative, Move and Release pass
 * their points through UpdateAt to the view.
 */
#include "views/tools/ReferenceDragTool.h"

#include "views/MprView.h"

CReferenceDragTool::CReferenceDragTool(CMPRView& view) : MCMouseTool(view), m_Mpr(view) {}

void CReferenceDragTool::Press(QPoint point, Qt::KeyboardModifiers)
{
    m_nTile = m_Mpr.CrossingTileAt(point.x(), point.y());
    if (m_nTile >= 0)
        UpdateAt(point);
}

void CReferenceDragTool::UpdateAt(QPoint point)
{
    // Only over the plane the drag started in.
    if (m_Mpr.TileFromPoint(point.x(), point.y()) != m_nTile)
        return;
    m_Mpr.DragReferenceLinesTo(m_nTile, point.x(), point.y());
}

void CReferenceDragTool::Move(QPoint point, Qt::KeyboardModifiers)
{
    if (m_nTile >= 0)
        UpdateAt(point);
}

void CReferenceDragTool::Release(QPoint point, Qt::KeyboardModifiers)
{
    // The last point goes first, because UpdateAt compares its tile with m_nTile, which the next
    // line clears.
    if (m_nTile >= 0)
        UpdateAt(point);
    m_nTile = -1;
}
