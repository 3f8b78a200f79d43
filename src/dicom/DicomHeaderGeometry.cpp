// The geometry of a frame in physical terms: pixel spacing, slice thickness, position and
// orientation in patient space, and the anatomical direction each image edge faces. Each reader
// has its own fallback chain; none changes an element.
#include "dicom/DicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/TagQueries.h"
#include "platform/CLocaleNumbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Projection radiography measures at the detector (Imager Pixel Spacing); everything else in the
// patient (Pixel Spacing).
const CDicomTag* SpacingSource(const CDicomHeader& header)
{
    // The two elements never stand in for each other: a DX header without (0018,1164) gives null
    // even when (0028,0030) is present.
    return header.IsModalityOneOf({"CR", "DX", "MG"}) ? header.FindTag(0x0018, 0x1164)
                                                       : header.FindTag(0x0028, 0x0030);
}

double LeadingNumber(const CDicomTag* element)
{
    return platform::ParseLeadingDouble(ValueText(element));
}

// Item `index` of the top-level sequence, null when there is no such item.
const CDicomTag* SequenceItem(const CDicomHeader& header, uint16_t group, uint16_t element, uint32_t index)
{
    // The index is checked here, but the slot itself may still hold null, so callers have to
    // accept null either way.
    const CDicomTag* sequence = header.FindTag(group, element);
    if (!sequence || index >= sequence->m_Children.size())
        return nullptr;
    return sequence->m_Children[index];
}

// In the items of the functional group's sequence (group, element), the first element
// (valueGroup, valueElement) that holds a value.
const CDicomTag* ValueInFunctionalGroup(const CDicomTag* groupItem, uint16_t group, uint16_t element,
                                        uint16_t valueGroup, uint16_t valueElement)
{
    // A null item is accepted so that the result of SequenceItem can be passed in directly.
    if (!groupItem)
        return nullptr;
    for (const CDicomTag* child : groupItem->m_Children) {
        if (!child || child->m_nGroup != group || child->m_nElement != element)
            continue;
        // An item without a value does not end the search; the following items, and any later
        // child with the same tag, are still tried.
        for (const CDicomTag* item : child->m_Children) {
            const CDicomTag* value = FindChildTag(item, valueGroup, valueElement);
            if (HasValueBytes(value))
                return value;
        }
    }
    return nullptr;
}

// "x\y\z" with the spaces removed, read in order; a value that does not read ends the reading
// and it and the rest stay 0.
void ParsePosition(const CDicomTag* element, double& x, double& y, double& z)
{
    QString text = element->FormatTagValue(QString());
    if (text.isEmpty())
        return;
    text.remove(QLatin1Char(' '));
    double* outputs[3] = {&x, &y, &z};
    qsizetype pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != QLatin1Char('\\'))
                return;
            ++pos;
        }
        // The consumed count moves pos onto the next separator. Outputs are stored one by one, so
        // "10\-5\abc" sets x to 10 and y to -5 and leaves z as the caller had it.
        qsizetype consumed = 0;
        const double value = platform::ParseLeadingDouble(text.mid(pos), &consumed);
        if (consumed == 0 || !std::isfinite(value))
            return;
        *outputs[k] = value;
        pos += consumed;
    }
}

// Orientation letters and their opposites.
QChar Opposite(QChar letter)
{
    switch (letter.unicode()) {
    case 'A': return QLatin1Char('P');
    case 'P': return QLatin1Char('A');
    case 'L': return QLatin1Char('R');
    case 'R': return QLatin1Char('L');
    case 'H': return QLatin1Char('F');
    case 'F': return QLatin1Char('H');
    default: return letter;
    }
}

// The letters of a direction cosine triple, for the edge it points away from (first) and the
// edge it points to (second), in the fixed order x, y, z.
void AddDirectionLetters(const double cosines[3], QString& first, QString& second)
{
    // Indexed by axis, then by side. Patient x grows to the left, y to the back and z to the head,
    // so a row of (1,0,0) puts R on the first edge and L on the second.
    static const char kNegative[3][2] = {{'L', 'R'}, {'P', 'A'}, {'H', 'F'}};
    for (int axis = 0; axis < 3; ++axis) {
        // Truncating to three decimals drops tiny tilts: 0.0019 becomes 0.001 and adds no letter,
        // while 0.0025 becomes 0.002 and does. An oblique direction collects several letters, so
        // (0.8,0.6,0) gives "RA" and "LP".
        const double value = std::trunc(cosines[axis] * 1000) / 1000;
        if (value < -0.001) {
            first += QLatin1Char(kNegative[axis][0]);
            second += QLatin1Char(kNegative[axis][1]);
        } else if (value > 0.001) {
            first += QLatin1Char(kNegative[axis][1]);
            second += QLatin1Char(kNegative[axis][0]);
        }
    }
}

QString OrientationLetters(const QByteArray& value)
{
    QString letters;
    for (char c : value)
        if (c == 'A' || c == 'F' || c == 'H' || c == 'L' || c == 'P' || c == 'R')
            letters += QLatin1Char(c);
    return letters;
}

// Letter order is kept, so "LP" turns into "RA".
QString Opposites(const QString& letters)
{
    QString result;
    for (QChar c : letters)
        result += Opposite(c);
    return result;
}

} // namespace

// Reads only the top-level element, not the functional groups that GetPixelSpacing also searches.
// Without a source the members keep their values.
void CDicomHeader::ReadPixelSpacing()
{
    if (const CDicomTag* source = SpacingSource(*this))
        ParseDoublePair(*source, m_dPixelSpacing[0], m_dPixelSpacing[1]);
}

void CDicomHeader::ReadSliceThickness()
{
    if (const CDicomTag* thickness = FindTag(0x0018, 0x0050))
        m_dSliceThickness = LeadingNumber(thickness);
}

bool CDicomHeader::GetSliceThickness(double& thickness) const
{
    // A thickness that is zero or negative counts as absent and falls through to Spacing Between
    // Slices (0018,0088): 0 with a spacing of 3 gives 3. The output may be overwritten even when
    // the result is false.
    if (const CDicomTag* sliceThickness = FindTag(0x0018, 0x0050)) {
        thickness = LeadingNumber(sliceThickness);
        if (thickness > 0)
            return true;
    }
    if (const CDicomTag* spacing = FindTag(0x0018, 0x0088)) {
        thickness = LeadingNumber(spacing);
        return thickness > 0;
    }
    return false;
}

bool CDicomHeader::GetPixelSpacing(uint32_t frame, double& first, double& second) const
{
    // A top-level element settles the answer, even when its pair does not parse; the functional
    // groups are searched only when it is absent.
    if (const CDicomTag* source = SpacingSource(*this))
        return ParseDoublePair(*source, first, second);
    if (!IsModalityCT() && !IsModalityMR())
        return false;
    // The shared groups (5200,9229) have one item for all frames and are tried first; the
    // per-frame groups (5200,9230) are indexed by the zero-based frame.
    const CDicomTag* candidates[2] = {SequenceItem(*this, 0x5200, 0x9229, 0), SequenceItem(*this, 0x5200, 0x9230, frame)};
    for (const CDicomTag* groupItem : candidates)
        if (const CDicomTag* spacing = ValueInFunctionalGroup(groupItem, 0x0028, 0x9110, 0x0028, 0x0030))
            return ParseDoublePair(*spacing, first, second);
    return false;
}

void CDicomHeader::GetImagePosition(uint32_t frame, double& x, double& y, double& z) const
{
    // ParsePosition leaves unread coordinates alone, so the zeros must be set before it runs.
    x = y = z = 0;
    const CDicomTag* found = nullptr;
    // Multi-frame CT and MR keep a position per frame in the patient; multi-frame ultrasound keeps
    // it relative to the volume, under different tags.
    if ((IsModalityCT() || IsModalityMR()) && m_nFrames >= 2)
        found = ValueInFunctionalGroup(SequenceItem(*this, 0x5200, 0x9230, frame), 0x0020, 0x9113, 0x0020, 0x0032);
    else if (IsModalityUS() && m_nFrames > 1)
        found = ValueInFunctionalGroup(SequenceItem(*this, 0x5200, 0x9230, frame), 0x0020, 0x930E, 0x0020, 0x9301);
    if (found) {
        ParsePosition(found, x, y, z);
        return;
    }
    if (const CDicomTag* sliceLocation = FindTag(0x0020, 0x1041)) {
        if (sliceLocation->GetTagVR() == QLatin1String("DS")) {
            // Slice Location supplies z alone: "42.5" gives (0, 0, 42.5). An infinite or NaN
            // reading becomes 0.
            const double location = ParseDecimalText(ValueText(sliceLocation));
            z = std::isfinite(location) ? location : 0;
        }
        return;
    }
    const CDicomTag* position = FindTag(0x0020, 0x0032);
    if (HasValueBytes(position))
        ParsePosition(position, x, y, z);
}

bool CDicomHeader::GetImageOrientation(double& rowX, double& rowY, double& rowZ, double& columnX,
                                       double& columnY, double& columnZ) const
{
    const CDicomTag* orientation = FindTag(0x0020, 0x0037);
    if (!orientation)
        return false;
    const QString text = orientation->FormatTagValue(QString()).trimmed();
    double* outputs[6] = {&rowX, &rowY, &rowZ, &columnX, &columnY, &columnZ};
    QStringList pieces = text.split(QLatin1Char('\\'));
    // A trailing backslash leaves an empty last piece, which is dropped. The list has at least one
    // piece even for empty text, so last() has something to return.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    int count = 0;
    for (const QString& piece : pieces) {
        if (count == 6)
            break;
        *outputs[count++] = platform::ParseLeadingDouble(piece);
    }
    // Values beyond the sixth are ignored. With fewer than six, the leading outputs have already
    // been overwritten, so callers may use them only on true.
    return count == 6;
}

bool CDicomHeader::GetOrientationLabels(QString& left, QString& right, QString& top, QString& bottom) const
{
    double row[3], column[3];
    // Direction cosines win over the Patient Orientation letters, which are read only when six
    // values are not available.
    if (GetImageOrientation(row[0], row[1], row[2], column[0], column[1], column[2])) {
        left.clear();
        right.clear();
        top.clear();
        bottom.clear();
        AddDirectionLetters(row, left, right);
        AddDirectionLetters(column, top, bottom);
        return true;
    }
    const CDicomTag* patientOrientation = FindTag(0x0020, 0x0020);
    if (!patientOrientation)
        return false;
    const QByteArray value = QByteArray::fromStdString(ValueText(patientOrientation));
    // Either a backslash or a slash separates the row letters from the column letters; -1 means
    // there is no separator, and then top and bottom end up empty.
    const qsizetype split = [&] {
        for (qsizetype i = 0; i < value.size(); ++i)
            if (value[i] == '\\' || value[i] == '/')
                return i;
        return qsizetype(-1);
    }();
    const QString rowDirection = OrientationLetters(split < 0 ? value : value.left(split));
    const QString columnDirection = split < 0 ? QString() : OrientationLetters(value.mid(split + 1));
    // Patient Orientation names the directions towards the right and bottom edges, so the other
    // two edges take the opposites: "A\F" gives right A, left P, bottom F and top H.
    right = rowDirection;
    left = Opposites(rowDirection);
    bottom = columnDirection;
    top = Opposites(columnDirection);
    return true;
}
