/*
 * Turns typed text into numbers and reads dialog fields, with a prompt on bad input. The strict
 * parsers need the whole trimmed text to be one number; the leading ones take the number at the
 * start and ignore what follows. The Read functions put a field's text through a strict parser or
 * a length check, and on failure they call Refuse, return false and leave the caller's value
 * alone.
 */
#include "ui/DataEntry.h"

#include "ui/MCPrompter.h"

#include <QLineEdit>
#include <charconv>
#include <limits>
#include <string>

namespace DataEntry {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The text's Latin-1 bytes with white space cut from both ends (a character outside Latin-1
// cannot belong to a number; it becomes '?', which no parse accepts).
std::string Trimmed(const QString& text, bool keepTrailing)
{
    std::string bytes = text.toLatin1().toStdString();
    size_t begin = 0;
    while (begin < bytes.size() && IsBlank(bytes[begin]))
        ++begin;
    size_t end = bytes.size();
    if (!keepTrailing)
        while (end > begin && IsBlank(bytes[end - 1]))
            --end;
    return bytes.substr(begin, end - begin);
}

// A leading '+' is allowed as the platform's readers allow it; from_chars does not take one.
const char* SkipPlus(const char* first, const char* last)
{
    // A plus that stands alone or before a minus stays in place, so from_chars refuses it: "+5"
    // reads as 5, "+-5" not at all.
    return (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-') ? first + 1 : first;
}

template <typename T>
std::optional<T> ParseWhole(const QString& text)
{
    const std::string bytes = Trimmed(text, false);
    const char* first = SkipPlus(bytes.data(), bytes.data() + bytes.size());
    const char* last = bytes.data() + bytes.size();
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    // Stopping short of the end counts as failure: " 12 " gives 12, while "12mm" gives nothing, as
    // does a number too large for T.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> ParseStrictInt(const QString& text)
{
    return ParseWhole<int>(text);
}

std::optional<unsigned> ParseStrictUnsigned(const QString& text)
{
    const std::string bytes = Trimmed(text, false);
    if (!bytes.empty() && bytes[0] == '-')
        return std::nullopt;
    return ParseWhole<unsigned>(text);
}

std::optional<double> ParseStrictDouble(const QString& text)
{
    return ParseWhole<double>(text);
}

std::optional<int> ParseLeadingInt(const QString& text)
{
    const std::string bytes = Trimmed(text, true);
    const char* first = SkipPlus(bytes.data(), bytes.data() + bytes.size());
    const char* last = bytes.data() + bytes.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == first)
        return std::nullopt;
    // from_chars leaves value at 0 when even long long overflows, so the error is tested beside
    // the limits and the sign is taken from the text. 5000000000 still fits long long and becomes
    // the largest int; -5000000000 becomes the smallest.
    if (error == std::errc::result_out_of_range || value > std::numeric_limits<int>::max() ||
        value < std::numeric_limits<int>::min())
        return (first != last && *first == '-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return int(value);
}

std::optional<double> ParseLeadingDouble(const QString& text)
{
    const std::string bytes = Trimmed(text, true);
    const char* first = SkipPlus(bytes.data(), bytes.data() + bytes.size());
    const char* last = bytes.data() + bytes.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == first || error == std::errc::invalid_argument)
        return std::nullopt;
    return value;
}

int LeadingIntOrZero(const QString& text)
{
    // A text without a number and a typed 0 give the same answer; ParseLeadingInt tells them
    // apart.
    return ParseLeadingInt(text).value_or(0);
}

QString FormatDouble(double value)
{
    // Fifteen significant digits show 0.1 as 0.1; seventeen would show 0.10000000000000001.
    return QString::asprintf("%.15g", value);
}

void Refuse(QWidget* field, const QString& prompt)
{
    Prompter().MessageBox(field ? field->window() : nullptr, prompt, MessageIcon::Warning, MessageButtons::Ok);
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    // The refused text is selected so that the next typed character replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

bool ReadInt(QLineEdit* field, int& value)
{
    const std::optional<int> read = ParseStrictInt(field->text());
    if (!read) {
        Refuse(field, QString::fromLatin1(kEnterInteger));
        return false;
    }
    value = *read;
    return true;
}

bool ReadIntInRange(QLineEdit* field, int& value, int minimum, int maximum)
{
    // A local takes the number first, so one outside the range never reaches the caller. Both
    // limits are accepted: with 1 to 16, 16 passes and 17 is refused.
    int read = 0;
    if (!ReadInt(field, read))
        return false;
    if (read < minimum || read > maximum) {
        Refuse(field, QString::fromLatin1(kEnterIntegerBetween).arg(minimum).arg(maximum));
        return false;
    }
    value = read;
    return true;
}

bool ReadUnsigned(QLineEdit* field, unsigned& value)
{
    const std::optional<unsigned> read = ParseStrictUnsigned(field->text());
    if (!read) {
        Refuse(field, QString::fromLatin1(kEnterPositiveInteger));
        return false;
    }
    value = *read;
    return true;
}

bool ReadDouble(QLineEdit* field, double& value)
{
    const std::optional<double> read = ParseStrictDouble(field->text());
    if (!read) {
        Refuse(field, QString::fromLatin1(kEnterNumber));
        return false;
    }
    value = *read;
    return true;
}

bool ReadText(QLineEdit* field, QString& value, int maximumLength)
{
    const QString text = field->text();
    // The size counts UTF-16 units and includes blanks, as nothing is trimmed here; a text of
    // exactly maximumLength passes.
    if (text.size() > maximumLength) {
        Refuse(field, QString::fromLatin1(kEnterNoMoreThan).arg(maximumLength));
        return false;
    }
    value = text;
    return true;
}

}  // namespace DataEntry
