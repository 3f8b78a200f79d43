#include "series/TextMeasureHook.h"

#include "series/AnnotationOptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

TextMeasureHook& GetTextMeasureHook()
{
    static TextMeasureHook hook;
    return hook;
}

QFont MakeLabelQFont(const LabelFont& font)
{
    QFont qfont(font.face);
    qfont.setPixelSize(std::max(1, font.pixelHeight));
    const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
    qfont.setWeight(static_cast<QFont::Weight>(weight));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(false);
    return qfont;
}

QSize MeasureTextWithFontMetrics(const QString& text, const LabelFont& font)
{
    // Fonts exist only in a GUI application; a command-line tool that reaches here measures
    // nothing rather than aborting.
    if (!qGuiApp)
        return QSize(0, 0);
    const QFontMetrics metrics(MakeLabelQFont(font));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QSize MeasureLabelText(const QString& text, const LabelFont& font)
{
    const TextMeasureHook& hook = GetTextMeasureHook();
    return hook.measure ? hook.measure(text, font) : MeasureTextWithFontMetrics(text, font);
}

int SearchLabelFontSize(long long limit, LabelFont font)
{
    constexpr int kLargest = 144, kSmallest = 3;
    const QString sample = QStringLiteral("Anonymous^Anonymous, M, 01/01/2000");
    for (int size = kLargest; size > kSmallest; --size) {
        font.pixelHeight = size;
        if (MeasureLabelText(sample, font).width() <= limit)
            return size;
    }
    return kSmallest;
}

int GetMeasurementFontSize(int imageWidth)
{
    const AnnotationOptions& options = g_AnnotationOptions;
    const long long limit = static_cast<long long>(imageWidth) * ValidMeasurementFontFactor(options.measurementFontFactor) / 100;
    return SearchLabelFontSize(limit, LabelFont{options.annotationFace, 0, options.annotationWeight,
                                                options.annotationItalic, options.annotationUnderline});
}
