#pragma once
// The user options that annotation items read when they are created and measured: colours and
// font faces of new items and the factor that sizes measurement labels. The application fills
// g_AnnotationOptions from its option record at start-up; until then (and in tests) it holds
// the option record's defaults.
#include <QString>
#include <cstdint>

struct AnnotationOptions {
    // Colours are Windows colour references, 0x00BBGGRR.
    uint32_t annotationColour = 0xFFFF;   // "DAnnoColor": text and arrow items
    uint32_t distanceColour = 0xFFFF;     // "DDistColor"
    uint32_t angleColour = 0xFFFF;        // "DAngleColor"
    // The annotation font ("Anno*" keys): face of text items; its face and style also size
    // measurement labels.
    QString annotationFace = QStringLiteral("Verdana");  // "AnnoCharFont"
    int annotationWeight = 400;                           // "AnnoWeight"
    bool annotationItalic = false;                        // "AnnoItalic"
    bool annotationUnderline = false;                     // "AnnoUnderline"
    QString measurementFace = QStringLiteral("Verdana");  // "MeasCharFont": distance and angle items
    // "Measurement Font Factor": per cent of the image width that a measurement label may take
    // (12 to 80; a stored value outside falls back to 50).
    int measurementFontFactor = 50;
};

extern AnnotationOptions g_AnnotationOptions;

// The factor as the option record keeps it: 12 to 80, anything else 50.
int ValidMeasurementFontFactor(int factor);
