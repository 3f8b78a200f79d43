/*
 * Converts between a slice's place in its stack and a pixel line in the reformatted images.
 * AxialPosition gives the position that CrossingInTile turns into a point through SliceLineInSide;
 * SelectionFromDrag goes the other way through FrameFromSideLine. Nothing is stored between calls,
 * so the caller passes the stack and the plane sizes each time.
 */
#include "render/MprGeometry.h"

#include <algorithm>

int AxialPosition(const MprStack& stack, int currentIndex)
{
    if (stack.count <= 0)
        return 0;
    const int offset = currentIndex - stack.first;
    // With 10 frames from index 20, ascending, frame 22 has offset 2 and position 9 - 2 = 7.
    const int a = stack.ascending ? (stack.count - 1) - offset : offset;
    return std::clamp(a, 0, stack.count - 1);
}

std::optional<int> SliceLineInSide(int axial, int count, int side)
{
    if (count < 2 || side < 2)
        return std::nullopt;
    const unsigned a = static_cast<unsigned>(std::clamp(axial, 0, count - 1));
    return static_cast<int>(a * static_cast<unsigned>(side - 1) / static_cast<unsigned>(count - 1));
}

std::optional<int> FrameFromSideLine(const MprStack& stack, int line, int side)
{
    if (stack.count < 2 || side < 2)
        return std::nullopt;
    const unsigned l = static_cast<unsigned>(std::clamp(line, 0, side - 1));
    int i = static_cast<int>(static_cast<unsigned>(stack.count - 1) * l / static_cast<unsigned>(side - 1)) + stack.first;
    if (stack.ascending)
        i = stack.first + stack.last - i;
    return i;
}

std::optional<QPoint> CrossingInTile(int tile, const MprPlanes& p)
{
    switch (tile) {
    case MprAcquired:
        return QPoint(p.sagittal, p.coronal);
    case MprCoronal:
        if (const auto r = SliceLineInSide(p.axial, p.count, p.coronalHeight))
            return QPoint(p.sagittal, *r);
        return std::nullopt;
    case MprSagittal:
        if (p.ultrasound) {
            // The slices run from right to left here, so position 0 of 10 lies in column 99 of a
            // width of 100.
            if (const auto q = SliceLineInSide(p.count - 1 - p.axial, p.count, p.sagittalWidth))
                return QPoint(*q, p.coronal);
            return std::nullopt;
        }
        if (const auto r = SliceLineInSide(p.axial, p.count, p.sagittalHeight))
            return QPoint(p.coronal, *r);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

MprSelection SelectionFromDrag(int tile, QPoint point, const MprStack& stack, const MprPlanes& p)
{
    // Fields that the tile doesn't set stay empty, meaning the drag leaves that series alone; the
    // scout tile sets none.
    MprSelection selection;
    switch (tile) {
    case MprAcquired:
        selection.coronal = point.y();
        selection.sagittal = point.x();
        break;
    case MprCoronal:
        selection.frame = FrameFromSideLine(stack, point.y(), p.coronalHeight);
        selection.sagittal = point.x();
        break;
    case MprSagittal:
        if (p.ultrasound) {
            // The slices run right to left over the columns.
            if (p.sagittalWidth >= 2)
                selection.frame = FrameFromSideLine(stack, p.sagittalWidth - 1 - point.x(), p.sagittalWidth);
            selection.coronal = point.y();
        } else {
            selection.frame = FrameFromSideLine(stack, point.y(), p.sagittalHeight);
            selection.coronal = point.x();
        }
        break;
    default:
        break;
    }
    return selection;
}
