/*
 * Creates, copies, moves, measures and hit-tests annotation items. InitDefault sets up points,
 * font and colour for a kind; SetPoint then refreshes whatever is derived from the points, using
 * MeasureAnnotationText for label sizes. Moving an item changes only m_Offset, never the points,
 * so HitTest adds the offset back where it applies. Bounds must be set before points are placed or
 * the item is moved, because measurement labels can be sized from the bounds width and Offset
 * checks against them.
 */
#include "series/AnnotationItem.h"

#include "series/AnnotationOptions.h"
#include "series/TextMeasureHook.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int32_t> g_LastAnnotationId{0};

constexpr int kHitTolerance = 3;
constexpr int kArrowHeadSizeWithFont = 20;

// Tests a square, not a circle: for a point at (10, 10) a click at (13, 7) is near and (14, 10) is
// not. The long long arithmetic avoids overflow.
bool IsNear(int x, int y, AnnotationPoint point, AnnotationPoint offset)
{
    return std::llabs(static_cast<long long>(x) - point.x - offset.x) <= kHitTolerance &&
           std::llabs(static_cast<long long>(y) - point.y - offset.y) <= kHitTolerance;
}

// The font record that new items of a kind get: the option's face with the SetFont defaults.
std::unique_ptr<CAnnotationFont> DefaultFont(const QString& face)
{
    auto font = std::make_unique<CAnnotationFont>();
    font->SetFace(face);
    return font;
}

} // namespace

void CAnnotationFont::SetFace(const QString& text)
{
    // One place stays free for the terminating zero, so at most 255 characters remain.
    face = text.left(kFaceCapacity - 1);
}

int32_t TakeAnnotationId()
{
    // The atomic increment gives concurrent callers different ids.
    return ++g_LastAnnotationId;
}

// Leaves both ids alone: Free relies on that, and InitDefault sets them itself. A field added to
// the body belongs here and in CopyBody.
void CAnnotationItem::ZeroBody()
{
    m_nKind = 0;
    m_nSpare[0] = m_nSpare[1] = 0;
    m_nGroupId = 0;
    m_nFurther = 0;
    ClearGeometry();
    m_Offset = {};
    m_bSelected = false;
    for (uint8_t& byte : m_Colour)
        byte = 0;
    m_pFont.reset();
    m_Points.clear();
    m_strLabel = QString();
    m_nLineWidth = 0;
    m_pSourceTag.reset();
}

void CAnnotationItem::CopyBody(const CAnnotationItem& other)
{
    m_nKind = other.m_nKind;
    m_nSpare[0] = other.m_nSpare[0];
    m_nSpare[1] = other.m_nSpare[1];
    m_nGroupId = other.m_nGroupId;
    m_nFurther = other.m_nFurther;
    m_Bounds = other.m_Bounds;
    m_TextBox = other.m_TextBox;
    m_nReferenceWidth = other.m_nReferenceWidth;
    for (int i = 0; i < 4; ++i)
        m_HeadPoints[i] = other.m_HeadPoints[i];
    m_Offset = other.m_Offset;
    m_bSelected = other.m_bSelected;
    for (int i = 0; i < 4; ++i)
        m_Colour[i] = other.m_Colour[i];
    // Each item owns its font record, so a later face or angle change in one copy does not reach
    // the other. The source tag below is shared instead.
    m_pFont = other.m_pFont ? std::make_unique<CAnnotationFont>(*other.m_pFont) : nullptr;
    m_Points = other.m_Points;
    m_strLabel = other.m_strLabel;
    m_nLineWidth = other.m_nLineWidth;
    m_pSourceTag = other.m_pSourceTag;
}

void CAnnotationItem::InitDefault(int32_t kind)
{
    ZeroBody();
    m_nId = TakeAnnotationId();
    m_nSecondaryId = 0;
    m_nKind = kind;
    const AnnotationOptions& options = g_AnnotationOptions;
    switch (kind) {
    case kArrow:
        m_Points.assign(2, AnnotationPoint{});
        m_nLineWidth = 3;
        SetColourFromColorRef(options.annotationColour);
        break;
    case kDistance:
        m_Points.assign(2, AnnotationPoint{});
        m_pFont = DefaultFont(options.measurementFace);
        SetColourFromColorRef(options.distanceColour);
        break;
    case kAngle:
        m_Points.assign(3, AnnotationPoint{});
        m_pFont = DefaultFont(options.measurementFace);
        SetColourFromColorRef(options.angleColour);
        break;
    default:
        m_Points.assign(1, AnnotationPoint{});
        m_pFont = DefaultFont(options.annotationFace);
        SetColourFromColorRef(options.annotationColour);
        break;
    }
}

void CAnnotationItem::InitCopy(const CAnnotationItem* other)
{
    // With a null source only the geometry is reset; points, font and label stay.
    ClearGeometry();
    if (!other || other == this)
        return;
    CopyBody(*other);
    m_nId = other->m_nId;
    m_nSecondaryId = other->m_nSecondaryId;
}

void CAnnotationItem::Assign(const CAnnotationItem& other)
{
    // Without this test Free would wipe the source before it is copied.
    if (&other == this)
        return;
    Free();
    CopyBody(other);
}

void CAnnotationItem::ClearGeometry()
{
    m_Bounds = {};
    m_TextBox = {};
    m_nReferenceWidth = 0;
    for (AnnotationPoint& point : m_HeadPoints)
        point = {};
}

void CAnnotationItem::Free()
{
    ZeroBody();
}

void CAnnotationItem::SetFont(const QString& face, double angle, uint32_t colour)
{
    m_pFont = DefaultFont(face);
    m_pFont->angle = angle;
    SetColour(colour);
}

void CAnnotationItem::SetFontFace(const QString& face)
{
    if (m_pFont)
        m_pFont->SetFace(face);
}

bool CAnnotationItem::SetText(const QString& text)
{
    // An empty text that is not null is accepted. The text box is not measured again here, though
    // Offset and HitTest read it for text items.
    if (text.isNull())
        return false;
    m_strLabel = text;
    return true;
}

void CAnnotationItem::SetPoint(int index, int x, int y)
{
    // An index out of range moves no point, but the dependent values below are still refreshed.
    if (index >= 0 && index < GetPointCount())
        m_Points[index] = {x, y};
    // An arrow without a font, as InitDefault makes it, skips this block; its head points wait for
    // a separate UpdateArrowHead call.
    if (m_pFont && GetPointCount() == 2) {
        const AnnotationPoint& p0 = m_Points[0];
        const AnnotationPoint& p1 = m_Points[1];
        double angle = ComputeLineAngle(p0.x, p0.y, p1.x, p1.y);
        // A line from (10, 0) to (0, 0) has angle 180, and taken from the other end it becomes 0.
        // Exactly 90 and -90 are kept.
        if (angle > 90 || angle < -90)  // keep the label readable: never upside down
            angle = ComputeLineAngle(p1.x, p1.y, p0.x, p0.y);
        m_pFont->angle = angle;
        // For a distance the size follows the label: height 16 gives 19.2, truncated to 19.
        // Without a label the height is 0 and the quadrilateral collapses onto the line, so the
        // label should be set first.
        if (m_nKind == kArrow)
            UpdateArrowHead(kArrowHeadSizeWithFont);
        else if (m_nKind == kDistance)
            UpdateArrowHead(static_cast<int>(MeasureAnnotationText(*this).height() * kHeadSizePerLabelHeight));
    }
    if (GetPointCount() == 3) {
        // The first point is the vertex: (0, 0), (10, 0), (0, 10) gives the label 90.00 with a
        // degree sign. It is replaced on each call and must be stored before measuring, which
        // reads it.
        const double angle = ComputeAngleAtVertex(m_Points[0], m_Points[1], m_Points[2]);
        m_strLabel = QString::asprintf("%.2f\u00B0", angle);
        const QSize size = MeasureAnnotationText(*this);
        m_TextBox = {0, 0, size.width(), size.height()};
    }
}

void CAnnotationItem::UpdateArrowHead(int size)
{
    if ((m_nKind == kArrow || m_nKind == kDistance) && GetPointCount() == 2)
        ComputeArrowHead(size, m_HeadPoints, m_Points[0].x, m_Points[0].y, m_Points[1].x, m_Points[1].y);
}

bool CAnnotationItem::Offset(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return false;
    const long long moveX = static_cast<long long>(m_Offset.x) + dx;
    const long long moveY = static_cast<long long>(m_Offset.y) + dy;
    auto outside = [this](long long left, long long top, long long right, long long bottom) {
        // Right and bottom are exclusive. With bounds 100 wide, a 40 wide label at offset 50 may
        // move by 9 but not by 10; a refused move is dropped whole, not shortened.
        return left < 0 || right >= m_Bounds.right || top < 0 || bottom >= m_Bounds.bottom;
    };
    // Lines are checked by their end points, the other kinds by their label box alone.
    if (m_nKind == kArrow || m_nKind == kDistance) {
        for (const AnnotationPoint& point : m_Points) {
            const long long x = point.x + moveX, y = point.y + moveY;
            if (outside(x, y, x, y))
                return false;
        }
    } else if (outside(m_TextBox.left + moveX, m_TextBox.top + moveY, m_TextBox.right + moveX,
                       m_TextBox.bottom + moveY)) {
        return false;
    }
    // Checked before the narrowing casts, which would otherwise change the value.
    if (moveX < INT32_MIN || moveX > INT32_MAX || moveY < INT32_MIN || moveY > INT32_MAX)
        return false;
    m_Offset = {static_cast<int32_t>(moveX), static_cast<int32_t>(moveY)};
    return true;
}

bool CAnnotationItem::HitTest(int x, int y) const
{
    if (m_nKind == kArrow || m_nKind == kDistance) {
        for (int i = 0; i < std::min(GetPointCount(), 2); ++i)
            if (IsNear(x, y, m_Points[i], m_Offset))
                return true;
        AnnotationPoint head[4];
        // Head points are stored unmoved, like the points, so the offset is added here.
        for (int i = 0; i < 4; ++i)
            head[i] = {m_HeadPoints[i].x + m_Offset.x, m_HeadPoints[i].y + m_Offset.y};
        return PointInQuadrilateral(head, x, y);
    }
    if (m_nKind == kAngle) {
        // An angle's points ignore the offset, which moves only its label; hence the zero offset.
        // A miss falls through to the label box.
        for (const AnnotationPoint& point : m_Points)
            if (IsNear(x, y, point, AnnotationPoint{}))
                return true;
    }
    const long long left = static_cast<long long>(m_TextBox.left) + m_Offset.x;
    const long long right = static_cast<long long>(m_TextBox.right) + m_Offset.x;
    const long long top = static_cast<long long>(m_TextBox.top) + m_Offset.y;
    const long long bottom = static_cast<long long>(m_TextBox.bottom) + m_Offset.y;
    return x >= left && x <= right && y >= top && y <= bottom;
}

uint32_t CAnnotationItem::GetColour() const
{
    return uint32_t(m_Colour[0]) | uint32_t(m_Colour[1]) << 8 | uint32_t(m_Colour[2]) << 16;
}

void CAnnotationItem::SetColour(uint32_t rgb)
{
    m_Colour[0] = uint8_t(rgb);        // blue
    m_Colour[1] = uint8_t(rgb >> 8);   // green
    m_Colour[2] = uint8_t(rgb >> 16);  // red
    m_Colour[3] = 0;
}

void CAnnotationItem::SetColourFromColorRef(uint32_t colorRef)
{
    // Swaps red and blue: the colour reference 0x000000FF, pure red, becomes 0x00FF0000.
    const uint32_t red = colorRef & 0xFF, green = (colorRef >> 8) & 0xFF, blue = (colorRef >> 16) & 0xFF;
    SetColour(red << 16 | green << 8 | blue);
}

QSize MeasureAnnotationText(const CAnnotationItem& item)
{
    if (item.m_nKind == CAnnotationItem::kArrow || item.m_strLabel.isNull() || !item.m_pFont)
        return QSize(0, 0);
    const CAnnotationFont& record = *item.m_pFont;
    int height = record.height;
    // Text keeps its record's height; measurement labels scale with the reference width.
    if (item.m_nKind != CAnnotationItem::kText)
        height = GetMeasurementFontSize(item.m_nReferenceWidth != 0 ? item.m_nReferenceWidth : item.m_Bounds.right);
    // The record's angle is not passed on, so the size is that of the unrotated label.
    return MeasureLabelText(item.m_strLabel, LabelFont{record.face, height, record.weight, record.italic, record.underline});
}
