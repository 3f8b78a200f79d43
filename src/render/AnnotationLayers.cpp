/*
 * Draws calibrated rulers, region outlines, annotation items and ROI records onto a frame in image
 * pixels. Pure functions work out positions and label texts first, and the layer functions then
 * pass these to a QPainter, or write pixels straight into a QImage for the kept regions. The
 * per-kind layers all go through one item renderer, which saves and restores the painter around
 * each item, so pens, brushes and fonts do not leak between items. Text is measured with the
 * painter's current font, so a font has to be set before sizes are taken. Fonts and colours come
 * partly from the items and partly from the global option objects.
 */
#include "render/AnnotationLayers.h"

#include "pixel/DicomFile.h"
#include "pixel/MCRegion.h"
#include "platform/CLocaleNumbers.h"
#include "render/RenderOptions.h"
#include "series/AnnotationItem.h"
#include "series/AnnotationOptions.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/Polyline.h"
#include "series/TextMeasureHook.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

// The angle maths in this file shares this shortened value of pi, so line ends, label origins and
// arc points are rounded from the same figures.
constexpr double kDegreesToRadians = 3.14159 / 180.0;

// Adds a half before truncating, so 7.5 becomes 8 and 7.4 stays 7.
int Round(double value)
{
    return platform::TruncateToInt(value + 0.5);
}

// Red sits in the lowest byte here: 0x000000FF gives pure red. Item colours use the opposite
// order, so this and ItemColour cannot be swapped for each other.
QColor OpaqueFromColorRef(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Red sits in bits 16 to 23 here, so 0x00FF0000 is pure red.
QColor ItemColour(const CAnnotationItem& item)
{
    const uint32_t rgb = item.GetColour();
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The item's face and style at the pixel size; items without a font record take the
// measurement face of the options.
LabelFont ItemLabelFont(const CAnnotationItem& item, int pixelSize)
{
    if (!item.m_pFont)
        return LabelFont{g_AnnotationOptions.measurementFace, pixelSize, 400, false, false};
    const CAnnotationFont& font = *item.m_pFont;
    return LabelFont{font.face, pixelSize, font.weight, font.italic, font.underline};
}

// Text drawn with the top left of its line box at (x, y), as the layers place their texts.
void DrawTextAt(QPainter& painter, double x, double y, const QString& text)
{
    // QPainter takes the point as the start of the text's baseline, so the ascent is added to turn
    // a top edge into a baseline.
    painter.drawText(QPointF(x, y + painter.fontMetrics().ascent()), text);
}

// Measures with the font currently set on the painter. The height is that of the font's line and
// not of the glyphs, so even an empty text has a height; RenderOneDistance therefore tests for
// emptiness itself.
QSize TextSize(QPainter& painter, const QString& text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Pens keep their width in device pixels, so the views draw the same layers scaled to a tile.
QPen ThinPen(const QColor& colour, int width = 1)
{
    QPen pen(colour);
    pen.setWidth(width);
    pen.setCosmetic(true);
    return pen;
}

// Gives null both for a missing frame and for one without an image, so callers need a single test
// before they read the frame's size or items.
CDicomFrame* FrameWithImage(const CDicomSeries& series, int index)
{
    CDicomFrame* frame = series.GetFrame(index);
    return frame && frame->GetImage() ? frame : nullptr;
}

// The first two points of an arrow or distance moved by the item's offset (missing points 0, 0).
std::array<QPoint, 2> OffsetEnds(const CAnnotationItem& item)
{
    std::array<QPoint, 2> ends{};
    for (int i = 0; i < 2; ++i) {
        // A missing point still gets the offset added below, so it ends up at the offset itself
        // and not at the image's origin.
        const AnnotationPoint p = i < item.GetPointCount() ? item.m_Points[size_t(i)] : AnnotationPoint{};
        ends[size_t(i)] = QPoint(p.x + item.m_Offset.x, p.y + item.m_Offset.y);
    }
    return ends;
}

// The label of a distance on an ultrasound series measured in region units.
DistanceLabel UltrasoundDistanceLabel(const CDicomSeries& series, int frame, const CAnnotationItem& item,
                                      double dx, double dy)
{
    const CDicomFile* file = series.GetFrameFile(frame);
    if (!file)
        return {};
    const int number = GetDistanceRegionNumber(item);
    // Item numbers count from 1 and the file's regions from 0. Zero or a negative number means no
    // region, and the length is then given in plain pixels.
    const UltrasoundRegion* region = number > 0 ? file->GetUltrasoundRegion(uint32_t(number - 1)) : nullptr;
    if (!region)
        return {QString::asprintf(" %.2fpx ", std::sqrt(dx * dx + dy * dy)), {}};
    // A delta of 0 counts as 1, so that direction keeps its pixel extent instead of collapsing to
    // a zero length.
    const double deltaX = region->m_dPhysicalDeltaX == 0 ? 1 : region->m_dPhysicalDeltaX;
    const double deltaY = region->m_dPhysicalDeltaY == 0 ? 1 : region->m_dPhysicalDeltaY;
    const QString unitX = UltrasoundUnitName(region->m_nPhysicalUnitsXDirection);
    // Only equal units can be combined into one length. With deltas of 0.1, extents of 30 and 40
    // pixels give hypot(3, 4) = 5.0000.
    if (region->m_nPhysicalUnitsXDirection == region->m_nPhysicalUnitsYDirection) {
        const double length = std::hypot(dx * deltaX, dy * deltaY);
        return {QString::asprintf(" %.4f%s ", length, qUtf8Printable(unitX)), {}};
    }
    // The ends are compared again because dx and dy are inclusive: a direction without any travel
    // still has extent 1 and cannot be recognised from them.
    const auto ends = OffsetEnds(item);
    QString horizontal, vertical;
    // One pixel of the other direction enters the length, just as the inclusive extent of a
    // perfectly level line would add it.
    if (ends[0].x() != ends[1].x())
        horizontal = QString::asprintf(" %.4f%s ", std::hypot(dx * deltaX, deltaY), qUtf8Printable(unitX));
    if (ends[0].y() != ends[1].y())
        vertical = QString::asprintf(" %.4f%s ", std::hypot(dy * deltaY, deltaX),
                                     qUtf8Printable(UltrasoundUnitName(region->m_nPhysicalUnitsYDirection)));
    // The only text has to be the first one, because the drawing code takes an empty first text to
    // mean no label at all. Coinciding ends leave both empty.
    if (horizontal.isEmpty())
        return {vertical, {}};
    return {horizontal, vertical};
}

// A text drawn at the origin, turned with a line of the angle (degrees, counter-clockwise).
void DrawRotatedText(QPainter& painter, QPointF origin, double angle, const QString& text)
{
    painter.save();
    painter.translate(origin);
    // QPainter turns clockwise for positive angles because y grows downwards, hence the minus sign
    // for a counter-clockwise angle.
    painter.rotate(-angle);
    DrawTextAt(painter, 0, 0, text);
    painter.restore();
}

// Draws the end boxes, then the line with its label in one of three layouts: in a gap in the line,
// below an unbroken line when the gap would not fit, or as two texts on either side. It changes
// pen, brush and font without restoring them; RenderAnnotationItem does that around the call.
void RenderOneDistance(QPainter& painter, const CDicomSeries& series, int frame, const CAnnotationItem& item,
                       int imageWidth)
{
    const QColor colour = ItemColour(item);
    painter.setPen(ThinPen(colour));
    painter.setBrush(Qt::NoBrush);
    auto [p0, p1] = OffsetEnds(item);
    painter.drawRect(p0.x() - 3, p0.y() - 3, 6, 6);
    painter.drawRect(p1.x() - 3, p1.y() - 3, 6, 6);
    double angle = ComputeLineAngle(p0.x(), p0.y(), p1.x(), p1.y());
    // Swapping the ends of a line that runs leftwards turns its text by half a circle, so labels
    // never stand upside down. The label's numbers do not change, since they rest on absolute
    // differences.
    if (angle < -90 || angle > 90) {
        std::swap(p0, p1);
        angle = ComputeLineAngle(p0.x(), p0.y(), p1.x(), p1.y());
    }
    const DistanceLabel label = FormatDistanceLabel(series, frame, item);
    painter.setFont(MakeLabelQFont(ItemLabelFont(item, GetMeasurementFontSize(imageWidth))));
    const QSize firstSize = TextSize(painter, label.first);
    const QSize secondSize = TextSize(painter, label.second);
    // A missing second text must add nothing here, as TextSize would still report a line height
    // for it.
    const int lw = std::max(firstSize.width(), label.second.isEmpty() ? 0 : secondSize.width());
    const int lh = std::max(firstSize.height(), label.second.isEmpty() ? 0 : secondSize.height());
    const double length = ComputeInclusiveLength(p0.x(), p0.y(), p1.x(), p1.y());
    const double radians = angle * kDegreesToRadians;
    const double c = std::cos(radians), s = std::sin(radians);
    if (label.first.isEmpty()) {
        painter.drawLine(p0, p1);
        return;
    }
    // The gap needs more than 4 pixels of line beyond the text. For a level line from (10, 50) to
    // (109, 50) with length 100 and a label 40 wide, g is 30, so the strokes end at x = 40 and
    // resume at x = 79.
    if (label.second.isEmpty() && length > lw + 4) {
        const int g = platform::TruncateToInt((length - lw) / 2);
        const QPoint pa(Round(p0.x() + g * c), Round(p0.y() - g * s));
        const QPoint pb(Round(p1.x() - g * c), Round(p1.y() + g * s));
        painter.drawLine(p0, pa);
        painter.drawLine(pb, p1);
        // Steps back from the gap's start by half the text height, at right angles to the line, so
        // the text is centred on it. In the level case with a height of 14 the text's top lies at
        // 50 - 7 = 43.
        const QPointF origin(pa.x() - Round(lh / 2.0 * s), pa.y() - Round(lh / 2.0 * c));
        DrawRotatedText(painter, origin, angle, label.first);
        return;
    }
    painter.drawLine(p0, p1);
    if (label.second.isEmpty()) {
        // Goes negative when the label is longer than the line: length 20 and width 40 give -10,
        // so the text sticks out equally at both ends. Its top starts half a text height below the
        // line.
        const double along = (length - lw) / 2;
        const QPointF origin(p0.x() + along * c + lh / 2.0 * s, p0.y() - along * s + lh / 2.0 * c);
        DrawRotatedText(painter, origin, angle, label.first);
        return;
    }
    // Two texts: the vertical one 2 pixels below the line, the horizontal one 2 pixels above it.
    const double alongSecond = (length - secondSize.width()) / 2;
    // The pair (s, c) points at right angles to the line, downwards for a level one; (c, -s) runs
    // along it. The offsets here combine the two.
    DrawRotatedText(painter, QPointF(p0.x() + alongSecond * c + 2 * s, p0.y() - alongSecond * s + 2 * c), angle,
                    label.second);
    const double alongFirst = (length - firstSize.width()) / 2;
    // The origin is the text's top left, so the step upwards has to include the text's own height
    // to leave 2 pixels free beneath it.
    const double up = firstSize.height() + 2;
    DrawRotatedText(painter, QPointF(p0.x() + alongFirst * c - up * s, p0.y() - alongFirst * s - up * c), angle,
                    label.first);
}

} // namespace

// --- Geometry -------------------------------------------------------------------------------

std::optional<RulerGeometry> ComputeRuler(int columns, int rows, double spacingFirst, double spacingSecond)
{
    // Written as negated comparisons so that NaN is turned away as well.
    if (!(spacingFirst > 0) || !(spacingSecond > 0) || !std::isfinite(spacingFirst) || !std::isfinite(spacingSecond))
        return std::nullopt;
    int n = 10;
    // Spacings are millimetres per pixel, hence the factor 10. The result stays a double because a
    // tiny spacing could exceed the int range; it is converted only once the length is known to
    // fit.
    const auto pixels = [](int centimetres, double spacing) { return std::trunc(10.0 * centimetres / spacing); };
    // With 512 x 512 pixels at 0.3 mm, 10, 9 and 8 cm need 333, 300 and 266 pixels, more than the
    // 256 allowed. 7 cm needs 233 and is taken, which puts left at 139 and right at 372.
    for (int step = 0; step < 10 && (pixels(n, spacingFirst) > columns / 2 || pixels(n, spacingSecond) > rows / 2);
         ++step)
        --n;
    if (n < 2)
        return std::nullopt;
    RulerGeometry ruler;
    ruler.centimetres = n;
    ruler.horizontal = int(pixels(n, spacingFirst));
    ruler.left = (columns - ruler.horizontal) / 2;
    ruler.right = ruler.left + ruler.horizontal;
    ruler.vertical = int(pixels(n, spacingSecond));
    ruler.top = (rows - ruler.vertical) / 2;
    ruler.bottom = ruler.top + ruler.vertical;
    return ruler;
}

int ComputeArrowHeadSize(int columns)
{
    // A width of 512 gives 8, and 300 gives 4.69, truncated to 4.
    return columns > 256 ? platform::TruncateToInt(double(columns) * 4 / 256) : 4;
}

std::array<QPoint, 3> ComputeArrowHeadCorners(QPoint p0, QPoint p1, int size)
{
    // Direction from the tip towards p1, counter-clockwise with y flipped. Vertical lines are set
    // by hand, and coinciding points keep 0, which lets the head open to the right.
    double angle = 0;
    if (p0.x() != p1.x())
        angle = std::atan2(double(p0.y() - p1.y()), double(p1.x() - p0.x()));
    else if (p1.y() < p0.y())
        angle = M_PI / 2;
    else if (p1.y() > p0.y())
        angle = -M_PI / 2;
    angle = angle * 180.0 / M_PI * kDegreesToRadians;
    const double c = std::cos(angle), s = std::sin(angle);
    // The base centre lies size pixels from the tip along the line, and the corners lie half to
    // either side of it. For a tip at (10, 10), p1 at (50, 10) and size 4, the base is (14, 10)
    // and the corners are (14, 7) and (14, 13).
    const QPoint base(Round(p0.x() + size * c), Round(p0.y() - size * s));
    const int half = size / 2 + 1;
    return {p0, QPoint(Round(base.x() - half * s), Round(base.y() - half * c)),
            QPoint(Round(base.x() + half * s), Round(base.y() + half * c))};
}

std::optional<AngleArc> ComputeAngleArc(AnnotationPoint vertex, AnnotationPoint first, AnnotationPoint second)
{
    double a1 = ComputeLineAngle(vertex.x, vertex.y, first.x, first.y);
    double a2 = ComputeLineAngle(vertex.x, vertex.y, second.x, second.y);
    const auto out = [&](double degrees) {
        const double r = degrees * kDegreesToRadians;
        return QPoint(Round(vertex.x + 30 * std::cos(r)), Round(vertex.y - 30 * std::sin(r)));
    };
    // Compares rounded pixels and not angles, so arms that differ by a sliver too small to draw
    // give no arc.
    if (out(a1) == out(a2))
        return std::nullopt;
    if (a1 < 0)
        a1 += 360;
    if (a2 < 0)
        a2 += 360;
    // Turns counter-clockwise angles into the screen's clockwise ones. An arm pointing due east
    // becomes 360 and not 0, so it takes the second branch below.
    const double t1 = 360 - a1, t2 = 360 - a2;
    AngleArc arc;
    // Both branches start the arc at the arm from which the clockwise way to the other is at most
    // 180 degrees. Arms at 30 and 330 give t1 = 330 and t2 = 30: the difference 300 is too wide,
    // so the arc starts at 330.
    if (t1 >= 0 && t1 < 180) {
        if (t2 - t1 >= 0 && t2 - t1 <= 180)
            arc = {t1, t2 - t1};
        else
            arc = {t2, t1 - t2};
    } else {
        if (t1 - t2 >= 0 && t1 - t2 <= 180)
            arc = {t2, t1 - t2};
        else
            arc = {t1, t2 - t1};
    }
    // A negative sweep means the arc crosses east. In the case of 330 to 30 the sweep is -300 and
    // becomes 60.
    if (arc.sweep < 0)
        arc.sweep += 360;
    return arc;
}

QPoint PlaceBoxLines(const QRect& box, QPoint centre, int imageWidth, int imageHeight, int widest, int lineHeight)
{
    const bool leftHalf = centre.x() <= imageWidth / 2;
    const bool upperHalf = centre.y() <= imageHeight / 2;
    // The box's right and bottom are its last column and row plus one (the rectangle's own).
    const int right = box.left() + box.width(), bottom = box.top() + box.height();
    // For a box from 380 to 420 both ways in a 512 x 512 image, with a widest text of 100 and
    // lines of 12, this gives (420 - 100, 380 - 36 - 5) = (320, 339).
    return QPoint(leftHalf ? box.left() : right - widest, upperHalf ? bottom + 5 : box.top() - 3 * lineHeight - 5);
}

RoiTextPlacement PlaceRoiTexts(const CRoiStatistics& record, int imageWidth, int imageHeight, int lineHeight,
                               int widestText, int numberWidth, int numberHeight)
{
    const int cx = record.left + (record.right - record.left) / 2;
    const int cy = record.top + (record.bottom - record.top) / 2;
    const bool leftHalf = cx <= imageWidth / 2;
    RoiTextPlacement placement;
    placement.firstLine = PlaceBoxLines(QRect(record.left, record.top, record.right - record.left, record.bottom - record.top),
                                        QPoint(cx, cy), imageWidth, imageHeight, widestText, lineHeight);
    // The number goes one pixel outside the box on the side facing the image's middle, where there
    // is more room. Its bottom edge rests at the box's vertical centre.
    placement.number.setX(leftHalf ? record.right + 1 : record.left - numberWidth - 1);
    placement.number.setY(record.top + (record.bottom - record.top) / 2 - numberHeight);
    return placement;
}

// The order matters to RenderRoiStatistics, which draws the first three as lines and the fourth
// beside the box.
std::array<QString, 4> FormatRoiTexts(const CRoiStatistics& record, int n)
{
    return {QString::asprintf("%d: Min/Max: %d/%d", n, platform::TruncateToInt(record.minimum),
                              platform::TruncateToInt(record.maximum)),
            QString::asprintf("%d: Mean/SD: %.2f/%.2f", n, record.mean, record.standardDeviation),
            QString::asprintf("%d: Area: %.2f sq.cm", n, record.area), QString::asprintf("%d", n)};
}

// Distances keep their region number in m_nFurther; use this pair of functions so that the
// counting from 1 stays in one place.
int GetDistanceRegionNumber(const CAnnotationItem& item)
{
    return item.m_nFurther;
}

void SetDistanceRegionNumber(CAnnotationItem& item, int number)
{
    item.m_nFurther = number;
}

DistanceLabel FormatDistanceLabel(const CDicomSeries& series, int frame, const CAnnotationItem& item)
{
    const auto ends = OffsetEnds(item);
    // Inclusive count: ends at x = 10 and x = 19 cover 10 pixels, and a single point covers 1.
    const double dx = std::abs(ends[1].x() - ends[0].x()) + 1;
    const double dy = std::abs(ends[1].y() - ends[0].y()) + 1;
    const auto unit = MeasurementUnit(series.m_nMeasurementUnit);
    if (series.IsUS() && unit == MeasurementUnit::UltrasoundRegions)
        return UltrasoundDistanceLabel(series, frame, item, dx, dy);
    double first = 1, second = 1;
    const bool spacing = series.GetPixelSpacing(frame, first, second);
    if (!spacing) {
        first = second = 1;
        // Without spacing, a series that is not ultrasound is labelled in pixels whatever unit is
        // set.
        if (!series.IsUS())
            return {QString::asprintf(" %dpx ", Round(std::hypot(dx, dy))), {}};
    }
    // Spacing is in millimetres, so centimetres need the division by 10. Extents of 30 and 40 at
    // 0.5 mm give hypot(15, 20) = 25.00mm or 2.50cm.
    if (unit == MeasurementUnit::Centimetres)
        return {QString::asprintf(" %.2fcm ", std::hypot(dx * first, dy * second) / 10), {}};
    if (unit == MeasurementUnit::Millimetres)
        return {QString::asprintf(" %.2fmm ", std::hypot(dx * first, dy * second)), {}};
    // Also reached when ultrasound regions are the chosen unit but the series is not ultrasound.
    return {QString::asprintf(" %dpx ", Round(std::hypot(dx, dy))), {}};
}

int GetAnnotationFontSize(int imageWidth)
{
    if (imageWidth == 0)
        return 0;
    const RenderOptions& options = g_RenderOptions;
    // Widened before the multiplication so that a large width times the factor cannot overflow an
    // int.
    const long long limit = static_cast<long long>(imageWidth) * options.annotationFontFactor / 100;
    return SearchLabelFontSize(limit, LabelFont{options.annotationFace, 0, options.annotationWeight,
                                                options.annotationItalic, options.annotationUnderline});
}

// --- Layers ---------------------------------------------------------------------------------

void RenderRuler(QPainter& painter, int frame, const CDicomHeader* header)
{
    double s1 = 0, s2 = 0;
    // The sign of the frame is tested before the cast, which would turn a negative index into a
    // huge unsigned one.
    if (!header || frame < 0 || !header->GetPixelSpacing(uint32_t(frame), s1, s2))
        return;
    const int nx = int(std::min<uint32_t>(header->m_nColumns, 65535));
    const int ny = int(std::min<uint32_t>(header->m_nRows, 65535));
    const std::optional<RulerGeometry> ruler = ComputeRuler(nx, ny, s1, s2);
    if (!ruler)
        return;
    const int n = ruler->centimetres, h = ruler->horizontal, v = ruler->vertical;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ThinPen(Qt::black));
    painter.drawLine(0, ruler->top, 0, ruler->bottom + 1);
    for (int k = 0; k <= n; ++k) {
        // Multiplying before dividing spreads the remainder over the ticks and puts the last one
        // exactly on the ruler's end: 7 * 233 / 7 is 233, while 7 steps of 33 would stop at 231.
        const int y = ruler->top + 1 + k * v / n;
        painter.drawLine(0, y, 6, y);
    }
    painter.drawLine(ruler->left, ny, ruler->right + 1, ny);
    for (int k = 0; k <= n; ++k) {
        const int x = ruler->left + 1 + k * h / n;
        painter.drawLine(x, ny - 6, x, ny);
    }
    const QColor red(255, 64, 64);
    painter.setPen(ThinPen(red));
    painter.drawLine(1, ruler->top, 1, ruler->bottom);
    for (int k = 0; k <= n; ++k) {
        const int y = ruler->top + k * v / n;
        painter.drawLine(1, y, 6, y);
    }
    painter.drawLine(ruler->left, ny - 1, ruler->right, ny - 1);
    for (int k = 0; k <= n; ++k) {
        const int x = ruler->left + k * h / n;
        painter.drawLine(x, ny - 6, x, ny - 1);
    }
    painter.setFont(MakeLabelQFont(LabelFont{QStringLiteral("Verdana"), 11, 400, false, false}));
    const QString centimetres = QString::asprintf("%dcm", n);
    const QString number = QString::asprintf("%d", n);
    const QString unit = QStringLiteral("cm");
    const int th = TextSize(painter, centimetres).height();
    const int thNumber = TextSize(painter, number).height();
    // Draws the text in black, one pixel lower and shifted sideways by shadowDx, then in red over
    // it.
    const auto shadowed = [&](int x, int y, int shadowDx, const QString& text) {
        painter.setPen(Qt::black);
        DrawTextAt(painter, x + shadowDx, y + 1, text);
        painter.setPen(red);
        DrawTextAt(painter, x, y, text);
    };
    shadowed(ruler->right + 3, ny - th + 2, 1, centimetres);
    shadowed(-1, ruler->bottom + 3, -1, number);
    // The unit stands under the number, closer than a full line height: the two tops are thNumber
    // - 4 pixels apart.
    shadowed(-1, ruler->bottom + thNumber - 1, -1, unit);
    painter.restore();
}

void RenderKeptRegions(QImage& bitmap, const CDicomSeries& series, int frame)
{
    const CDicomFrame* found = FrameWithImage(series, frame);
    if (!found)
        return;
    for (const auto& kept : found->m_KeptRegions) {
        if (!kept || kept->GetPointCount() == 0 || kept->IsWholeOrClear())
            continue;
        // Scale works on a local copy, since the series is only read here.
        MCRegion region(*kept);
        region.Scale(1.0);
        const QColor colour(region.GetOutlineRed(), region.GetOutlineGreen(), region.GetOutlineBlue());
        // Points may lie outside the bitmap, and QImage accepts only coordinates within it.
        for (const RegionPoint& point : region.GetPoints())
            if (point.x >= 0 && point.y >= 0 && point.x < bitmap.width() && point.y < bitmap.height())
                bitmap.setPixelColor(point.x, point.y, colour);
    }
}

int ArrowHeadSizeOf(const CDicomSeries& series, int frame)
{
    // The head is sized by the frame's own file: a multi-frame file's later frames have no
    // distinct file at their display index.
    const CDicomFile* file = series.GetFrameFile(frame);
    // The cap keeps the unsigned width within int. Without a file the width 0 leads to the
    // smallest head, 4 pixels.
    return ComputeArrowHeadSize(file ? int(std::min<uint32_t>(file->m_nColumns, 1u << 20)) : 0);
}

// Each case leaves through break so that the closing restore matches the save; a return inside the
// switch would leave the painter's state stack unbalanced. withoutLabel matters to angles only.
void RenderAnnotationItem(QPainter& painter, const CDicomSeries& series, int frame, const CAnnotationItem& item,
                          bool withoutLabel)
{
    const CDicomFrame* found = FrameWithImage(series, frame);
    if (!found)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ItemColour(item);
    switch (item.m_nKind) {
    case CAnnotationItem::kText:
        // A text takes its size from its own font record, so without one it is not drawn. The
        // other labelled kinds fall back to ItemLabelFont's default face.
        if (!item.m_strLabel.isNull() && item.m_pFont) {
            painter.setFont(MakeLabelQFont(ItemLabelFont(item, item.m_pFont->height)));
            painter.setPen(colour);
            DrawTextAt(painter, item.m_Offset.x, item.m_Offset.y, item.m_strLabel);
        }
        break;
    case CAnnotationItem::kArrow: {
        const auto [p0, p1] = OffsetEnds(item);
        // The wide pen is for the shaft only. The head gets a thin outline and a fill in the same
        // colour.
        painter.setPen(ThinPen(colour, 3));
        painter.drawLine(p0, p1);
        const std::array<QPoint, 3> head = ComputeArrowHeadCorners(p0, p1, ArrowHeadSizeOf(series, frame));
        painter.setPen(ThinPen(colour));
        painter.setBrush(colour);
        painter.drawPolygon(head.data(), int(head.size()), Qt::OddEvenFill);
        break;
    }
    case CAnnotationItem::kDistance:
        RenderOneDistance(painter, series, frame, item, found->m_nWidth);
        break;
    case CAnnotationItem::kAngle: {
        if (item.GetPointCount() < 3)
            break;
        // The points are used without m_Offset, unlike those of arrows and distances: for an angle
        // the offset is the label's position.
        const AnnotationPoint v = item.m_Points[0], a = item.m_Points[1], b = item.m_Points[2];
        painter.setPen(ThinPen(colour));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(a.x - 3, a.y - 3, 6, 6);
        painter.drawRect(b.x - 3, b.y - 3, 6, 6);
        painter.drawLine(v.x, v.y, a.x, a.y);
        painter.drawLine(v.x, v.y, b.x, b.y);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the clockwise values are
        // negated and multiplied by 16.
        if (const std::optional<AngleArc> arc = ComputeAngleArc(v, a, b))
            painter.drawArc(QRect(v.x - 30, v.y - 30, 60, 60), Round(-arc->start * 16), Round(-arc->sweep * 16));
        if (withoutLabel || item.m_strLabel.isEmpty())
            break;
        painter.setFont(MakeLabelQFont(ItemLabelFont(item, GetAnnotationFontSize(found->m_nWidth))));
        DrawTextAt(painter, item.m_Offset.x, item.m_Offset.y, item.m_strLabel);
        break;
    }
    default:
        break;
    }
    painter.restore();
}

namespace {

// Items are drawn in stored order, so later ones cover earlier ones of the same kind. Empty slots
// are skipped.
void RenderItemsOfKind(QPainter& painter, const CDicomSeries& series, int frame, int kind)
{
    const CDicomFrame* found = FrameWithImage(series, frame);
    if (!found)
        return;
    for (const auto& item : found->m_Annotations.m_Items)
        if (item && item->m_nKind == kind)
            RenderAnnotationItem(painter, series, frame, *item, false);
}

} // namespace

void RenderTextAnnotations(QPainter& painter, const CDicomSeries& series, int frame)
{
    RenderItemsOfKind(painter, series, frame, CAnnotationItem::kText);
}

void RenderArrows(QPainter& painter, const CDicomSeries& series, int frame)
{
    RenderItemsOfKind(painter, series, frame, CAnnotationItem::kArrow);
}

void RenderDistances(QPainter& painter, const CDicomSeries& series, int frame)
{
    RenderItemsOfKind(painter, series, frame, CAnnotationItem::kDistance);
}

void RenderAngles(QPainter& painter, const CDicomSeries& series, int frame)
{
    RenderItemsOfKind(painter, series, frame, CAnnotationItem::kAngle);
}

void RenderRoiStatistics(QPainter& painter, const CDicomSeries& series, int frame, int32_t editedId,
                         const RegionRect* edited)
{
    const CDicomFrame* found = FrameWithImage(series, frame);
    if (!found || found->m_Statistics.empty())
        return;
    const RenderOptions& options = g_RenderOptions;
    const QColor colour = OpaqueFromColorRef(options.roiColour);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(MakeLabelQFont(LabelFont{options.measurementFace, GetAnnotationFontSize(found->m_nWidth),
                                             options.measurementWeight, options.measurementItalic,
                                             options.measurementUnderline}));
    // Numbers follow the position in the list, not the record's id, so removing a record renumbers
    // those after it.
    int n = 0;
    // The record is taken by value so that the edited rectangle below replaces only this copy's
    // and the stored statistics stay untouched.
    for (CRoiStatistics record : found->m_Statistics) {
        ++n;
        if (edited && editedId && record.id == editedId) {
            record.left = edited->left;
            record.top = edited->top;
            record.right = edited->right;
            record.bottom = edited->bottom;
        }
        painter.setPen(ThinPen(colour));
        painter.setBrush(Qt::NoBrush);
        const QRect box(record.left, record.top, record.right - record.left, record.bottom - record.top);
        if (record.rectangle)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
        // The texts use the stored measurements, so during an edit the shape and the text
        // positions move while the values stay the same.
        const std::array<QString, 4> texts = FormatRoiTexts(record, n);
        int widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, TextSize(painter, text).width());
        const int lineHeight = TextSize(painter, texts[0]).height();
        const QSize numberSize = TextSize(painter, texts[3]);
        const RoiTextPlacement place = PlaceRoiTexts(record, found->m_nWidth, found->m_nHeight, lineHeight, widest,
                                                     numberSize.width(), numberSize.height());
        for (int line = 0; line < 3; ++line)
            DrawTextAt(painter, place.firstLine.x(), place.firstLine.y() + line * lineHeight, texts[size_t(line)]);
        DrawTextAt(painter, place.number.x(), place.number.y(), texts[3]);
    }
    painter.restore();
}
