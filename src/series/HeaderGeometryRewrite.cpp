#include "series/HeaderGeometryRewrite.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "platform/CLocaleNumbers.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using Cosines = std::array<double, 3>;

// Patient Orientation is two values ("row direction\column direction"); the letters that name
// a direction are swapped for their opposites in place.
char OppositeLetter(char c)
{
    switch (c) {
    case 'A': return 'P';
    case 'P': return 'A';
    case 'L': return 'R';
    case 'R': return 'L';
    case 'H': return 'F';
    case 'F': return 'H';
    default: return c;
    }
}

size_t FirstSeparator(const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] == '\\' || bytes[i] == '/')
            return i;
    return length;
}

void OppositeLetters(uint8_t* bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        bytes[i] = static_cast<uint8_t>(OppositeLetter(static_cast<char>(bytes[i])));
}

enum class LetterRule { FirstThenReverse, ReverseThenFirst, All, First, Second };

// What a turn or mirror does to the directions and to the letters: the new row direction is the
// old row (or, when the axes exchange, the old column) times rowSign; the new column direction
// the old column (or row) times columnSign. Multiplying keeps a negated 0 as -0.
struct PlaneChange {
    bool exchangesAxes;
    double rowSign;
    double columnSign;
    LetterRule letters;
};

constexpr PlaneChange kTurnLeft{true, 1, -1, LetterRule::FirstThenReverse};     // counter-clockwise
constexpr PlaneChange kTurnRight{true, -1, 1, LetterRule::ReverseThenFirst};    // clockwise
constexpr PlaneChange kHalfTurn{false, -1, -1, LetterRule::All};
constexpr PlaneChange kMirrorLeftRight{false, -1, 1, LetterRule::First};
constexpr PlaneChange kMirrorTopBottom{false, 1, -1, LetterRule::Second};

void RewritePatientOrientation(CDicomTag& element, LetterRule rule)
{
    uint8_t* bytes = element.m_Data.m_pValue;
    const size_t length = element.m_Data.GetHeldLength();
    if (!bytes || length == 0)
        return;
    switch (rule) {
    case LetterRule::FirstThenReverse:
        OppositeLetters(bytes, 0, FirstSeparator(bytes, length));
        std::reverse(bytes, bytes + length);
        break;
    case LetterRule::ReverseThenFirst:
        std::reverse(bytes, bytes + length);
        OppositeLetters(bytes, 0, FirstSeparator(bytes, length));
        break;
    case LetterRule::All:
        OppositeLetters(bytes, 0, length);
        break;
    case LetterRule::First:
        OppositeLetters(bytes, 0, FirstSeparator(bytes, length));
        break;
    case LetterRule::Second: {
        const size_t separator = FirstSeparator(bytes, length);
        if (separator < length)
            OppositeLetters(bytes, separator + 1, length);
        break;
    }
    }
}

// How the old value writes its numbers: with a lower-case exponent, an upper-case one, or
// neither (also when there is no old value).
enum class NumberForm { Fixed, LowerExponent, UpperExponent };

// One number as printf writes it in the "C" locale; a negative zero keeps its sign (the
// platform's formatter drops it), so that a negated 0 reads -0.000000.
QByteArray FormatNumber(NumberForm form, double value)
{
    QByteArray text;
    switch (form) {
    case NumberForm::LowerExponent: text = platform::FormatBytes("%e", value); break;
    case NumberForm::UpperExponent: text = platform::FormatBytes("%E", value); break;
    case NumberForm::Fixed: text = platform::FormatBytes("%f", value); break;
    }
    if (std::signbit(value) && !text.startsWith('-'))
        text.prepend('-');
    return text;
}

// A text element (dictionary VR, 16-bit length, padded as stored) inserted as a copy in place of
// the old one; the element now in the data set.
CDicomTag* InsertText(CDicomHeader& header, uint16_t group, uint16_t element, const QByteArray& text)
{
    CDicomTag tag;
    if (!tag.SetTagAndValue(group, element, static_cast<uint32_t>(text.size()), reinterpret_cast<const uint8_t*>(text.constData())))
        return nullptr;
    if (!header.InsertTag(&tag))
        return nullptr;
    return header.FindTag(group, element);
}

void RewriteOrientation(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation,
                        const PlaneChange& change)
{
    imageOrientation = nullptr;
    patientOrientation = nullptr;
    Cosines row, column;
    if (header.GetImageOrientation(row[0], row[1], row[2], column[0], column[1], column[2])) {
        const Cosines& rowSource = change.exchangesAxes ? column : row;
        const Cosines& columnSource = change.exchangesAxes ? row : column;
        Cosines newRow, newColumn;
        for (int i = 0; i < 3; ++i) {
            newRow[i] = rowSource[i] * change.rowSign;
            newColumn[i] = columnSource[i] * change.columnSign;
        }
        // Six decimals each; a negated 0 is written -0.000000.
        QByteArray text;
        for (const double value : {newRow[0], newRow[1], newRow[2], newColumn[0], newColumn[1], newColumn[2]})
            text += (text.isEmpty() ? QByteArray() : QByteArray("\\")) + FormatNumber(NumberForm::Fixed, value);
        imageOrientation = InsertText(header, 0x0020, 0x0037, text);
    }
    patientOrientation = header.FindTag(0x0020, 0x0020);
    if (patientOrientation)
        RewritePatientOrientation(*patientOrientation, change.letters);
}

NumberForm OldNumberForm(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* old = header.FindTag(group, element);
    if (!old)
        return NumberForm::Fixed;
    const QString text = old->FormatTagValue(header.GetSpecificCharacterSet());
    if (text.contains(QLatin1Char('e')))
        return NumberForm::LowerExponent;
    if (text.contains(QLatin1Char('E')))
        return NumberForm::UpperExponent;
    return NumberForm::Fixed;
}

} // namespace

void RotateOrientationLeft(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation)
{
    RewriteOrientation(header, imageOrientation, patientOrientation, kTurnLeft);
}

void RotateOrientationRight(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation)
{
    RewriteOrientation(header, imageOrientation, patientOrientation, kTurnRight);
}

void RotateOrientation180(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation)
{
    RewriteOrientation(header, imageOrientation, patientOrientation, kHalfTurn);
}

void FlipOrientationHorizontal(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation)
{
    RewriteOrientation(header, imageOrientation, patientOrientation, kMirrorLeftRight);
}

void FlipOrientationVertical(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation)
{
    RewriteOrientation(header, imageOrientation, patientOrientation, kMirrorTopBottom);
}

void SetPixelSpacing(CDicomHeader& header, double first, double second)
{
    // The attribute GetPixelSpacing reads for the modality, so that a calibration takes effect.
    const bool imager = header.IsModalityOneOf({"CR", "DX", "MG"});
    const uint16_t group = imager ? 0x0018 : 0x0028;
    const uint16_t element = imager ? 0x1164 : 0x0030;
    const NumberForm form = OldNumberForm(header, group, element);
    InsertText(header, group, element, FormatNumber(form, first) + '\\' + FormatNumber(form, second));
    header.ReadPixelSpacing();
}

void SetSliceThickness(CDicomHeader& header, double thickness)
{
    InsertText(header, 0x0018, 0x0050, FormatNumber(OldNumberForm(header, 0x0018, 0x0050), thickness));
    header.ReadSliceThickness();
}
