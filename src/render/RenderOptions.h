#pragma once
// The user options and the profile the renderer reads: the corner-text colour and font, their
// size factor, whether ultrasound and OT frames carry corner texts, the overlay colour, and the
// per-modality corner-text slots of the profile. The application fills g_RenderOptions from
// its option record at start-up and installs its profile reader; until then (and in tests) it
// holds the option record's defaults and an empty profile.
#include <QString>
#include <cstdint>
#include <functional>

struct RenderOptions {
    uint32_t annotationColour = 0xFFFF;  // "DAnnoColor", a Windows colour reference 0x00BBGGRR
    QString annotationFace = QStringLiteral("Verdana");  // "AnnoCharFont"
    int annotationWeight = 400;                           // "AnnoWeight"
    bool annotationItalic = false;                        // "AnnoItalic"
    bool annotationUnderline = false;                     // "AnnoUnderline"
    int annotationFontFactor = 40;                        // "Annotation Font Factor", 12..80
    bool showAnnotationsInUS = false;                     // "Show Annotations In US"
    bool showAnnotationsInOT = false;                     // "Show Annotations In OT"
    uint32_t overlayColour = 0xFF80FF;                    // "OverlayColor"
    uint32_t roiColour = 0xFFFF;                          // "DROIColor": ROI outlines and texts
    QString measurementFace = QStringLiteral("Verdana");  // "MeasCharFont"
    int measurementWeight = 400;                          // "MeasWeight"
    bool measurementItalic = false;                       // "MeasItalic"
    bool measurementUnderline = false;                    // "MeasUnderline"
    // The short date format of the user's locale ("M/d/yy", "dd.MM.yyyy", ...); empty: the
    // system locale's.
    QString shortDateFormat;
    // Reads a string of the application profile (section, key); null: every value is empty.
    std::function<QString(const QString& section, const QString& key)> profileString;
};

extern RenderOptions g_RenderOptions;
