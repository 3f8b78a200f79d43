/*
 * Finds where one image's plane meets another and turns that into points to draw. ProjectImageOnto
 * hands the geometry of two headers to a CScoutCalc; once the caller has the four projected
 * corners in client pixels, CrossReferenceMark reduces them to a closed outline or a two-point
 * line. HasImageGeometry looks at the three texts only, so it can accept an image that
 * ProjectImageOnto turns down for lacking rows or columns.
 */
#include "render/ReferenceLines.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "render/CornerTexts.h"
#include "series/ScoutCalc.h"

#include <algorithm>

namespace {

QPoint Midpoint(const QPoint& a, const QPoint& b)
{
    return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
}

long long SquaredLength(const QPoint& a, const QPoint& b)
{
    // Comparing squares saves the root; 64 bits are needed because a side of 50000 pixels already
    // squares beyond int.
    const long long dx = b.x() - a.x(), dy = b.y() - a.y();
    return dx * dx + dy * dy;
}

} // namespace

QPoint ClampIntoRect(const QPoint& p, const ViewRect& r)
{
    // std::clamp requires low <= high; the inner max collapses an inverted rectangle onto its left
    // or top edge.
    return QPoint(std::clamp(p.x(), r.left, std::max(r.left, r.right)), std::clamp(p.y(), r.top, std::max(r.top, r.bottom)));
}

std::vector<QPoint> CrossReferenceMark(const ProjectedCorners& corners, bool parallel, const ViewRect& destination)
{
    const QPoint& topLeft = corners[0];
    const QPoint& topRight = corners[1];
    const QPoint& bottomLeft = corners[2];
    const QPoint& bottomRight = corners[3];
    if (parallel)
        return {topLeft, topRight, bottomRight, bottomLeft, topLeft};
    QPoint from, to;
    // Corners (0,0), (100,0), (0,4), (100,4) give 16 < 10000, so the line runs from (0,2) to
    // (100,2). Equal sides take the other branch.
    if (SquaredLength(topLeft, bottomLeft) < SquaredLength(topLeft, topRight)) {
        from = Midpoint(topLeft, bottomLeft);
        to = Midpoint(topRight, bottomRight);
    } else {
        from = Midpoint(topLeft, topRight);
        to = Midpoint(bottomLeft, bottomRight);
    }
    return {ClampIntoRect(from, destination), ClampIntoRect(to, destination)};
}

bool ProjectImageOnto(const CDicomHeader& shown, const CDicomHeader& cutting, CScoutCalc& calc)
{
    struct Geometry {
        QString position, orientation, spacing;
        uint32_t columns = 0, rows = 0;
    };
    auto read = [](const CDicomHeader& h, Geometry& g) {
        g.position = ElementText(h, 0x0020, 0x0032);
        g.orientation = ElementText(h, 0x0020, 0x0037);
        g.spacing = ElementText(h, 0x0028, 0x0030);
        const CDicomTag* columns = h.FindTag(0x0028, 0x0011);
        const CDicomTag* rows = h.FindTag(0x0028, 0x0010);
        if (g.position.isEmpty() || g.orientation.isEmpty() || g.spacing.isEmpty() || !columns || !rows)
            return false;
        // A negative count becomes 0 here; cast directly it would wrap to a huge unsigned size.
        g.columns = static_cast<uint32_t>(std::max(0, columns->GetIntValue()));
        g.rows = static_cast<uint32_t>(std::max(0, rows->GetIntValue()));
        return true;
    };
    Geometry a, b;
    if (!read(shown, a) || !read(cutting, b))
        return false;
    return calc.Compute(a.position, a.orientation, a.spacing, a.columns, a.rows, b.position, b.orientation, b.spacing,
                        b.columns, b.rows);
}

bool HasImageGeometry(const CDicomHeader& image)
{
    return !ElementText(image, 0x0020, 0x0032).isEmpty() && !ElementText(image, 0x0020, 0x0037).isEmpty()
           && !ElementText(image, 0x0028, 0x0030).isEmpty();
}
