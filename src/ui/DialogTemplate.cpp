/*
 * Turns template rectangles in dialog units into pixel geometry and applies it to a dialog and its
 * controls. CDialogUnits measures a font once into two base sizes, and both conversions go through
 * MulDiv. The MCDialogTemplate constructor dresses the dialog; Place then positions and names each
 * control with the same units.
 */
#include "ui/DialogTemplate.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>

namespace {

// Rounded a x b / c, as the platform's conversion of dialog units rounds.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    // The product is formed in double, so it cannot overflow int, and halves round away from zero:
    // 7 units at base width 6 give 42 / 4 = 10.5, so 11 pixels.
    return int(std::lround(double(a) * double(b) / double(c)));
}

} // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(alphabet);
    // The string has 52 letters, so total / 26 is twice the average width, and adding 1 before
    // halving rounds it: a total of 338 gives 13, then 14 / 2 = 7.
    m_nBaseWidth = (total / 26 + 1) / 2;
    m_nBaseHeight = metrics.height();
}

int CDialogUnits::ToPixelsX(int units) const
{
    return MulDiv(units, m_nBaseWidth, 4);
}

int CDialogUnits::ToPixelsY(int units) const
{
    return MulDiv(units, m_nBaseHeight, 8);
}

QRect CDialogUnits::ToPixels(int x, int y, int width, int height) const
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QString ControlName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

QString TemplateName(int templateId)
{
    return QStringLiteral("dlg%1").arg(templateId);
}

MCDialogTemplate::MCDialogTemplate(QDialog& dialog, int templateId, const QString& caption,
                                   int widthUnits, int heightUnits, const QString& fontFace,
                                   int pointSize)
    : m_Dialog(dialog), m_Units([&] {
          // The units are measured before the constructor body runs, so the font is built here as
          // well as below; both must use the same face and size.
          QFont font(fontFace);
          font.setPointSize(pointSize);
          return font;
      }())
{
    QFont font(fontFace);
    font.setPointSize(pointSize);
    dialog.setFont(font);
    dialog.setObjectName(TemplateName(templateId));
    dialog.setWindowTitle(caption);
    dialog.resize(m_Units.ToPixelsX(widthUnits), m_Units.ToPixelsY(heightUnits));
}

void MCDialogTemplate::Place(QWidget* control, int id, int x, int y, int width, int height) const
{
    if (id > 0)
        control->setObjectName(ControlName(id));
    control->setGeometry(Pixels(x, y, width, height));
}
