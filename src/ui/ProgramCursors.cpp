/*
 * Draws the program's cursors from vector strokes and hands them out by id. Designs builds one
 * table, on first use, that maps each id to a drawing function, a hot spot and a fill flag; the
 * small helpers above it add strokes to a shared path. ProgramCursor looks the id up, lets Render
 * turn the path into a pixmap the first time and serves the stored cursor afterwards.
 * CursorForKeys only picks among ids and draws nothing.
 */
#include "ui/ProgramCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>
#include <initializer_list>
#include <map>

namespace {

// Side of the square picture in pixels. The drawings use these pixels as coordinates directly, so
// changing it would not scale them.
constexpr int kSide = 32;

using Drawing = std::function<void(QPainterPath&)>;

// Kept as a function rather than a finished picture, so the table can be built and queried without
// painting anything.
struct Design {
    Drawing draw;  // the strokes, as one path
    QPoint hotSpot;
    bool filled = false;  // the path's inside is painted white (a solid glyph)
};

// The path drawn twice: a wide white rim, then the black stroke on it.
QPixmap Render(const Design& design)
{
    QPainterPath path;
    design.draw(path);
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The rim is 3.5 wide and the black stroke 1.5, which leaves 1 pixel of white on each side of
    // a line.
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // Filled between the two strokes: later, the white would cover the inner half of the black
    // lines.
    if (design.filled)
        p.fillPath(path, Qt::white);
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // Painting must be finished before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

// A closed outline through the corners.
void Outline(QPainterPath& path, std::initializer_list<QPointF> corners)
{
    // addPolygon leaves the last corner unconnected; closing the subpath adds the edge back to the
    // first one.
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
}

void Line(QPainterPath& path, QPointF a, QPointF b)
{
    // Starts a new subpath, so the line is not joined to whatever was drawn before it.
    path.moveTo(a);
    path.lineTo(b);
}

// A small cross whose centre is the hot spot of the selection and probe cursors.
void Cross(QPainterPath& path, QPointF c, double arm = 5)
{
    Line(path, {c.x() - arm, c.y()}, {c.x() + arm, c.y()});
    Line(path, {c.x(), c.y() - arm}, {c.x(), c.y() + arm});
}

// The key badge at the lower right: Shift adds (+), Ctrl takes away (-), both intersect (x).
enum class Badge { None, Shift, Ctrl, ShiftCtrl };

void KeyBadge(QPainterPath& path, Badge badge)
{
    // Arms of 3.5 around 26 reach from 22.5 to 29.5, inside the 32 pixel picture even with the
    // rim.
    const QPointF c(26, 26);
    switch (badge) {
    case Badge::None: break;
    case Badge::Shift: Cross(path, c, 3.5); break;
    case Badge::Ctrl: Line(path, {c.x() - 3.5, c.y()}, {c.x() + 3.5, c.y()}); break;
    case Badge::ShiftCtrl:
        Line(path, {c.x() - 3, c.y() - 3}, {c.x() + 3, c.y() + 3});
        Line(path, {c.x() - 3, c.y() + 3}, {c.x() + 3, c.y() - 3});
        break;
    }
}

// The magnifier of the zoom cursors, its lens centred on the hot spot.
void Magnifier(QPainterPath& path)
{
    path.addEllipse(QPointF(12, 12), 8, 8);
    // At 45 degrees the lens of radius 8 ends near 17.7, so a handle starting at 18 meets its rim.
    Line(path, {18, 18}, {28, 28});
}

void ArrowHead(QPainterPath& path, QPointF tip, QPointF back1, QPointF back2)
{
    // Drawn through the tip as one open stroke, so the two barbs share a round join there.
    path.moveTo(back1);
    path.lineTo(tip);
    path.lineTo(back2);
}

// Four arrows out of the centre (moving).
void FourWay(QPainterPath& path, QPointF c, double arm)
{
    // The arm is measured to the arrow tips: around 16 with arm 12 they lie at 4 and 28. Each barb
    // goes back 3 pixels and out 3.
    Cross(path, c, arm);
    ArrowHead(path, {c.x(), c.y() - arm}, {c.x() - 3, c.y() - arm + 3}, {c.x() + 3, c.y() - arm + 3});
    ArrowHead(path, {c.x(), c.y() + arm}, {c.x() - 3, c.y() + arm - 3}, {c.x() + 3, c.y() + arm - 3});
    ArrowHead(path, {c.x() - arm, c.y()}, {c.x() - arm + 3, c.y() - 3}, {c.x() - arm + 3, c.y() + 3});
    ArrowHead(path, {c.x() + arm, c.y()}, {c.x() + arm - 3, c.y() - 3}, {c.x() + arm - 3, c.y() + 3});
}

Design Selection(const std::function<void(QPainterPath&)>& glyph, Badge badge)
{
    // Glyph and badge are captured by value because the function is stored in the table and runs
    // long after this call. The cross centre and the hot spot below are both (7, 7) and must move
    // together.
    return {[glyph, badge](QPainterPath& path) {
                Cross(path, {7, 7});
                glyph(path);
                KeyBadge(path, badge);
            },
            {7, 7}};
}

void PolygonGlyph(QPainterPath& path)
{
    Outline(path, {{13, 14}, {22, 12}, {19, 20}, {14, 22}});
}

void FreeHandGlyph(QPainterPath& path)
{
    // The second curve ends at the starting point (12, 18), which closes the loop.
    path.moveTo(12, 18);
    path.cubicTo(14, 10, 22, 12, 20, 16);
    path.cubicTo(18, 20, 13, 24, 12, 18);
}

void WandGlyph(QPainterPath& path)
{
    Line(path, {13, 22}, {21, 14});
    Line(path, {21, 10}, {21, 12});
    Line(path, {23, 14}, {25, 14});
    Line(path, {23, 12}, {24, 11});
}

void ShapeGlyph(QPainterPath& path)
{
    path.addRect(12, 13, 9, 8);
}

// The eye dropper, its tip at the lower left (the hot spot).
Design Dropper(Badge badge)
{
    return {[badge](QPainterPath& path) {
                // The stroke starts at (2, 29), the same point as the hot spot, so the visible tip
                // is where the click lands.
                Line(path, {2, 29}, {5, 26});
                Outline(path, {{5, 26}, {16, 15}, {18, 17}, {7, 28}});
                path.addEllipse(QPointF(20, 12), 3.5, 3.5);
                KeyBadge(path, badge);
            },
            {2, 29}};
}

// The eraser block, its working edge at the lower left (the hot spot).
void Eraser(QPainterPath& path)
{
    // The closing edge, from (6, 30) back to (3, 24), is the working edge; the hot spot (4, 27)
    // used for both eraser cursors lies beside its middle.
    Outline(path, {{3, 24}, {14, 13}, {21, 20}, {10, 30}, {6, 30}});
    Line(path, {8, 19}, {15, 26});
}

const std::map<int, Design>& Designs()
{
    // Built once on the first call; later calls return a reference to the same table.
    static const std::map<int, Design> designs = [] {
        std::map<int, Design> d;
        d[CursorZoomIn] = {[](QPainterPath& p) { Magnifier(p); Cross(p, {12, 12}, 4); }, {12, 12}};
        d[CursorZoomOut] = {[](QPainterPath& p) { Magnifier(p); Line(p, {8, 12}, {16, 12}); }, {12, 12}};
        d[CursorDynamicZoom] = {[](QPainterPath& p) {
                                    Magnifier(p);
                                    ArrowHead(p, {12, 7}, {9, 10}, {15, 10});
                                    ArrowHead(p, {12, 17}, {9, 14}, {15, 14});
                                    Line(p, {12, 7}, {12, 17});
                                },
                                {12, 12}};
        // The position in this list is the offset from the first id of a group, so it must match
        // the enum's order: i = 1 gives 503, the polygon with Shift.
        const Badge order[] = {Badge::ShiftCtrl, Badge::Shift, Badge::Ctrl, Badge::None};
        for (int i = 0; i < 4; ++i) {
            d[CursorPolygonShiftCtrl + i] = Selection(PolygonGlyph, order[i]);
            d[CursorFreeHandShiftCtrl + i] = Selection(FreeHandGlyph, order[i]);
            d[CursorMagicWandShiftCtrl + i] = Selection(WandGlyph, order[i]);
        }
        // Only three ids here, 531 to 533; the next number, 534, belongs to CursorCrossReference.
        for (int i = 0; i < 3; ++i)
            d[CursorRectangleShiftCtrl + i] = Selection(ShapeGlyph, order[i]);
        // This group starts with the plain cursor, so it needs its own order: 514 has no badge and
        // 517 has both keys.
        const Badge dropperOrder[] = {Badge::None, Badge::Shift, Badge::Ctrl, Badge::ShiftCtrl};
        for (int i = 0; i < 4; ++i)
            d[CursorEyeDropper + i] = Dropper(dropperOrder[i]);
        d[CursorProbe] = {[](QPainterPath& p) {
                              Cross(p, {15, 15}, 12);
                              p.addRect(11, 11, 8, 8);
                          },
                          {15, 15}};
        d[CursorPan] = {[](QPainterPath& p) {
                            // An open hand: four fingers over the palm, the thumb at the left.
                            for (int i = 0; i < 4; ++i)
                                p.addRoundedRect(9 + 4 * i, 5 + (i == 0 || i == 3 ? 3 : 0), 4, 14, 2, 2);
                            // The palm spans x 8 to 25, under four fingers that run from 9 to 25.
                            p.addRoundedRect(8, 15, 17, 13, 4, 4);
                            p.addRoundedRect(3, 14, 7, 4, 2, 2);
                        },
                        {16, 16}, true};
        d[CursorMoveAnnotation] = {[](QPainterPath& p) { FourWay(p, {16, 16}, 12); }, {16, 16}};
        d[CursorTextAnnotation] = {[](QPainterPath& p) {
                                       Line(p, {16, 6}, {16, 26});
                                       Line(p, {12, 6}, {20, 6});
                                       Line(p, {12, 26}, {20, 26});
                                       // A small "A" beside the beam.
                                       p.moveTo(21, 17);
                                       p.lineTo(25, 8);
                                       p.lineTo(29, 17);
                                       Line(p, {23, 13}, {27, 13});
                                   },
                                   {16, 16}};
        d[CursorEraseItem] = {[](QPainterPath& p) {
                                  Eraser(p);
                                  Line(p, {22, 3}, {29, 10});
                                  Line(p, {22, 10}, {29, 3});
                              },
                              {4, 27}};
        d[CursorErase] = {Eraser, {4, 27}};
        d[CursorMovie] = {[](QPainterPath& p) {
                              p.addRect(4, 8, 24, 16);
                              // Gives holes at x = 7, 13, 19 and 25; the last ends at 27, just
                              // inside the frame's right edge at 28.
                              for (int x = 7; x <= 25; x += 6) {
                                  p.addRect(x, 9.5, 2, 2);
                                  p.addRect(x, 20.5, 2, 2);
                              }
                              Outline(p, {{13, 13}, {19, 16}, {13, 19}});
                          },
                          {16, 16}};
        d[CursorLevelWindow] = {[](QPainterPath& p) {
                                    // Brightness (up and down) and contrast (left and right).
                                    p.addEllipse(QPointF(16, 16), 5, 5);
                                    Line(p, {16, 11}, {16, 21});
                                    // Only the heads are drawn, without shafts, their tips 2
                                    // pixels from the picture's edges.
                                    ArrowHead(p, {16, 2}, {13, 5}, {19, 5});
                                    ArrowHead(p, {16, 30}, {13, 27}, {19, 27});
                                    ArrowHead(p, {2, 16}, {5, 13}, {5, 19});
                                    ArrowHead(p, {30, 16}, {27, 13}, {27, 19});
                                },
                                {16, 16}};
        d[CursorCrossReference] = {[](QPainterPath& p) {
                                       FourWay(p, {16, 16}, 13);
                                       p.addEllipse(QPointF(16, 16), 4, 4);
                                   },
                                   {16, 16}};
        return d;
    }();
    return designs;
}

}  // namespace

bool IsProgramCursor(int id)
{
    // Asks the table of designs only, so no pixmap is made.
    return Designs().count(id) != 0;
}

QCursor ProgramCursor(int id)
{
    // Made once per id and kept for the program's life (never destroyed after the application),
    // so every caller shares one pixmap.
    static auto* made = new std::map<int, QCursor>;
    const auto design = Designs().find(id);
    // An unknown id gets the arrow without being stored, so the map holds only the program's own
    // cursors.
    if (design == Designs().end())
        return QCursor(Qt::ArrowCursor);
    auto cursor = made->find(id);
    // Rendered on first request. A QPixmap needs the GUI application to exist, so no cursor may be
    // asked for before that.
    if (cursor == made->end())
        cursor = made->emplace(id, QCursor(Render(design->second), design->second.hotSpot.x(), design->second.hotSpot.y())).first;
    return cursor->second;
}

int CursorForKeys(int shiftCtrl, int shift, int ctrl, int none, Qt::KeyboardModifiers keys)
{
    const bool withShift = keys & Qt::ShiftModifier;
    const bool withCtrl = keys & Qt::ControlModifier;
    // Both keys are tested first, otherwise Shift+Ctrl would be taken for Shift alone. Other
    // modifiers, such as Alt, have no effect.
    if (withShift && withCtrl)
        return shiftCtrl;
    if (withShift)
        return shift;
    return withCtrl ? ctrl : none;
}
