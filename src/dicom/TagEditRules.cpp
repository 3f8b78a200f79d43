/*
 * Decides, one typed character at a time, what the element editors accept, and turns hexadecimal
 * text into numbers. A character is mapped first and tested second, because the tests look for the
 * mapped form: a lower-case 'x' in a tag number, capitals in a code string. Both number parsers
 * rest on LeadingHex and return -1 when it finds no digit. Nothing here keeps state; the last two
 * functions narrow the data set's own edit and delete rules while pixel data stay encoded.
 */
#include "dicom/TagEditRules.h"

#include "dicom/DicomHeader.h"

#include <QLatin1StringView>

namespace {

// Covers the transfer syntax, the pixel data and the group 0028 elements for samples, colour
// model, frames, size and bit depth, along with the group lengths of 0028 and 7FE0.
bool DescribesStoredPixels(uint16_t group, uint16_t element)
{
    switch (group) {
    case 0x0002:
        return element == 0x0010;
    case 0x7FE0:
        return element == 0x0000 || element == 0x0010;
    case 0x0028:
        switch (element) {
        case 0x0000: case 0x0002: case 0x0004: case 0x0008: case 0x0010: case 0x0011:
        case 0x0100: case 0x0101: case 0x0102: case 0x0103:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

constexpr char16_t kBackspace = 8;

bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    // Valid only after IsHexDigit; setting bit 0x20 folds the case, so 'B' (0x42) becomes 'b'
    // (0x62) and gives 1 + 10 = 11.
    return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool InList(QChar c, QLatin1StringView list)
{
    // The range test has to come first: the cast to char keeps only the low byte, so U+0144 would
    // otherwise pass as 'D' (0x44).
    return c.unicode() < 128 && list.contains(QLatin1Char(char(c.unicode())));
}

// The leading hexadecimal number of a text as "%X" reads it (white space skipped); -1 when none.
long long LeadingHex(const QString& text, int from)
{
    int i = from;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The prefix is skipped only when a digit follows it: "0x1F" gives 31, while "0xG" gives the 0
    // before the x.
    if (i + 1 < text.size() && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')) &&
        i + 2 < text.size() && IsHexDigit(text[i + 2]))
        i += 2;
    long long value = 0;
    int digits = 0;
    // The mask keeps the low 32 bits, so long input cannot overflow the sum: "123456789" gives
    // 0x23456789.
    for (; i < text.size() && IsHexDigit(text[i]); ++i, ++digits)
        value = (value * 16 + HexDigitValue(text[i])) & 0xFFFFFFFFLL;
    return digits == 0 ? -1 : value;
}

} // namespace

// "0x12" is refused as too short, "0x1234" is read from its third character, and "1234H" goes
// whole to LeadingHex, which stops at the H; the last two both give 0x1234.
int ParseTagNumberText(const QString& text)
{
    const int n = int(text.size());
    const bool xSecond = n >= 2 && text[1] == QLatin1Char('x');
    if (xSecond && n <= 5)
        return -1;
    long long value = -1;
    if (xSecond) {
        if (text[0] != QLatin1Char('0'))
            return -1; // "0x%X" needs the literal "0x"
        value = LeadingHex(text, 2);
    } else {
        value = LeadingHex(text, 0);
    }
    return value < 0 ? -1 : int(value);
}

QChar MapTagNumberChar(QChar typed)
{
    if (typed == QLatin1Char('X'))
        return QLatin1Char('x');
    if (typed >= QLatin1Char('a') && typed <= QLatin1Char('f'))
        return typed.toUpper();
    if (typed == QLatin1Char('h'))
        return QLatin1Char('H');
    return typed;
}

bool AcceptsTagNumberChar(const QString& remaining, QChar typed)
{
    const int n = int(remaining.size());
    const bool xSecond = n >= 2 && remaining[1] == QLatin1Char('x');
    if (IsHexDigit(typed)) {
        // Full means "1234", "1234H" or "0x1234"; "0x12" is also four long, but its x leaves room
        // for two more digits.
        const bool full = (n == 4 && !xSecond) || (n == 5 && remaining[4] == QLatin1Char('H')) || (n == 6 && xSecond);
        return !full;
    }
    if (typed == QLatin1Char('x') || typed == QLatin1Char('X'))
        return remaining == QLatin1String("0");
    if (typed == QLatin1Char('H') || typed == QLatin1Char('h'))
        return n == 4 && !xSecond;
    return false;
}

QChar MapTypedChar(CharFilter filter, QChar typed)
{
    switch (filter) {
    case CharFilter::Age:
    case CharFilter::CodeString:
        return (typed >= QLatin1Char('a') && typed <= QLatin1Char('z')) ? typed.toUpper() : typed;
    case CharFilter::Hex:
        return (typed >= QLatin1Char('a') && typed <= QLatin1Char('f')) ? typed.toUpper() : typed;
    default:
        return typed;
    }
}

bool AcceptsTypedChar(CharFilter filter, QChar c)
{
    if (filter == CharFilter::None)
        return true;
    // Has to return before the switch below, whose default refuses whatever has no list of its
    // own; here only the backslash is refused.
    if (filter == CharFilter::LOString)
        return c != QLatin1Char('\\');
    if (c.unicode() == kBackspace || IsDigit(c))
        return true;
    switch (filter) {
    case CharFilter::Age:
        return InList(c, QLatin1StringView("DWMY"));
    case CharFilter::CodeString:
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || InList(c, QLatin1StringView(" _/\\-."));
    case CharFilter::Date:
        return c == QLatin1Char('.');
    case CharFilter::DateTime:
        return InList(c, QLatin1StringView(".+-"));
    case CharFilter::DecimalString:
        return InList(c, QLatin1StringView(".Ee+-\\"));
    case CharFilter::Hex:
        return IsHexDigit(c);
    case CharFilter::Integer:
        return InList(c, QLatin1StringView("+-"));
    case CharFilter::Time:
        return InList(c, QLatin1StringView(".:"));
    case CharFilter::UI:
        return c == QLatin1Char('.');
    default:
        return false;
    }
}

int ParseHexValue(const QString& text)
{
    if (text.isEmpty())
        return -1;
    const long long value = LeadingHex(text, 0);
    return value < 0 ? -1 : int(value);
}

// With onDemand set, (0028,0010) is refused even where CanEditTag allows it; without it CanEditTag
// alone decides.
bool CanEditHeaderElement(uint16_t group, uint16_t element, bool onDemand)
{
    return CDicomHeader::CanEditTag(group, element) && !(onDemand && DescribesStoredPixels(group, element));
}

bool CanDeleteHeaderElement(uint16_t group, uint16_t element, bool onDemand)
{
    return CDicomHeader::CanDeleteTag(group, element) && !(onDemand && DescribesStoredPixels(group, element));
}
