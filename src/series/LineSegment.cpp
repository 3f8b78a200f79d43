/*
 * Turns two endpoints into the list of pixels between them, one per step along the longer axis.
 * InitScaled and SetEndpoints store endpoints and hand over to RasterizeSegment, while InitCopy
 * takes over the other segment's list if it has one. The endpoints stay even when the list could
 * not be built, so HasPoints tells whether a segment is usable. Code that writes the public
 * endpoint fields directly has to call RasterizeSegment afterwards.
 */
#include "series/LineSegment.h"

#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// The coordinate on the short axis at step `along` of the long axis: start + the rounded share
// of the short extent (t in single precision, 0.5 added in double precision), kept between the
// two ends.
int32_t Interpolate(int64_t along, int64_t alongStart, int64_t alongEnd, int32_t start, int32_t end)
{
    // The divisor is not zero, because RasterizeSegment gets here only when the long axis spans at
    // least two steps.
    const float t = static_cast<float>(std::llabs(along - alongStart)) / static_cast<float>(std::llabs(alongEnd - alongStart));
    int64_t value;
    // The two branches mirror each other so that halves round away from the start in both
    // directions: halfway from 0 to 1 gives 1, and halfway from 0 to -1 gives -1.
    if (end > start)
        value = start + static_cast<int64_t>(std::trunc(static_cast<double>(t * static_cast<float>(int64_t(end) - start)) + 0.5));
    else
        value = start - static_cast<int64_t>(std::trunc(static_cast<double>(t * static_cast<float>(int64_t(start) - end)) + 0.5));
    // An extent too large for exact single precision can round up past the end, hence the clamp.
    const int64_t low = std::min<int64_t>(start, end), high = std::max<int64_t>(start, end);
    return static_cast<int32_t>(std::clamp(value, low, high));
}

} // namespace

CLineSegment::~CLineSegment()
{
    Reset();
    m_Annotations.Clear();
}

void CLineSegment::InitCopy(const CLineSegment* other)
{
    if (!other) {
        // Reset leaves the scale and the last two auxiliary values alone, so they are set here to
        // match a new segment.
        Reset();
        m_dScale = 1.0;
        m_nAux[2] = m_nAux[3] = 0;
        return;
    }
    m_nX0 = other->m_nX0;
    m_nY0 = other->m_nY0;
    m_nX1 = other->m_nX1;
    m_nY1 = other->m_nY1;
    m_dScale = other->m_dScale;
    m_AuxPoint = other->m_AuxPoint;
    for (int i = 0; i < 4; ++i)
        m_nAux[i] = other->m_nAux[i];
    if (!other->HasPoints()) {
        RasterizeSegment();
        return;
    }
    // When memory runs out the endpoints stay copied but the list is empty;
    // CPolyline::StartFromSegment detects this by comparing point counts.
    try {
        m_Points = other->m_Points;
    } catch (const std::bad_alloc&) {
        m_Points.clear();
    }
}

void CLineSegment::InitScaled(double xScale, int x0, int y0, int x1, int y1, double yScale)
{
    // An unset coordinate (-1) stays unset; trunc(-1 x 1.0 + 0.5) would make it 0.
    auto scaled = [](int value, double scale) { return value == -1 ? -1 : platform::TruncateToInt(value * scale + 0.5); };
    m_nX0 = scaled(x0, xScale);
    m_nY0 = scaled(y0, yScale);
    m_nX1 = scaled(x1, xScale);
    m_nY1 = scaled(y1, yScale);
    m_dScale = 1.0;
    m_AuxPoint = {-1, -1};
    for (int32_t& aux : m_nAux)
        aux = 0;
    RasterizeSegment();
}

// Unlike InitScaled, takes the coordinates exactly as given and keeps the scale and auxiliary
// values.
void CLineSegment::SetEndpoints(int x0, int y0, int x1, int y1)
{
    m_Points.clear();
    m_nX0 = x0;
    m_nY0 = y0;
    m_nX1 = x1;
    m_nY1 = y1;
    RasterizeSegment();
}

void CLineSegment::Reset()
{
    m_Points.clear();
    // clear() alone keeps the capacity; this asks for the memory back as well.
    m_Points.shrink_to_fit();
    m_nX0 = m_nY0 = m_nX1 = m_nY1 = -1;
    m_AuxPoint = {-1, -1};
    m_nAux[0] = m_nAux[1] = 0;
}

void CLineSegment::RasterizeSegment()
{
    m_Points.clear();
    if (m_nX0 == -1 || m_nY0 == -1 || m_nX1 == -1 || m_nY1 == -1)
        return;
    // The subtraction is done in 64 bits because the distance between two 32-bit coordinates can
    // exceed 32 bits.
    const int64_t dx = std::llabs(int64_t(m_nX1) - m_nX0);
    const int64_t dy = std::llabs(int64_t(m_nY1) - m_nY0);
    try {
        // Both ends count, hence the + 1: (0,0)-(4,1) gives the five points (0,0), (1,0), (2,1),
        // (3,1), (4,1). Reserving them all makes an oversized line fail here, before any point is
        // stored.
        m_Points.reserve(static_cast<size_t>(std::max<int64_t>(dx, dy) + 1));
        m_Points.push_back({m_nX0, m_nY0});
        if (dx <= 1 && dy <= 1)
            return;
        if (dy < dx) {  // flatter than 45 degrees: one point per column
            const int64_t step = m_nX1 > m_nX0 ? 1 : -1;
            // The loop covers only the points between the ends; both ends are pushed separately
            // with their exact coordinates.
            for (int64_t x = int64_t(m_nX0) + step; x != m_nX1; x += step)
                m_Points.push_back({static_cast<int32_t>(x), Interpolate(x, m_nX0, m_nX1, m_nY0, m_nY1)});
        } else {        // one point per row (45 degrees included)
            const int64_t step = m_nY1 > m_nY0 ? 1 : -1;
            for (int64_t y = int64_t(m_nY0) + step; y != m_nY1; y += step)
                m_Points.push_back({Interpolate(y, m_nY0, m_nY1, m_nX0, m_nX1), static_cast<int32_t>(y)});
        }
        m_Points.push_back({m_nX1, m_nY1});
    } catch (const std::bad_alloc&) {
        m_Points.clear();  // a line too long to hold has no points
    } catch (const std::length_error&) {
        m_Points.clear();
    }
}
