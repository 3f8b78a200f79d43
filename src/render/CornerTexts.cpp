/*
 * Builds the texts laid over an image and draws them round its edges. Slots are read from the
 * profile by modality, or filled with defaults when none is set; FormatCornerSlot turns each into
 * display text from the data set, converting dates, times, names and numbers on the way.
 * GetCornerTextFontSize measures the patient, series and slot lines to find one font size, and
 * DrawCornerTexts places the texts with it. Font, colour, date format and profile callback come
 * from the shared g_RenderOptions, read afresh when needed, so a change shows at the next drawing.
 */
#include "render/CornerTexts.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomVR.h"
#include "dicom/PixelModule.h"
#include "platform/CLocaleNumbers.h"
#include "render/RenderOptions.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <cmath>

RenderOptions g_RenderOptions;

namespace {

// The profile callback is optional; without one each key reads as empty, and loading falls back to
// the built-in slots.
QString ProfileString(const QString& section, const QString& key)
{
    return g_RenderOptions.profileString ? g_RenderOptions.profileString(section, key) : QString();
}

// Reads exactly `count` decimal digits from text at pos (spaces before them allowed, as a
// scan format does); false when none.
bool ReadNumber(const QString& text, int& pos, int width, int& out)
{
    while (pos < text.size() && text[pos] == QLatin1Char(' '))
        ++pos;
    // At most width characters are taken, fewer will do, and a sign uses up one of them. With
    // width 2, "123" gives 12 and leaves pos at the 3.
    int digits = 0;
    int value = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
        ++digits;
    }
    int read = 0;
    while (pos < text.size() && digits < width && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++digits;
        ++read;
    }
    // On failure out keeps its old value, but pos may already have moved past spaces and a sign.
    if (read == 0)
        return false;
    out = negative ? -value : value;
    return true;
}

// A part is added only when it has text, and a blank line is replaced instead of joined, so no
// stray comma appears at either end.
QString JoinPart(const QString& text, const QString& part)
{
    if (part.isEmpty())
        return text;
    if (text.trimmed().isEmpty())
        return part;
    return text + QStringLiteral(", ") + part;
}

QString FormatNumber(double value)
{
    // Whole numbers lose their decimals: 120.0 gives 120, while 2.5 gives 2.50. The range test
    // guards the cast, since converting a double that does not fit an int is undefined.
    if (value == std::floor(value) && std::fabs(value) < 2147483647.0)
        return QString::asprintf("%d", static_cast<int>(value));
    return QString::asprintf("%.2f", value);
}

QFont CornerFont(int pixelHeight)
{
    QFont font(g_RenderOptions.annotationFace);
    font.setStyleHint(QFont::SansSerif);
    // QFont accepts only pixel sizes above 0, so anything smaller becomes 1.
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setBold(g_RenderOptions.annotationWeight != 400);
    font.setItalic(g_RenderOptions.annotationItalic);
    font.setUnderline(g_RenderOptions.annotationUnderline);
    return font;
}

QSize MeasureText(const QFontMetrics& metrics, const QString& text)
{
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Drawn twice: black one pixel right and down, then in the text colour; (x, y) is the top left.
void DrawShadowedText(QPainter& painter, const QFontMetrics& metrics, int x, int y, const QString& text,
                      const QColor& colour)
{
    painter.setPen(Qt::black);
    painter.drawText(x + 1, y + 1 + metrics.ascent(), text);
    painter.setPen(colour);
    painter.drawText(x, y + metrics.ascent(), text);
}

QColor AnnotationColour()
{
    // The colour is packed with red in the low byte, then green, then blue: 0x0000FF is pure red.
    const uint32_t c = g_RenderOptions.annotationColour;
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A null data set gives an empty section name; no stored slots are read for it, and loading ends
// with the three common defaults.
QString SectionName(const CDicomHeader* header)
{
    return CornerTextSection(header ? header->GetModality() : QString());
}

// Numbers run from 1 to 13 like the profile keys, one above the array index. The caller must stay
// in that range, as it is not checked here.
void SetSlot(CornerTextSlots& slots, int number, const char* prefix, uint16_t group, uint16_t element,
             const QString& suffix = QString())
{
    slots[static_cast<size_t>(number - 1)] = CornerTextSlot{QString::fromUtf8(prefix), group, element, suffix};
}

// Slots not set here keep what they held, so the array passed in should be fresh. On screen, slots
// 1 to 3 go to the top right, 4 to 8 to the bottom left and 9 to 13 to the bottom right.
void FillDefaultSlots(const QString& section, CornerTextSlots& slots)
{
    SetSlot(slots, 1, "", 0x0008, 0x0080);
    SetSlot(slots, 2, "", 0x0008, 0x0090);
    SetSlot(slots, 3, "", 0x0008, 0x0070);
    if (section == QLatin1String("CTDetails")) {
        SetSlot(slots, 5, "kV: ", 0x0018, 0x0060);
        SetSlot(slots, 6, "mA: ", 0x0018, 0x1151);
        SetSlot(slots, 7, "", 0x0018, 0x0050, QStringLiteral(" mm"));
        SetSlot(slots, 8, "Tilt: ", 0x0018, 0x1120);
        SetSlot(slots, 9, "", 0x0018, 0x1150, QStringLiteral(" ms"));
        SetSlot(slots, 10, "DFOV: ", 0x0018, 0x1100, QStringLiteral(" mm"));
    } else if (section == QLatin1String("MRDetails")) {
        SetSlot(slots, 4, "", 0x0018, 0x1030);
        SetSlot(slots, 5, "TR: ", 0x0018, 0x0080, QStringLiteral(" ms"));
        SetSlot(slots, 6, "TE: ", 0x0018, 0x0081, QStringLiteral(" ms"));
        SetSlot(slots, 7, "Field: ", 0x0018, 0x0087, QStringLiteral(" T"));
        SetSlot(slots, 8, "Flip Angle: ", 0x0018, 0x1314, QString(QChar(0x00B0)));
        SetSlot(slots, 9, "Slice Thk: ", 0x0018, 0x0050, QStringLiteral(" mm"));
        SetSlot(slots, 10, "Tilt: ", 0x0018, 0x1120);
        SetSlot(slots, 11, "DFOV: ", 0x0018, 0x1100, QStringLiteral(" mm"));
    }
}

// Gives one text per slot, empty ones included, so the list index stays the slot number less one.
// DrawCornerTexts relies on this to pick the corner.
QStringList SlotTexts(const CDicomHeader& header, int frame)
{
    CornerTextSlots slots;
    LoadCornerTextSlots(&header, slots);
    QStringList texts;
    for (const CornerTextSlot& slot : slots)
        texts << FormatCornerSlot(header, slot, frame);
    return texts;
}

} // namespace

QString ElementText(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = header.FindTag(group, element);
    return tag ? tag->FormatTagValue(header.GetSpecificCharacterSet()).trimmed() : QString();
}

// Only the first and last letters of the format count, and the output uses slashes whatever
// separator the format has. "20240131" becomes 31/01/2024 for "dd.MM.yyyy" and 2024/01/31 for
// "yyyy-MM-dd".
QString FormatDicomDate(const QString& value, const QString& shortDateFormat)
{
    int year = 0, month = 0, day = 0;
    int pos = 0;
    if (value.size() == 8) {
        if (!ReadNumber(value, pos, 4, year) || !ReadNumber(value, pos, 2, month) || !ReadNumber(value, pos, 2, day))
            return value;
    } else if (value.size() == 10) {
        // The character after the year and after the month is skipped unseen, so "2024.01.31" and
        // "2024-01-31" read alike. The position test keeps the skip inside the text.
        if (!ReadNumber(value, pos, 4, year) || pos >= value.size())
            return value;
        ++pos;
        if (!ReadNumber(value, pos, 2, month) || pos >= value.size())
            return value;
        ++pos;
        if (!ReadNumber(value, pos, 2, day))
            return value;
    } else {
        return value;
    }
    if (shortDateFormat.isEmpty())
        return value;
    const QChar first = shortDateFormat.front().toLower();
    const QChar last = shortDateFormat.back().toLower();
    if (first == QLatin1Char('m'))
        return QString::asprintf("%02d/%02d/%d", month, day, year);
    if (first == QLatin1Char('d'))
        return QString::asprintf("%02d/%02d/%d", day, month, year);
    if (first == QLatin1Char('y')) {
        if (last == QLatin1Char('m'))
            return QString::asprintf("%d/%02d/%02d", year, day, month);
        if (last == QLatin1Char('d'))
            return QString::asprintf("%d/%02d/%02d", year, month, day);
    }
    // Reached when the format starts with another character, or starts with the year but ends in
    // neither m nor d.
    return value;
}

QString FormatDicomDate(const QString& value)
{
    // A format set in the options wins over the one of the system locale.
    const QString format = g_RenderOptions.shortDateFormat.isEmpty()
                               ? QLocale::system().dateFormat(QLocale::ShortFormat)
                               : g_RenderOptions.shortDateFormat;
    return FormatDicomDate(value, format);
}

QString FormatDicomTime(const QString& value)
{
    int hours = 0, minutes = 0, seconds = 0;
    int pos = 0;
    if (value.size() == 6) {
        if (!ReadNumber(value, pos, 2, hours) || !ReadNumber(value, pos, 2, minutes) || !ReadNumber(value, pos, 2, seconds))
            return value;
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
    }
    // The point must follow six characters: "101530.25" gives 10:15:30.25.
    if (value.size() > 6 && value.indexOf(QLatin1Char('.')) == 6) {
        if (!ReadNumber(value, pos, 2, hours) || !ReadNumber(value, pos, 2, minutes) || !ReadNumber(value, pos, 2, seconds))
            return value;
        ++pos;
        int fraction = 0;
        // Nine digits are the most that fit an int whatever their value; later ones are dropped. A
        // point with no digits after it gives the time without a fraction.
        if (!ReadNumber(value, pos, 9, fraction))
            return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
        return QString::asprintf("%02d:%02d:%02d.%d", hours, minutes, seconds, fraction);
    }
    return value;
}

QString CornerTextSection(const QString& modality)
{
    return modality.isEmpty() ? QString() : modality + QStringLiteral("Details");
}

CornerTextSlot ParseCornerTextSlot(const QString& value)
{
    // "kV: |24|96|" splits into the prefix "kV: ", 24, 96 and an empty suffix: group 0x0018,
    // element 0x0060. Fields from the fourth on are joined again, so a suffix keeps its own bars.
    const QStringList parts = value.split(QLatin1Char('|'));
    if (parts.size() < 4 || parts[1].isEmpty() || parts[2].isEmpty())
        return {};
    // Read as "%hd" reads: the leading number, its low 16 bits.
    CornerTextSlot slot{parts[0], static_cast<uint16_t>(platform::ParseLeadingInt(parts[1])),
                        static_cast<uint16_t>(platform::ParseLeadingInt(parts[2])), parts.mid(3).join(QLatin1Char('|'))};
    if (slot.group == 0 && slot.element == 0 && slot.suffix.isEmpty())
        return {};
    return slot;
}

// Numbers from 0x8000 up are written as negative: 0xFFFE becomes -2, and the cast to uint16_t in
// ParseCornerTextSlot turns -2 back into 0xFFFE.
QString FormatCornerTextSlot(const CornerTextSlot& slot)
{
    return slot.prefix + QLatin1Char('|') + QString::number(static_cast<int16_t>(slot.group)) + QLatin1Char('|') +
           QString::number(static_cast<int16_t>(slot.element)) + QLatin1Char('|') + slot.suffix;
}

void ReadCornerTextSlots(const QString& section, const CornerTextProfile& profile, CornerTextSlots& slots)
{
    // Cleared first, so nothing the caller had in the array survives an empty section, a missing
    // callback or an empty key.
    slots = CornerTextSlots{};
    if (section.isEmpty() || !profile)
        return;
    for (size_t i = 0; i < slots.size(); ++i) {
        const QString value = profile(section, QString::number(i + 1));
        if (!value.isEmpty())
            slots[i] = ParseCornerTextSlot(value);
    }
}

CornerTextSlots DefaultCornerTextSlots(const QString& section)
{
    CornerTextSlots slots;
    FillDefaultSlots(section, slots);
    return slots;
}

void LoadCornerTextSlots(const QString& section, const CornerTextProfile& profile, CornerTextSlots& slots)
{
    ReadCornerTextSlots(section, profile, slots);
    // One set slot is enough to keep the whole stored list, its empty slots included; defaults are
    // never mixed into it.
    for (const CornerTextSlot& slot : slots)
        if (slot.IsSet())
            return;
    slots = DefaultCornerTextSlots(section);
}

void ReadCornerTextSlots(const CDicomHeader* header, CornerTextSlots& slots)
{
    ReadCornerTextSlots(SectionName(header), ProfileString, slots);
}

void LoadCornerTextSlots(const CDicomHeader* header, CornerTextSlots& slots)
{
    LoadCornerTextSlots(SectionName(header), ProfileString, slots);
}

QString FormatCornerSlot(const CDicomHeader& header, const CornerTextSlot& slot, int frame)
{
    // A slot without a tag is fixed text: its suffix is shown alone and its prefix is ignored.
    if (slot.group == 0 && slot.element == 0)
        return slot.suffix;
    // Either tag of the pair shows maker and model together, or the one that is present. Prefix
    // and suffix are not applied here.
    if (slot.group == 0x0008 && (slot.element == 0x0070 || slot.element == 0x1090)) {
        const QString maker = ElementText(header, 0x0008, 0x0070);
        const QString model = ElementText(header, 0x0008, 0x1090);
        if (!maker.isEmpty() && !model.isEmpty())
            return maker + QLatin1Char(' ') + model;
        return maker.isEmpty() ? model : maker;
    }
    if (slot.group == 0x0018 && slot.element == 0x1100) {
        QString value = ElementText(header, 0x0018, 0x1100);
        if (value.isEmpty()) {
            double first = 0, second = 0;
            // The value is worked out from the pixel spacing only when the element is absent; one
            // that is present but empty shows nothing. A negative frame uses the spacing of frame
            // 0.
            if (!header.FindTag(0x0018, 0x1100) && header.GetPixelSpacing(static_cast<uint32_t>(frame < 0 ? 0 : frame), first, second))
                value = FormatNumber(QLocale::c().toDouble(QString::asprintf("%.2f", header.m_nColumns * first)));
            else
                return QString();
        } else {
            bool ok = false;
            // Only the first of several values separated by backslashes is used; if it is not a
            // number, the text stays as it is. The C locale keeps the point as decimal sign on any
            // system.
            const double number = QLocale::c().toDouble(value.section(QLatin1Char('\\'), 0, 0).trimmed(), &ok);
            if (ok)
                value = FormatNumber(number);
        }
        return slot.prefix + value + slot.suffix;
    }
    const CDicomTag* tag = header.FindTag(slot.group, slot.element);
    if (!tag)
        return QString();
    QString value = tag->FormatTagValue(header.GetSpecificCharacterSet());
    if (value.isEmpty())
        return QString();
    if (IsVRDA(tag->GetTagVR())) {
        value = FormatDicomDate(value.trimmed());
    } else if (tag->IsTM()) {
        value = FormatDicomTime(value.trimmed());
    } else if (tag->IsPN()) {
        value.replace(QLatin1Char('^'), QLatin1Char(' '));
    } else if (tag->IsFD() || tag->IsFL() || tag->IsDS()) {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.section(QLatin1Char('\\'), 0, 0).trimmed(), &ok);
        if (ok)
            value = FormatNumber(number);
    }
    // Tested again after trimming, so a value of blanks does not leave a prefix and suffix
    // standing alone.
    value = value.trimmed();
    if (value.isEmpty())
        return QString();
    return slot.prefix + value + slot.suffix;
}

// With a month-first date format, "Doe^John", "M" and "19800102" give "Doe^John, M, 01/02/1980".
// Missing parts are left out together with their comma.
QString BuildPatientLine(const CDicomHeader& header)
{
    QString line = header.GetPatientName();
    line = JoinPart(line, header.GetPatientSex());
    const QString birth = header.GetPatientBirthDate();
    if (!birth.isEmpty())
        line = JoinPart(line, FormatDicomDate(birth));
    return line.trimmed();
}

QString BuildSeriesLine(const CDicomHeader& header)
{
    QString line = header.GetSeriesDescription();
    const QString date = header.GetSeriesDate();
    if (!date.isEmpty())
        line = JoinPart(line, FormatDicomDate(date));
    return line.trimmed();
}

int GetCornerTextFontSize(const CDicomHeader* header, int frame)
{
    if (!header)
        return 0;
    // Integer arithmetic, cut down: 512 columns with a factor of 50 allow 256 pixels.
    const int limit = static_cast<int>(header->m_nColumns) * g_RenderOptions.annotationFontFactor / 100;
    // The fixed sample line is measured along with the real ones, so a short name or an empty
    // header cannot push the font above the size at which the sample fits.
    QStringList lines{QStringLiteral("Anonymous^Anonymous, M, 01/01/2000"), BuildPatientLine(*header),
                      BuildSeriesLine(*header)};
    if (frame != -1)
        lines << SlotTexts(*header, frame);
    auto fits = [&](int size) {
        const QFontMetrics metrics(CornerFont(size));
        for (const QString& line : lines)
            if (!line.isEmpty() && metrics.horizontalAdvance(line) > limit)
                return false;
        return true;
    };
    // Widths grow with the size: the largest fitting size from 144 down, found by halving.
    if (fits(144))
        return 144;
    int low = 1, high = 144;  // fits(low) is assumed (the search stops at 1), fits(high) is false
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    // The result is 1 even if that size is too wide; DrawCornerTexts draws nothing for sizes below
    // 2.
    return low;
}

void DrawCornerTexts(QPainter& painter, int frame, const CDicomHeader* header, int windowCentre,
                     int windowWidth, const QRect& area, double zoom, double textScale)
{
    if (!header)
        return;
    const QString modality = header->GetModality();
    // These switches suppress all the texts for the modality, orientation letters included.
    if ((modality.compare(QLatin1String("US"), Qt::CaseInsensitive) == 0 && !g_RenderOptions.showAnnotationsInUS) ||
        (modality.compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0 && !g_RenderOptions.showAnnotationsInOT))
        return;
    const int baseSize = GetCornerTextFontSize(header, frame);
    if (baseSize < 2)
        return;
    // The fit is made in image columns; textScale then converts the size for the output, rounded
    // to the nearest pixel.
    const int pixelHeight = static_cast<int>(baseSize * textScale + 0.5);
    const QFont font = CornerFont(pixelHeight);
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    const QColor colour = AnnotationColour();
    const int x0 = area.x(), y0 = area.y(), w = area.width(), h = area.height();

    int yTop = y0;
    QString left, right, top, bottom;
    if (header->GetOrientationLabels(left, right, top, bottom)) {
        if (!top.isEmpty()) {
            const QSize size = MeasureText(metrics, top);
            DrawShadowedText(painter, metrics, x0 + (w - size.width()) / 2, y0, top, colour);
            // A letter at the top edge moves the top left and top right texts down by one line, so
            // that they start below it.
            yTop = y0 + MeasureText(metrics, QStringLiteral("W")).height();
        }
        if (!left.isEmpty()) {
            const QSize size = MeasureText(metrics, left);
            DrawShadowedText(painter, metrics, x0 + 8, y0 + (h - size.height()) / 2, left, colour);
        }
        if (!bottom.isEmpty()) {
            const QSize size = MeasureText(metrics, bottom);
            DrawShadowedText(painter, metrics, x0 + (w - size.width()) / 2, y0 + h - size.height() - 9, bottom, colour);
        }
        if (!right.isEmpty()) {
            const QSize size = MeasureText(metrics, right);
            DrawShadowedText(painter, metrics, x0 + w - size.width() - 1, y0 + (h - size.height()) / 2, right, colour);
        }
    }

    QStringList topLeft;
    // Carets are replaced only here, for drawing; the size search measures the lines with them.
    topLeft << BuildPatientLine(*header).replace(QLatin1Char('^'), QLatin1Char(' '))
            << BuildSeriesLine(*header);
    if (frame != -1)
        topLeft << QString::asprintf("Fr: %d, WL: %d, WW: %d", frame, windowCentre, windowWidth);
    for (int row = 0; row < topLeft.size(); ++row)
        if (!topLeft[row].isEmpty())
            DrawShadowedText(painter, metrics, x0, yTop + row * metrics.height(), topLeft[row], colour);
    // This early return needs its own restore to match the save above.
    if (frame == -1) {
        painter.restore();
        return;
    }

    QStringList slots = SlotTexts(*header, frame);
    QString zoomLine;
    if (zoom > 0) {
        // Adding 0.5 rounds to the nearest percent: a zoom of 1.256 shows 126%.
        zoomLine = QString::asprintf("Zoom: %d%%", static_cast<int>(zoom * 100 + 0.5));
    } else if (zoom < -0.01) {
        // Indexes 3 to 12 are slots 4 to 13, so only the three top right texts remain beside the
        // zoom line. A zoom of -0.5 shows 50%.
        for (int i = 3; i < 13; ++i)
            slots[i].clear();
        zoomLine = QString::asprintf("Zoom: %d%%", static_cast<int>(0.5 - zoom * 100));
    }
    // The top right column grows downwards, right-aligned; an empty slot takes no line.
    int y = yTop;
    for (int i = 0; i < 3; ++i) {
        if (slots[i].isEmpty())
            continue;
        const QSize size = MeasureText(metrics, slots[i]);
        DrawShadowedText(painter, metrics, x0 + w - size.width(), y, slots[i], colour);
        y += size.height();
    }
    // The bottom left column is stacked upwards from the lower edge, so slot 8 is placed first and
    // slot 4 ends on top. Empty slots leave no gap.
    y = y0 + h;
    for (int i = 7; i >= 3; --i) {
        if (slots[i].isEmpty())
            continue;
        y -= MeasureText(metrics, slots[i]).height();
        DrawShadowedText(painter, metrics, x0, y, slots[i], colour);
    }
    // The list runs from the bottom up: the zoom line is lowest, then slot 13, and slot 9 comes
    // out on top.
    QStringList rightColumn;
    rightColumn << zoomLine;
    for (int i = 12; i >= 8; --i)
        rightColumn << slots[i];
    y = y0 + h;
    for (const QString& text : rightColumn) {
        if (text.isEmpty())
            continue;
        const QSize size = MeasureText(metrics, text);
        y -= size.height();
        DrawShadowedText(painter, metrics, x0 + w - size.width(), y, text, colour);
    }
    painter.restore();
}
