/*
 * Projects the outline of image B onto the plane of image A and gives the result in A's pixels.
 * Compute parses both images' texts through ReadImage into m_A and m_B, then sends B's corners and
 * edge midpoints through Project. GetCenterLines and IsSameOrientation only read what was stored,
 * so Compute has to succeed first for their answers to mean anything.
 */
#include "series/ScoutCalc.h"

#include "platform/CLocaleNumbers.h"

#include <cmath>
#include <string>

namespace {

bool IsNumberTextCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char('\\');
}

bool HasOnlyNumberTextCharacters(const QString& text)
{
    // QChar::isDigit also accepts digits of other scripts, which the number parser is not meant to
    // see, so digits beyond ASCII are refused.
    for (QChar c : text)
        if (!IsNumberTextCharacter(c) || (c.isDigit() && c.unicode() > 0x7F))
            return false;
    return true;
}

// Reads up to `count` numbers separated by single backslashes, as the scan format "%f\%f..."
// reads them in the "C" locale: white space before a number is skipped, a backslash must follow
// it directly. Numbers that do not scan leave their outputs as they were. Returns how many
// were read.
int ScanBackslashNumbers(const QString& text, float* out, int count)
{
    // The view below points into this string, which therefore has to outlive the loop.
    const std::string bytes = text.toStdString();
    std::string_view rest(bytes);
    for (int i = 0; i < count; ++i) {
        size_t used = 0;
        const double value = platform::ParseLeadingDouble(rest, &used);
        if (used == 0)
            return i;
        out[i] = static_cast<float>(value);
        rest.remove_prefix(used);
        // The last number needs no backslash after it. For "1\2" and a count of 3, two numbers are
        // stored, 2 is returned and the third output keeps its value.
        if (i + 1 < count) {
            if (rest.empty() || rest.front() != '\\')
                return i + 1;
            rest.remove_prefix(1);
        }
    }
    return count;
}

// Project divides by the spacing. NaN compares unequal to 0, so the finite test is needed as well.
bool IsUsableSpacing(float value)
{
    return value != 0 && std::isfinite(value);
}

} // namespace

// Requires at least two backslashes. The second search yields -1 when there is no other, which
// fails the comparison with first. Only the characters are checked, not whether each part is a
// number.
bool IsTripleNumberText(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\\'));
    return first >= 0 && text.indexOf(QLatin1Char('\\'), first + 1) > first && HasOnlyNumberTextCharacters(text);
}

// Empty text passes, and SetOrientation then keeps the present directions; ReadImage turns empty
// text away before that.
bool IsSixNumberText(const QString& text)
{
    if (text.isEmpty())
        return true;
    return text.count(QLatin1Char('\\')) >= 5 && HasOnlyNumberTextCharacters(text);
}

bool CScoutCalc::SetPosition(Image& image, const QString& text)
{
    // A bad position also wipes the directions, so nothing of an earlier image remains.
    if (!IsTripleNumberText(text)) {
        for (int i = 0; i < 3; ++i)
            image.position[i] = image.row[i] = image.column[i] = 0;
        image.valid = false;
        return false;
    }
    ScanBackslashNumbers(text, image.position, 3);
    image.valid = true;
    return true;
}

bool CScoutCalc::SetOrientation(Image& image, const QString& text)
{
    if (!IsSixNumberText(text))
        return false;
    // Starts from the present directions, so numbers that do not scan keep their old values.
    float values[6] = {image.row[0], image.row[1], image.row[2], image.column[0], image.column[1], image.column[2]};
    ScanBackslashNumbers(text, values, 6);
    for (int i = 0; i < 3; ++i) {
        image.row[i] = values[i];
        image.column[i] = values[i + 3];
    }
    image.valid = true;
    return true;
}

// False can leave the image partly updated, since the fields are stored as they are read.
bool CScoutCalc::ReadImage(Image& image, const QString& position, const QString& orientation, const QString& spacing,
                           uint32_t columns, uint32_t rows, bool withExtent)
{
    if (position.isEmpty() || orientation.isEmpty() || spacing.isEmpty() || columns == 0 || rows == 0)
        return false;
    if (!SetPosition(image, position) || !SetOrientation(image, orientation))
        return false;
    // Starting at zero makes a text with only one number fail the spacing check below.
    float pair[2] = {0, 0};
    ScanBackslashNumbers(spacing, pair, 2);
    image.spacing[0] = pair[0];
    image.spacing[1] = pair[1];
    if (!IsUsableSpacing(pair[0]) || !IsUsableSpacing(pair[1]))
        return false;
    image.columns = columns;
    image.rows = rows;
    if (withExtent) {
        // spacing[1] is the distance between columns and spacing[0] that between rows: 512 columns
        // at 0.5 give a width of 256.
        image.width = static_cast<float>(columns) * image.spacing[1];
        image.height = static_cast<float>(rows) * image.spacing[0];
    }
    return true;
}

void CScoutCalc::ClearResults()
{
    m_TopLeft = m_TopRight = m_BottomLeft = m_BottomRight = {};
    m_Top = m_Bottom = m_Left = m_Right = {};
}

bool CScoutCalc::Compute(const QString& positionA, const QString& orientationA, const QString& spacingA,
                         uint32_t columnsA, uint32_t rowsA, const QString& positionB, const QString& orientationB,
                         const QString& spacingB, uint32_t columnsB, uint32_t rowsB)
{
    // Clearing first means a failed call leaves all result points at their defaults, not at those
    // of the previous pair.
    ClearResults();
    // Both images are read before either result is tested, so a failure in A does not leave B with
    // its earlier data. Only B needs its physical extent, because only its outline is projected.
    const bool readA = ReadImage(m_A, positionA, orientationA, spacingA, columnsA, rowsA, false);
    const bool readB = ReadImage(m_B, positionB, orientationB, spacingB, columnsB, rowsB, true);
    if (!readA || !readB)
        return false;

    const Image& b = m_B;
    // Both steps are physical distances, not pixel counts. The width runs along the row direction
    // and the height along the column direction.
    auto along = [&b](float rowSteps, float columnSteps, float out[3]) {
        for (int i = 0; i < 3; ++i)
            out[i] = b.position[i] + rowSteps * b.row[i] + columnSteps * b.column[i];
    };
    float point[3];
    along(0, 0, point);
    m_TopLeft = Project(point);
    along(b.width, 0, point);
    m_TopRight = Project(point);
    along(0, b.height, point);
    m_BottomLeft = Project(point);
    along(b.width, b.height, point);
    m_BottomRight = Project(point);
    along(b.width / 2, 0, point);
    m_Top = Project(point);
    along(b.width / 2, b.height, point);
    m_Bottom = Project(point);
    along(0, b.height / 2, point);
    m_Left = Project(point);
    along(b.width, b.height / 2, point);
    m_Right = Project(point);
    return true;
}

// The dot products with A's row and column directions drop the part of the offset perpendicular to
// A. Dividing by the spacing turns distance into pixels: 10 along the row at a column spacing of
// 0.5 gives 20. Points outside A are not clipped, so coordinates can be negative or exceed A's
// size.
ScoutPoint CScoutCalc::Project(const float point[3]) const
{
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = point[i] - m_A.position[i];
    const float u = d[0] * m_A.row[0] + d[1] * m_A.row[1] + d[2] * m_A.row[2];
    const float v = d[0] * m_A.column[0] + d[1] * m_A.column[1] + d[2] * m_A.column[2];
    const float x = u / m_A.spacing[1];
    const float y = v / m_A.spacing[0];
    return {platform::TruncateToInt(static_cast<double>(x) + 0.5), platform::TruncateToInt(static_cast<double>(y) + 0.5)};
}

// Returns true even when Compute failed; the points then hold their cleared values.
bool CScoutCalc::GetCenterLines(int& topX, int& topY, int& bottomX, int& bottomY, int& leftX, int& leftY,
                                int& rightX, int& rightY) const
{
    topX = m_Top.x;
    topY = m_Top.y;
    bottomX = m_Bottom.x;
    bottomY = m_Bottom.y;
    leftX = m_Left.x;
    leftY = m_Left.y;
    rightX = m_Right.x;
    rightY = m_Right.y;
    return true;
}

bool CScoutCalc::IsSameOrientation() const
{
    // The integer division reduces a direction cosine to 1 from about 0.95 upwards and to 0 below:
    // 0.96 gives 10 / 10 = 1, while 0.94 gives 9 / 10 = 0. The sign is dropped, so opposite
    // directions count as equal.
    auto coarse = [](float cosine) { return platform::TruncateToInt(std::fabs(cosine) * 10.0 + 0.5) / 10; };
    for (int i = 0; i < 3; ++i)
        if (coarse(m_A.row[i]) != coarse(m_B.row[i]) || coarse(m_A.column[i]) != coarse(m_B.column[i]))
            return false;
    return true;
}
