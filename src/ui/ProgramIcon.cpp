/*
 * Describes the program icon once, as a list of coloured shapes on a 256 x 256 canvas, and
 * produces it in two forms. ProgramIconImage paints the list with QPainter at a requested size,
 * and ProgramIconSvg writes the same list as SVG text; ProgramIcon collects painted images into a
 * QIcon. Both outputs walk Shapes in the same order, so a change to the list reaches both, while a
 * new kind of shape needs a case in each switch.
 */
#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace {

// The canvas side that all coordinates refer to; the SVG header repeats it as literal text, so the
// two must be changed together.
constexpr double kViewBox = 256.0;

// One shape of the picture in view-box units: a filled rounded rectangle, a filled ellipse or
// an open stroke of round-capped lines.
struct Shape {
    enum Kind { RoundedRect, Ellipse, Stroke } kind;
    QRgb colour;
    double x, y, w, h;       // rectangle; ellipse centre and radii; stroke: unused
    double radius;           // corner radius; stroke width
    QPolygonF points;        // stroke only
};

const std::vector<Shape>& Shapes()
{
    // The order is the painting order: later shapes cover earlier ones, so the background has to
    // come first.
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> list;
        // Starting at 12 with a side of 232, the square ends at 244, which leaves a margin of 12
        // all round.
        list.push_back({Shape::RoundedRect, qRgb(0x1D, 0x35, 0x57), 12, 12, 232, 232, 44, {}});
        // The slice of a head: the skull, the brain, its inner part and the midline.
        list.push_back({Shape::Ellipse, qRgb(0xF2, 0xF4, 0xF7), 128, 128, 70, 88, 0, {}});
        // Radii 10 smaller than those of the ellipse beneath leave a light ring visible as the
        // skull.
        list.push_back({Shape::Ellipse, qRgb(0x7F, 0x8A, 0x99), 128, 128, 60, 78, 0, {}});
        list.push_back({Shape::Ellipse, qRgb(0xAE, 0xB7, 0xC3), 128, 132, 42, 56, 0, {}});
        list.push_back({Shape::Stroke, qRgb(0x4A, 0x55, 0x66), 0, 0, 0, 0, 4,
                        QPolygonF({QPointF(128, 56), QPointF(128, 200)})});
        // The viewfinder's four corners, in amber.
        const QRgb amber = qRgb(0xF4, 0xA2, 0x1C);
        const double near = 34, far = 222, arm = 30;
        // Each row is a corner and the direction of its arms towards the centre. {far, near, -1,
        // 1} gives the stroke (222, 64), (222, 34), (192, 34).
        for (const auto& [cx, cy, dx, dy] : {std::array<double, 4>{near, near, 1, 1}, {far, near, -1, 1},
                                            {near, far, 1, -1}, {far, far, -1, -1}})
            list.push_back({Shape::Stroke, amber, 0, 0, 0, 0, 10,
                            QPolygonF({QPointF(cx, cy + dy * arm), QPointF(cx, cy), QPointF(cx + dx * arm, cy)})});
        return list;
    }();
    return shapes;
}

QString Colour(QRgb colour)
{
    // Two digits per channel, padded with zero, so the amber becomes #F4A21C; alpha is not
    // written.
    return QString::asprintf("#%02X%02X%02X", qRed(colour), qGreen(colour), qBlue(colour));
}

QString Number(double value)
{
    // Drops trailing zeros, so 12.0 becomes "12", and uses a decimal point whatever the locale, as
    // SVG requires.
    return QString::number(value, 'g', 6);
}

} // namespace

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales pen widths along with the coordinates: at size 32 the factor is 0.125, so a stroke of
    // 10 is 1.25 pixels wide.
    painter.scale(size / kViewBox, size / kViewBox);
    for (const Shape& shape : Shapes()) {
        const QColor colour(shape.colour);
        switch (shape.kind) {
        case Shape::RoundedRect:
            // Pen and brush persist from shape to shape, so each case sets both; a pen left by a
            // stroke would outline this fill.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(QRectF(shape.x, shape.y, shape.w, shape.h), shape.radius, shape.radius);
            break;
        case Shape::Ellipse:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.h);
            break;
        case Shape::Stroke:
            painter.setPen(QPen(colour, shape.radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(shape.points);
            break;
        }
    }
    return image;
}

QByteArray ProgramIconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n");
    for (const Shape& shape : Shapes()) {
        switch (shape.kind) {
        case Shape::RoundedRect:
            // All values go into one arg call, which replaces the markers in a single pass.
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                       .arg(Number(shape.x), Number(shape.y), Number(shape.w), Number(shape.h), Number(shape.radius),
                            Colour(shape.colour));
            break;
        case Shape::Ellipse:
            svg += QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"/>\n")
                       .arg(Number(shape.x), Number(shape.y), Number(shape.w), Number(shape.h), Colour(shape.colour));
            break;
        case Shape::Stroke: {
            // Collects "x,y" pairs that are later joined by spaces, the form the points attribute
            // takes.
            QStringList points;
            for (const QPointF& point : shape.points)
                points << Number(point.x()) + QLatin1Char(',') + Number(point.y());
            svg += QStringLiteral("  <polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
                                  "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                       .arg(points.join(QLatin1Char(' ')), Colour(shape.colour), Number(shape.radius));
            break;
        }
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is painted anew from the shapes instead of being scaled from another image, so
    // small icons keep clean edges.
    for (int size : kProgramIconSizes)
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}
