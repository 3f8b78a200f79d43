#pragma once
// Number text in the "C" locale, whatever locale the user runs under. Qt sets the C library's
// locale from the environment, so strtod, atof, sscanf and printf("%f") would read and write
// "1,5" under a German locale; DICOM values and the program's own files always use '.'.
// Every reading and writing of number text in the program goes through these helpers (or
// QString::asprintf / QString::number / QLocale::c(), which are locale-independent too).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The leading decimal number of the text, read as strtod reads it in the "C" locale: leading
// white space skipped, an optional sign, digits with an optional '.', an optional exponent,
// and "inf"/"infinity"/"nan"; the rest of the text is ignored. No hexadecimal form. Gives 0
// when the text does not start with a number; a value too large gives +/-infinity, one too
// small +/-0. *consumed (when given) receives the characters used, 0 when there is no number.
double ParseLeadingDouble(std::string_view text, size_t* consumed = nullptr);
double ParseLeadingDouble(const char* text, size_t* consumed = nullptr); // NUL-terminated; null gives 0
double ParseLeadingDouble(const QString& text, qsizetype* consumed = nullptr);

// The leading integer of the text, read as sscanf "%d" reads it: leading white space skipped,
// an optional sign, then decimal digits. False (value untouched) when the text does not start
// with a number. Values beyond the range of int saturate at INT_MIN / INT_MAX.
bool ScanLeadingInt(std::string_view text, int& value, size_t* consumed = nullptr);
bool ScanLeadingInt(const char* text, int& value, size_t* consumed = nullptr);
bool ScanLeadingInt(const QString& text, int& value, qsizetype* consumed = nullptr);
// The same as a plain result: 0 when there is no number (as atoi).
int ParseLeadingInt(std::string_view text);
int ParseLeadingInt(const char* text);
int ParseLeadingInt(const QString& text);

// A double converted to int toward zero, saturating at the limits of int; NaN gives 0. (A plain
// cast is undefined for values a hostile file can easily hold, such as "1E99".)
int TruncateToInt(double value);

// printf-style formatting into bytes (UTF-8 for %s), always with '.' as decimal point.
QByteArray FormatBytes(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The shortest text that reads back as exactly the same double ("0.1", "1e+300", "-2.5").
std::string ShortestDoubleText(double value);

} // namespace platform
