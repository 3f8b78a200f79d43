#pragma once
// The information texts over an image: orientation letters at the edges, the patient, series
// and frame/level-window lines at the top left, thirteen per-modality slots in the other
// corners and the zoom line; and the converters of DICOM dates and times to display text.
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class CDicomHeader;
class QPainter;

struct CornerTextSlot {
    QString prefix;
    uint16_t group = 0;
    uint16_t element = 0;
    QString suffix;
    // Set: a tag, or a suffix of its own.
    bool IsSet() const { return (group != 0 && element != 0) || !suffix.isEmpty(); }
    bool operator==(const CornerTextSlot&) const = default;
};
using CornerTextSlots = std::array<CornerTextSlot, 13>;

// An 8-character DA value (or a 10-character one with any separators) in the order of the
// short date format: month first, day first, or year first with month and day in the order
// its last letter names. Anything that does not parse comes back unchanged.
QString FormatDicomDate(const QString& value, const QString& shortDateFormat);
QString FormatDicomDate(const QString& value);  // the short date format of the options/locale
// "hhmmss" or "hhmmss.f..." as "hh:mm:ss" or "hh:mm:ss.f" (the fraction as an integer).
QString FormatDicomTime(const QString& value);

// The slots live in the profile, one section "<modality>Details" per modality, keys "1" to "13"
// in display order, each "prefix|group|element|suffix" with group and element as signed
// 16-bit decimal numbers. A prefix cannot hold '|' (it would end the prefix); a suffix can.
using CornerTextProfile = std::function<QString(const QString& section, const QString& key)>;
// The section of a modality: "<modality>Details", empty for no modality.
QString CornerTextSection(const QString& modality);
// One stored value as a slot: empty unless it splits into four fields with a group and an
// element text; numbers that do not read are 0; a slot without tag and suffix is empty.
CornerTextSlot ParseCornerTextSlot(const QString& value);
// The stored value of a slot: "%s|%d|%d|%s" (an empty slot is "|0|0|").
QString FormatCornerTextSlot(const CornerTextSlot& slot);
// The slots of a section as stored (all empty for an empty section name).
void ReadCornerTextSlots(const QString& section, const CornerTextProfile& profile, CornerTextSlots& slots);
// The stored slots, or the built-in ones (CT and MR have their own) when none is set.
void LoadCornerTextSlots(const QString& section, const CornerTextProfile& profile, CornerTextSlots& slots);
// The built-in slots of a section: three for every modality, more for "CTDetails" and "MRDetails".
CornerTextSlots DefaultCornerTextSlots(const QString& section);
// The same for the modality of a data set, from the renderer's profile.
void ReadCornerTextSlots(const CDicomHeader* header, CornerTextSlots& slots);
void LoadCornerTextSlots(const CDicomHeader* header, CornerTextSlots& slots);
// The text of one slot for a frame; empty when its element is missing or empty.
QString FormatCornerSlot(const CDicomHeader& header, const CornerTextSlot& slot, int frame);
// Patient line ("Name, Sex, Birth date") and series line ("Description, Date"), carets kept.
QString BuildPatientLine(const CDicomHeader& header);
// The trimmed display text of a top-level element; empty when absent.
QString ElementText(const CDicomHeader& header, uint16_t group, uint16_t element);
QString BuildSeriesLine(const CDicomHeader& header);

// The pixel height at which every line fits in Columns x "Annotation Font Factor" / 100
// pixels, searched down from 144; 0 for a null data set.
int GetCornerTextFontSize(const CDicomHeader* header, int frame);

// Draws the texts into the area. frame -1: only the orientation letters and the first two
// lines. zoom above 0 shows "Zoom: n%"; below -0.01 the negated zoom and hides slots 4 to 13;
// -0.01 shows no zoom line.
void DrawCornerTexts(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                     int windowWidth, const QRect& area, double zoom, double textScale);
