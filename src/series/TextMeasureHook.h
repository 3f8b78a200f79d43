#pragma once
// How the core measures label text. The views measure with the main window's fonts; the core
// only needs the size of a text in a font, so it goes through one hook that the application may
// replace at start-up. Without a replacement the text is measured with QFontMetrics of a
// pixel-sized QFont, which needs a QGuiApplication (offscreen is enough).
#include <QFont>
#include <QSize>
#include <QString>
#include <functional>

// A label font as an annotation item describes it. The text angle does not change the measured
// extent (a rotated label keeps its unrotated width and height), so it is not part of it.
struct LabelFont {
    QString face;
    int pixelHeight = 12;
    int weight = 400;  // 100 to 900, 400 normal, 700 bold; 0 counts as normal
    bool italic = false;
    bool underline = false;
};

struct TextMeasureHook {
    // Width and height of the text as drawn in the font; empty: the default below.
    std::function<QSize(const QString& text, const LabelFont& font)> measure;
};

// The hook in force (the application sets its member; tests may too and reset it after).
TextMeasureHook& GetTextMeasureHook();

// The text's size through the hook, else MeasureTextWithFontMetrics.
QSize MeasureLabelText(const QString& text, const LabelFont& font);
// The default measure: horizontal advance and line height of a QFont of the face, pixel
// height, weight, italic and underline; (0, 0) without a QGuiApplication.
QSize MeasureTextWithFontMetrics(const QString& text, const LabelFont& font);
// The QFont the default measure uses (also what a renderer would draw the label with).
QFont MakeLabelQFont(const LabelFont& font);

// From 144 pixels down, the first size at which the sample "Anonymous^Anonymous, M, 01/01/2000"
// in the font's face and style is no wider than the limit; never below 3.
int SearchLabelFontSize(long long limit, LabelFont font);

// Character height of measurement labels for an image of the given width: from 144 pixels down,
// the first size at which the sample "Anonymous^Anonymous, M, 01/01/2000" in the annotation
// font's face and style is no wider than width x measurement font factor / 100; never below 3.
int GetMeasurementFontSize(int imageWidth);
