/*
 * Builds and edits chains of segments in which a joint is stored twice, as the end of one segment
 * and the start of the next. Edits therefore have to update both copies, which MoveVertex does.
 * Operations that replace the whole chain build the new first segment before clearing the old
 * chain, so a failure keeps what was there. CPolylineList stores its own deep copies, so later
 * edits to the source do not reach them.
 */
#include "series/Polyline.h"

#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cmath>

// The chain keeps ownership. The pointer survives AddPoint, since the segments are held on the
// heap, but not the removal of its segment or Clear.
CLineSegment* CPolyline::GetSegment(int index) const
{
    return index >= 0 && index < GetSegmentCount() ? m_Segments[index].get() : nullptr;
}

void CPolyline::InitCopy(const CPolyline* other)
{
    // An empty source is treated like null: this polyline keeps its present segments and label.
    if (!other || other == this || other->m_Segments.empty())
        return;
    if (!StartFromSegment(other->m_Segments.front().get()))
        return;
    for (size_t i = 1; i < other->m_Segments.size(); ++i) {
        const CLineSegment& segment = *other->m_Segments[i];
        // Only the end point is passed on, so the further segments are rasterised anew and do not
        // take over the source's scale or auxiliary values.
        AddPoint(segment.m_nX1, segment.m_nY1);
    }
    // Has to come after StartFromSegment, whose Clear resets the label.
    m_LabelPosition = other->m_LabelPosition;
}

bool CPolyline::Start(int x0, int y0, int x1, int y1)
{
    auto segment = std::make_unique<CLineSegment>();
    // With a scale of 1.0 a non-negative coordinate stays as it is: 7 becomes 7.5 and is truncated
    // to 7.
    segment->InitScaled(1.0, x0, y0, x1, y1, 1.0);
    if (!segment->HasPoints())
        return false;
    Clear();
    m_Segments.push_back(std::move(segment));
    return true;
}

bool CPolyline::StartFromSegment(const CLineSegment* source)
{
    if (!source)
        return false;
    auto segment = std::make_unique<CLineSegment>();
    segment->InitCopy(source);
    // A source without points is refused too: its copy either stays empty or gains points, and
    // then the counts differ.
    if (!segment->HasPoints() || segment->GetPointCount() != source->GetPointCount())
        return false;
    // The copy is complete by now, so the source may be one of the segments destroyed here.
    Clear();
    m_Segments.push_back(std::move(segment));
    return true;
}

// The new segment is not checked for points: one with a coordinate of -1 is still appended and
// counted.
bool CPolyline::AddPoint(int x, int y)
{
    if (m_Segments.empty())
        return false;
    const CLineSegment& last = *m_Segments.back();
    auto segment = std::make_unique<CLineSegment>();
    segment->InitScaled(1.0, last.m_nX1, last.m_nY1, x, y, 1.0);
    m_Segments.push_back(std::move(segment));
    return true;
}

void CPolyline::MoveLastPoint(int x, int y)
{
    if (m_Segments.empty())
        return;
    CLineSegment& last = *m_Segments.back();
    last.SetEndpoints(last.m_nX0, last.m_nY0, x, y);
}

// The segment is identified by its address, not its coordinates. Moving the end of (0,0)-(5,0) to
// (6,1) also turns a following (5,0)-(5,5) into (6,1)-(5,5). The first start and the last end have
// no neighbour to update.
void CPolyline::MoveVertex(const CLineSegment* segment, bool endFlag, int x, int y)
{
    const auto found = std::find_if(m_Segments.begin(), m_Segments.end(),
                                    [segment](const auto& owned) { return owned.get() == segment; });
    if (found == m_Segments.end())
        return;
    CLineSegment& moved = **found;
    if (endFlag) {
        moved.SetEndpoints(moved.m_nX0, moved.m_nY0, x, y);
        if (found + 1 != m_Segments.end()) {
            CLineSegment& next = **(found + 1);
            next.SetEndpoints(x, y, next.m_nX1, next.m_nY1);
        }
    } else {
        moved.SetEndpoints(x, y, moved.m_nX1, moved.m_nY1);
        if (found != m_Segments.begin()) {
            CLineSegment& previous = **(found - 1);
            previous.SetEndpoints(previous.m_nX0, previous.m_nY0, x, y);
        }
    }
}

void CPolyline::RemoveLastSegment()
{
    // Going through Clear also resets the label; a chain that keeps segments keeps its label
    // position.
    if (m_Segments.size() <= 1)
        Clear();
    else
        m_Segments.pop_back();
}

void CPolyline::Clear()
{
    m_Segments.clear();
    m_LabelPosition = {};
}

// Works from the endpoints, not the point lists, so a segment without points still adds to the
// sum.
double CPolyline::MeasureLength(double sx, double sy) const
{
    double length = 0;
    for (const auto& segment : m_Segments)
        if (segment)
            length += ComputeInclusiveLength(segment->m_nX0, segment->m_nY0, segment->m_nX1, segment->m_nY1, sx, sy);
    return length;
}

QString FormatPolylineMeasurement(const CPolyline* polyline, MeasurementUnit unit, double sx, double sy,
                                  const QString& ultrasoundUnitName)
{
    if (!polyline)
        return QStringLiteral("0.0");
    switch (unit) {
    case MeasurementUnit::UltrasoundRegions:
        // QString::asprintf reads %s as UTF-8, hence the conversion of the unit name.
        return QString::asprintf(" %.2f%s ", polyline->MeasureLength(sx, sy), ultrasoundUnitName.toUtf8().constData());
    case MeasurementUnit::Centimetres:
        // The scaled length is taken as millimetres, so 25 is shown as 2.50cm.
        return QString::asprintf(" %.2fcm ", polyline->MeasureLength(sx, sy) / 10);
    case MeasurementUnit::Millimetres:
        return QString::asprintf(" %.2fmm ", polyline->MeasureLength(sx, sy));
    case MeasurementUnit::Pixels:
        break;
    }
    // Pixels ignore sx and sy and round to the nearest whole number: 12.5 gives 13px. A unit value
    // outside the enumeration ends here as well.
    return QString::asprintf(" %dpx ", platform::TruncateToInt(polyline->MeasureLength(1, 1) + 0.5));
}

bool CPolylineList::AddCopy(const CPolyline* polyline)
{
    if (!polyline)
        return false;
    auto copy = std::make_unique<CPolyline>();
    copy->InitCopy(polyline);
    // InitCopy reports no failure itself, so the segment counts are compared. An empty polyline
    // passes with 0 on both sides and is added.
    if (copy->GetSegmentCount() != polyline->GetSegmentCount())
        return false;
    m_Polylines.push_back(std::move(copy));
    return true;
}

// Destroys the polyline, so pointers to it from GetAt become invalid, and later polylines move
// down by one index.
void CPolylineList::RemoveAt(int64_t index)
{
    if (index < 0 || index > INT32_MAX || index >= static_cast<int64_t>(m_Polylines.size()))
        return;
    m_Polylines.erase(m_Polylines.begin() + index);
}

void CPolylineList::Clear()
{
    m_Polylines.clear();
}

CPolyline* CPolylineList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_Polylines[index].get() : nullptr;
}
