/*
 * Reads and writes number text through std::from_chars, std::to_chars, hand-written digit loops
 * and Qt's formatter, none of which ask the C library for a locale. The string_view overloads do
 * the parsing; those for char pointers and QString adapt their argument and hand it on. The count
 * of used characters is set to 0 before parsing starts, so an early return already reports that no
 * number was found. Nothing is kept between calls.
 */
#include "platform/CLocaleNumbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <limits>

namespace platform {

namespace {

// isspace of the "C" locale, which never changes with the user's locale.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    return i;
}

// from_chars reports a value beyond the range of double without telling whether it is too
// large or too small; the decimal exponent of the first significant digit decides.
bool IsOverflow(std::string_view number)
{
    size_t i = 0;
    if (i < number.size() && number[i] == '-')
        ++i;
    // The power of ten of the leading digit, as in scientific notation: "123.4e400" has three
    // integer digits, so 2, and the exponent makes it 402.
    long long magnitude = 0;
    bool significant = false;
    long long integerDigits = 0;
    while (i < number.size() && IsDigit(number[i])) {
        if (number[i] != '0' || significant) {
            significant = true;
            ++integerDigits;
        }
        ++i;
    }
    if (significant) {
        magnitude = integerDigits - 1;
    } else if (i < number.size() && number[i] == '.') {
        ++i;
        long long zeros = 0;
        // Without a significant integer digit the zeros after the point count: "0.001" has two,
        // which gives -3.
        while (i < number.size() && number[i] == '0') {
            ++zeros;
            ++i;
        }
        magnitude = -(zeros + 1);
    }
    while (i < number.size() && number[i] != 'e' && number[i] != 'E')
        ++i;
    if (i < number.size()) {
        ++i;
        bool negative = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        long long exponent = 0;
        while (i < number.size() && IsDigit(number[i])) {
            // Growth stops once the exponent reaches 1000000000, so a long run of exponent digits
            // cannot overflow; the loop still steps over the rest.
            if (exponent < 1000000000LL)
                exponent = exponent * 10 + (number[i] - '0');
            ++i;
        }
        magnitude += negative ? -exponent : exponent;
    }
    // The sign is enough, because only numbers far outside the range of double, at either end, get
    // here.
    return magnitude > 0;
}

// A template because the callers count in size_t or in Qt's signed qsizetype; a null pointer means
// the count is not wanted.
template <typename Size>
void Report(Size* consumed, size_t count)
{
    if (consumed)
        *consumed = static_cast<Size>(count);
}

// Number characters are ASCII, so one QChar gives one byte and the counts agree.
QByteArray AsciiBytes(const QString& text)
{
    return text.toLatin1();
}

} // namespace

double ParseLeadingDouble(std::string_view text, size_t* consumed)
{
    Report(consumed, 0);
    size_t start = SkipSpace(text);
    bool negative = false;
    size_t digits = start;
    // from_chars takes no '+', and "+-1" must not pass as a number.
    if (digits < text.size() && text[digits] == '+') {
        ++digits;
        if (digits < text.size() && text[digits] == '-')
            return 0.0;
    }
    const char* first = text.data() + digits;
    const char* last = text.data() + text.size();
    double value = 0.0;
    // The general format has no hexadecimal form, so "0x10" reads as 0 with one character used.
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return 0.0;
    if (ec == std::errc::result_out_of_range) {
        // Even when the value is out of range, ptr stands behind the whole number, so its text can
        // be examined and the count below stays right.
        std::string_view number(first, static_cast<size_t>(ptr - first));
        negative = !number.empty() && number.front() == '-';
        double magnitude = IsOverflow(number) ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -magnitude : magnitude;
    }
    // Counted from the start of the text, white space and '+' included: "  +1.5mm" gives 6.
    Report(consumed, static_cast<size_t>(ptr - text.data()));
    return value;
}

double ParseLeadingDouble(const char* text, size_t* consumed)
{
    Report(consumed, 0);
    return text ? ParseLeadingDouble(std::string_view(text), consumed) : 0.0;
}

double ParseLeadingDouble(const QString& text, qsizetype* consumed)
{
    QByteArray bytes = AsciiBytes(text);
    size_t used = 0;
    double value = ParseLeadingDouble(std::string_view(bytes.constData(), size_t(bytes.size())), &used);
    Report(consumed, used);
    return value;
}

bool ScanLeadingInt(std::string_view text, int& value, size_t* consumed)
{
    Report(consumed, 0);
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    long long magnitude = 0;
    // Negated as long long, because 2147483648 does not fit in an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (i < text.size() && IsDigit(text[i])) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication within long long, while the loop
        // goes on to use up all digits: "99999999999" gives 2147483647 with 11 characters used.
        if (magnitude > limit)
            magnitude = limit;
        ++i;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    Report(consumed, i);
    return true;
}

bool ScanLeadingInt(const char* text, int& value, size_t* consumed)
{
    Report(consumed, 0);
    return text && ScanLeadingInt(std::string_view(text), value, consumed);
}

bool ScanLeadingInt(const QString& text, int& value, qsizetype* consumed)
{
    QByteArray bytes = AsciiBytes(text);
    size_t used = 0;
    bool ok = ScanLeadingInt(std::string_view(bytes.constData(), size_t(bytes.size())), value, &used);
    Report(consumed, used);
    return ok;
}

int ParseLeadingInt(std::string_view text)
{
    int value = 0;
    return ScanLeadingInt(text, value) ? value : 0;
}

int ParseLeadingInt(const char* text)
{
    return text ? ParseLeadingInt(std::string_view(text)) : 0;
}

int ParseLeadingInt(const QString& text)
{
    int value = 0;
    return ScanLeadingInt(text, value) ? value : 0;
}

int TruncateToInt(double value)
{
    // NaN compares false with both limits, so without this test it would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

QByteArray FormatBytes(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QString text = QString::vasprintf(format, args);
    va_end(args);
    return text.toUtf8();
}

std::string ShortestDoubleText(double value)
{
    // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308".
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return std::string();
    // to_chars writes no terminating NUL, so ptr marks the end.
    return std::string(buffer, ptr);
}

} // namespace platform
