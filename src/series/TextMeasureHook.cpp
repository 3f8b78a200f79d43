/*
 * Measures label text and searches for the largest font size at which a sample text fits a width.
 * Measurements go through one process-wide hook object, and an empty hook falls back to Qt font
 * metrics. The measurement label size is found by turning a percentage of the image width into the
 * limit of that search.
 */
#include "series/TextMeasureHook.h"

#include "series/AnnotationOptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

TextMeasureHook& GetTextMeasureHook()
{
    static TextMeasureHook hook;
    return hook;
}

QFont MakeLabelQFont(const LabelFont& font)
{
    QFont qfont(font.face);
    // Qt does not accept a pixel size of zero or less, so 1 is the floor.
    qfont.setPixelSize(std::max(1, font.pixelHeight));
    // Qt takes weights from 1 to 1000: 0 becomes 400, and 1200 becomes 1000.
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
    // Every paint of labels asks again, and each size tried makes a font: the answers of the
    // default measure are remembered (a replaced hook may answer differently at any time).
    struct Answer {
        long long limit;
        QString face;
        int weight;
        bool italic, underline;
        int size;
    };
    thread_local std::vector<Answer> answers;
    // Without a GUI application the default measure gives width 0, so 144 would fit any limit from
    // 0 up; remembering that would spoil searches made once an application exists.
    const bool remember = !GetTextMeasureHook().measure && qGuiApp;
    if (remember)
        for (const Answer& a : answers)
            if (a.limit == limit && a.weight == font.weight && a.italic == font.italic && a.underline == font.underline
                && a.face == font.face)
                return a.size;
    const int size = [&] {
        const QString sample = QStringLiteral("Anonymous^Anonymous, M, 01/01/2000");
        // Sizes 144 down to 4 are measured; 3 is returned unmeasured when none of them fits.
        for (int candidate = kLargest; candidate > kSmallest; --candidate) {
            font.pixelHeight = candidate;
            if (MeasureLabelText(sample, font).width() <= limit)
                return candidate;
        }
        return kSmallest;
    }();
    if (remember) {
        // The oldest answer makes room, which holds the list at 64 entries.
        if (answers.size() >= 64)
            answers.erase(answers.begin());
        answers.push_back(Answer{limit, font.face, font.weight, font.italic, font.underline, size});
    }
    return size;
}

int GetMeasurementFontSize(int imageWidth)
{
    const AnnotationOptions& options = g_AnnotationOptions;
    // Widening before the multiplication avoids int overflow. A width of 512 with a validated
    // factor of 50 gives a limit of 256.
    const long long limit = static_cast<long long>(imageWidth) * ValidMeasurementFontFactor(options.measurementFontFactor) / 100;
    return SearchLabelFontSize(limit, LabelFont{options.annotationFace, 0, options.annotationWeight,
                                                options.annotationItalic, options.annotationUnderline});
}
