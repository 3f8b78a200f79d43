/*
 * Draws the command icons from vector code instead of loading image files. A table maps each
 * command id to a function that paints on a 32 by 32 grid, with small helpers for shapes that
 * recur. CommandIconImage finds the function, scales a painter from the grid to the wanted pixel
 * size and runs it; CommandIcon does this for three sizes and bundles them. The drawings share one
 * painter state, so the pen and brush set by one step stay in force for the next.
 */
#include "ui/CommandIcons.h"

#include "ui/CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>

namespace {

const QColor kInk(40, 44, 52);
const QColor kAccent(30, 120, 200);
const QColor kPaper(250, 250, 245);

using Drawing = std::function<void(QPainter&)>;

// The width is in grid units and scales with the icon: 2.0 is one pixel wide at size 16 and two at
// size 32.
QPen Ink(double width = 2.0)
{
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The lens is centred on (13, 13) with radius 8, and callers place their mark inside it. It leaves
// its own pen and the paper brush set, so callers choose a pen afterwards and clear the brush
// before drawing an outline.
void Magnifier(QPainter& p)
{
    p.setPen(Ink(2.5));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(13, 13), 8, 8);
    // The handle starts about 8.5 units from the lens centre, just outside the circle, and the pen
    // width closes the gap.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
}

// Replaces the caller's pen and brush, so a pen for details inside the frame must be set after
// this call.
void Frame(QPainter& p, const QRectF& r)
{
    p.setPen(Ink(1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// Uses the pen already set by the caller, which decides colour and width of shaft and head alike.
void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // atan2 copes with vertical shafts, where the x difference is zero.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (double side : {2.6, -2.6}) {
        // Each arm is 6 units long and turned 2.6 / 6 = 0.43 radians, about 25 degrees, from the
        // shaft. For an arrow from (8, 27) to (24, 27) the angle is 0 and the arms end near (18.6,
        // 29.5) and (18.6, 24.5).
        const QPointF tip(to.x() - 6 * std::cos(angle + side / 6), to.y() - 6 * std::sin(angle + side / 6));
        p.drawLine(to, tip);
    }
}

void Letters(QPainter& p, const QString& text, int pixelSize, const QRectF& box)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size is in grid units here and grows with the painter's scale, independent of the
    // screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(box, Qt::AlignCenter, text);
}

// A selection outline: marching-ants dashes over a light fill.
void Marquee(QPainter& p, const Drawing& shape)
{
    // An alpha of 40 out of 255 keeps the fill faint. Pen and brush are set before the shape runs,
    // so the shape only has to draw its outline.
    p.setBrush(QColor(30, 120, 200, 40));
    p.setPen(QPen(kInk, 1.5, Qt::DashLine));
    shape(p);
}

const std::map<int, Drawing>& Drawings()
{
    // Built once on the first call and then shared by reference. A command without an entry has no
    // icon; with two entries for one id the map would keep the first.
    static const std::map<int, Drawing> drawings = {
        {cmd::FileOpenFile, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(QColor(240, 200, 90));
             p.drawPolygon(QPolygonF({{3, 9}, {12, 9}, {15, 12}, {29, 12}, {29, 27}, {3, 27}}));
             // The lighter front is drawn second so that it covers the lower part of the back.
             p.setBrush(QColor(250, 220, 120));
             p.drawPolygon(QPolygonF({{3, 27}, {8, 16}, {31, 16}, {29, 27}}));
         }},
        {cmd::FileOpenSeries, [](QPainter& p) {
             // Runs from back to front: the square at (12, 12) comes first and the one at (4, 4)
             // last, on top of the others.
             for (int i = 2; i >= 0; --i)
                 Frame(p, QRectF(4 + 4 * i, 4 + 4 * i, 16, 16));
         }},
        {cmd::FileOpenStudy, [](QPainter& p) {
             Frame(p, QRectF(4, 4, 24, 24));
             p.setPen(Ink(1.5));
             for (int y : {10, 16, 22})
                 p.drawLine(9, y, 23, y);
         }},
        {cmd::FileOpenFolder, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(QColor(240, 200, 90));
             p.drawPolygon(QPolygonF({{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 27}, {3, 27}}));
         }},
        {cmd::FileOpenDicomCdRom, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(QColor(215, 220, 230));
             p.drawEllipse(QPointF(16, 16), 12, 12);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(16, 16), 3, 3);
         }},
        {cmd::FileClose, [](QPainter& p) {
             p.setPen(QPen(QColor(190, 40, 40), 3.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(8, 8, 24, 24);
             p.drawLine(24, 8, 8, 24);
         }},
        {cmd::FilePrint, [](QPainter& p) {
             // Order makes the depth: the printer body covers the bottom edge of the upper sheet,
             // and the lower sheet then covers the front of the body.
             Frame(p, QRectF(9, 4, 14, 9));
             p.setPen(Ink(1.5));
             p.setBrush(QColor(200, 205, 215));
             p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
             Frame(p, QRectF(9, 19, 14, 9));
         }},
        {cmd::ViewFileHeader, [](QPainter& p) {
             Frame(p, QRectF(7, 3, 18, 26));
             p.setPen(QPen(kAccent, 1.5));
             for (int y : {9, 13, 17, 21})
                 p.drawLine(10, y, 22, y);
         }},
        {cmd::OptionsTilesLayout, [](QPainter& p) {
             // Tiles of 11 at 4 and 17 leave a gap of 2 between them and end at 28, so the margin
             // is 4 on both sides.
             for (int x : {4, 17})
                 for (int y : {4, 17})
                     Frame(p, QRectF(x, y, 11, 11));
         }},
        {cmd::HelpAbout, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(kAccent);
             p.drawEllipse(QPointF(16, 16), 12, 12);
             p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(16, 14, 16, 22);
             // With a round cap a single point is drawn as a dot of the pen's width.
             p.drawPoint(16, 9);
         }},
        {cmd::ViewSynchronizedSeriesFrames, [](QPainter& p) {
             Frame(p, QRectF(3, 8, 11, 14));
             Frame(p, QRectF(18, 8, 11, 14));
             p.setPen(QPen(kAccent, 2));
             Arrow(p, {8, 27}, {24, 27});
         }},
        {cmd::ViewSynchronizedSeriesLevelWindow, [](QPainter& p) {
             for (int x : {9, 23}) {
                 p.setPen(Ink(1.5));
                 p.setBrush(kPaper);
                 p.drawEllipse(QPointF(x, 14), 6, 6);
                 p.setBrush(kInk);
                 // Qt counts pie angles in sixteenths of a degree, anticlockwise from three
                 // o'clock. Starting at 90 * 16 and spanning 180 * 16 fills the left half, and the
                 // rectangle is the bounding box of the circle just drawn.
                 p.drawPie(QRectF(x - 6, 8, 12, 12), 90 * 16, 180 * 16);
             }
             p.setPen(QPen(kAccent, 2));
             Arrow(p, {8, 27}, {24, 27});
         }},
        {cmd::ViewSynchronizeFieldOfView, [](QPainter& p) {
             Frame(p, QRectF(4, 4, 24, 24));
             p.setPen(QPen(kAccent, 2, Qt::DashLine));
             // Frame left the paper brush set; without this the inner rectangle would be filled as
             // well.
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(10, 10, 12, 12));
         }},
        {cmd::ViewAllLocalizerLines, [](QPainter& p) {
             Frame(p, QRectF(4, 4, 24, 24));
             p.setPen(QPen(QColor(220, 190, 40), 1.5));
             for (int y : {10, 16, 22})
                 p.drawLine(5, y, 27, y);
         }},
        {cmd::ViewCrossReferenceLines, [](QPainter& p) {
             Frame(p, QRectF(4, 4, 24, 24));
             p.setPen(QPen(QColor(220, 190, 40), 2));
             p.drawLine(5, 16, 27, 16);
             p.drawLine(16, 5, 16, 27);
         }},
        {cmd::PalettesButton, [](QPainter& p) {
             // The gradient spans the same x range as the rectangle, 4 to 28, so every stop is
             // visible: 0.35 falls at x = 12.4 and 0.7 at x = 20.8.
             QLinearGradient ramp(4, 0, 28, 0);
             ramp.setColorAt(0, Qt::black);
             ramp.setColorAt(0.35, QColor(200, 30, 20));
             ramp.setColorAt(0.7, QColor(250, 210, 40));
             ramp.setColorAt(1, Qt::white);
             p.setPen(Ink(1.5));
             p.setBrush(ramp);
             p.drawRect(QRectF(4, 9, 24, 14));
         }},
        {cmd::ImageActualSize, [](QPainter& p) { Letters(p, QStringLiteral("1:1"), 13, QRectF(0, 0, 32, 32)); }},
        {cmd::ImageFitOnScreen, [](QPainter& p) {
             Frame(p, QRectF(4, 4, 24, 24));
             p.setPen(QPen(kAccent, 2));
             Arrow(p, {16, 16}, {8, 8});
             Arrow(p, {16, 16}, {24, 24});
         }},
        {cmd::ToolsPanHand, [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             for (auto [from, to] : {std::pair{QPointF(16, 16), QPointF(16, 3)}, std::pair{QPointF(16, 16), QPointF(16, 29)},
                                     std::pair{QPointF(16, 16), QPointF(3, 16)}, std::pair{QPointF(16, 16), QPointF(29, 16)}})
                 Arrow(p, from, to);
         }},
        {cmd::ToolsLevelWindow, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(16, 16), 12, 12);
             p.setBrush(kInk);
             // The same half pie as in the synchronised level and window icon, here on a circle of
             // radius 12.
             p.drawPie(QRectF(4, 4, 24, 24), 90 * 16, 180 * 16);
         }},
        {cmd::ToolsZoomInOut, [](QPainter& p) {
             Magnifier(p);
             p.setPen(QPen(kAccent, 2));
             // Both strokes cross at the lens centre (13, 13) and reach 4 units each way, well
             // inside its radius of 8.
             p.drawLine(9, 13, 17, 13);
             p.drawLine(13, 9, 13, 17);
         }},
        {cmd::ToolsZoomWindow, [](QPainter& p) {
             Magnifier(p);
             p.setPen(QPen(kAccent, 1.5, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(9, 9, 8, 8));
         }},
        {cmd::ToolsDynamicZoom, [](QPainter& p) {
             Magnifier(p);
             p.setPen(QPen(kAccent, 1.5));
             Arrow(p, {13, 17}, {13, 8});
         }},
        {cmd::ToolsMeasureDistance, [](QPainter& p) {
             p.setPen(QPen(QColor(220, 190, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(5, 26, 27, 6);
             p.setPen(Ink(2));
             // The end bars have their midpoints at (5, 26) and (27, 6), the ends of the measured
             // line; move them together with it.
             p.drawLine(2, 23, 8, 29);
             p.drawLine(24, 3, 30, 9);
         }},
        {cmd::ToolsMeasureAngle, [](QPainter& p) {
             p.setPen(QPen(QColor(220, 190, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(5, 27, 28, 27);
             p.drawLine(5, 27, 22, 6);
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::NoBrush);
             // The rectangle is centred on the vertex (5, 27), which gives an arc of radius 10.
             // The sloping arm rises 21 over 17, about 51 degrees, so a span of 52 just reaches
             // it.
             p.drawArc(QRectF(-5, 17, 20, 20), 0, 52 * 16);
         }},
        {cmd::ToolsAnnotationText, [](QPainter& p) { Letters(p, QStringLiteral("A"), 24, QRectF(0, 0, 32, 32)); }},
        {cmd::ToolsAnnotationArrow, [](QPainter& p) {
             p.setPen(QPen(kInk, 2.5));
             Arrow(p, {27, 27}, {6, 6});
         }},
        {cmd::ToolsEraseAnnotation, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(QColor(235, 130, 150));
             p.drawPolygon(QPolygonF({{4, 20}, {16, 8}, {26, 18}, {14, 30}}));
             p.setBrush(kPaper);
             // The paper-coloured part shares the eraser's long edges: (9, 15) and (19, 25) lie on
             // them, so both pieces line up.
             p.drawPolygon(QPolygonF({{4, 20}, {9, 15}, {19, 25}, {14, 30}}));
         }},
        {cmd::ToolsMoveAnnotation, [](QPainter& p) {
             // The smaller box keeps the letter in the upper left, leaving room for the arrows
             // that cross at (22, 22).
             Letters(p, QStringLiteral("A"), 14, QRectF(0, 0, 20, 20));
             p.setPen(QPen(kAccent, 2));
             Arrow(p, {14, 22}, {28, 22});
             Arrow(p, {22, 14}, {22, 29});
         }},
        {cmd::ToolsSelectionRectangle, [](QPainter& p) { Marquee(p, [](QPainter& q) { q.drawRect(QRectF(5, 8, 22, 16)); }); }},
        {cmd::ToolsSelectionPolygon, [](QPainter& p) {
             Marquee(p, [](QPainter& q) { q.drawPolygon(QPolygonF({{5, 24}, {9, 6}, {20, 12}, {27, 5}, {25, 26}})); });
         }},
        {cmd::ToolsSelectionCircle, [](QPainter& p) { Marquee(p, [](QPainter& q) { q.drawEllipse(QPointF(16, 16), 11, 11); }); }},
        {cmd::ToolsSelectionEllipse, [](QPainter& p) { Marquee(p, [](QPainter& q) { q.drawEllipse(QPointF(16, 16), 13, 8); }); }},
        {cmd::ToolsFreeHandSelection, [](QPainter& p) {
             Marquee(p, [](QPainter& q) {
                 QPainterPath path(QPointF(6, 20));
                 path.cubicTo(2, 6, 18, 2, 24, 9);
                 path.cubicTo(31, 16, 22, 30, 12, 26);
                 // Closes the loop with a straight line from (12, 26) back to the start at (6,
                 // 20).
                 path.closeSubpath();
                 q.drawPath(path);
             });
         }},
        {cmd::ToolsMagicWand, [](QPainter& p) {
             p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(5, 27, 19, 13);
             p.setPen(QPen(QColor(230, 180, 30), 2, Qt::SolidLine, Qt::RoundCap));
             for (auto [a, b] : {std::pair{QPointF(23, 3), QPointF(23, 9)}, std::pair{QPointF(20, 6), QPointF(26, 6)},
                                 std::pair{QPointF(27, 12), QPointF(29, 14)}, std::pair{QPointF(16, 5), QPointF(17, 7)}})
                 p.drawLine(a, b);
         }},
        {cmd::ToolsEyeDropper, [](QPainter& p) {
             p.setPen(Ink(1.5));
             p.setBrush(kPaper);
             p.drawPolygon(QPolygonF({{4, 28}, {6, 22}, {18, 10}, {22, 14}, {10, 26}}));
             p.setBrush(kInk);
             // Drawn last so that the bulb overlaps the upper end of the tube.
             p.drawEllipse(QPointF(23, 9), 5, 5);
         }},
        {cmd::ToolsColorPicker, [](QPainter& p) {
             p.setPen(Ink(1.5));
             for (int i = 0; i < 3; ++i) {
                 // Hues 0, 120 and 240 give red, green and blue; the swatches start at x = 4, 13
                 // and 22, one unit apart.
                 p.setBrush(QColor::fromHsv(120 * i, 200, 230));
                 p.drawRect(QRectF(4 + 9 * i, 10, 8, 12));
             }
         }},
        {cmd::ToolsRoi, [](QPainter& p) {
             p.setPen(QPen(QColor(40, 170, 90), 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16, 16), 11, 9);
             // Letters sets its own ink pen, so the text is not green, and its box has the same
             // centre as the ellipse.
             Letters(p, QStringLiteral("ROI"), 8, QRectF(0, 0, 32, 32));
         }},
    };
    return drawings;
}

}  // namespace

QImage CommandIconImage(int id, int size)
{
    const auto found = Drawings().find(id);
    // An unknown id or a size of zero or less gives a null image, and no painter is opened on it.
    if (found == Drawings().end() || size <= 0)
        return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the grid to the image: at size 24 the factor is 0.75 and the grid point (28, 28) lands
    // on (21, 21).
    painter.scale(size / 32.0, size / 32.0);
    found->second(painter);
    return image;
}

QIcon CommandIcon(int id)
{
    // Returns a null icon for an unknown command, which callers can recognise with isNull().
    if (Drawings().find(id) == Drawings().end())
        return QIcon();
    QIcon icon;
    // Each size is drawn afresh from the vector code, so small icons are not shrunken bitmaps; Qt
    // picks the one that fits. QPixmap needs a running GUI application, so this cannot be called
    // before one exists.
    for (int size : {16, 24, 32})
        icon.addPixmap(QPixmap::fromImage(CommandIconImage(id, size)));
    return icon;
}
