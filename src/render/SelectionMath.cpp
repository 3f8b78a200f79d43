/*
 * Small pure functions that turn keys and pointer positions into shape sizes and split an outline
 * into two colours. They keep no state: the caller supplies the phase, and raising it by one
 * between repaints moves the ants one pixel along x + y.
 */
#include "render/SelectionMath.h"

#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cmath>

SelectMode SelectModeFromKeys(bool shift, bool ctrl)
{
    if (shift && ctrl)
        return SelectMode::Intersect;
    if (shift)
        return SelectMode::Add;
    return ctrl ? SelectMode::Subtract : SelectMode::New;
}

RegionRect SpannedRect(QPoint a, QPoint b)
{
    return RegionRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

int CircleRadius(QPoint centre, QPoint point)
{
    return platform::TruncateToInt(std::hypot(double(point.x() - centre.x()), double(point.y() - centre.y())) + 0.5);
}

int ImageRadius(int screenRadius, double zoom)
{
    // A radius of 10 at zoom 4 gives 2.5 + 0.5, so 3 image pixels.
    return platform::TruncateToInt(screenRadius / (zoom > 0 ? zoom : 1.0) + 0.5);
}

int CircleCornerMark(int radius)
{
    return std::min(radius, 10);
}

int EllipseCornerMark(int width, int height)
{
    return std::min({width / 2, height / 2, 10});
}

bool IsAntWhite(int x, int y, int phase)
{
    // The sum is widened first so that it cannot overflow int. With x + y = 0, phase 0 leaves 6
    // (black) and phase 1 leaves 5 (white).
    const long long remainder = (static_cast<long long>(x) + y - phase + 6) % 12;
    return remainder >= 0 && remainder <= 5;
}

void SplitAnts(const std::vector<RegionPoint>& points, int ox, int oy, int phase, std::vector<QPoint>& white,
               std::vector<QPoint>& black)
{
    // Clearing lets a caller pass the same vectors again and reuse their storage.
    white.clear();
    black.clear();
    for (const RegionPoint& p : points) {
        const QPoint screen(p.x + ox, p.y + oy);
        (IsAntWhite(screen.x(), screen.y(), phase) ? white : black).push_back(screen);
    }
}
