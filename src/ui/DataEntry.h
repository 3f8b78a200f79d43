#pragma once
// The rules by which dialogs read typed numbers and texts back into their members, and the
// prompts that refuse what does not pass. A refused field gets the focus with its whole text
// selected and the dialog stays open. Numbers are read and written in the C locale, whatever
// the user's locale says.
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace DataEntry {

// The prompts, as the dialogs show them (the numbers filled in by the Refuse functions).
inline const char* const kEnterInteger = "Enter an integer.";
inline const char* const kEnterNumber = "Enter a number.";
inline const char* const kEnterIntegerBetween = "Enter an integer between %1 and %2.";
inline const char* const kEnterPositiveInteger = "Enter a positive integer.";
inline const char* const kEnterNoMoreThan = "Enter no more than %1 characters.";

// The whole text, white space around it allowed, is one decimal integer of the int range:
// "12" and " -7 " pass, "", "2x", "1.5" and "99999999999" do not.
std::optional<int> ParseStrictInt(const QString& text);
// The whole text is one decimal number without sign of the unsigned 32-bit range.
std::optional<unsigned> ParseStrictUnsigned(const QString& text);
// The whole text is one decimal floating-point number ("1.5", "-2e3", " .5 ").
std::optional<double> ParseStrictDouble(const QString& text);
// Leading white space, then a decimal integer; what follows it is ignored: "12abc" gives 12,
// "abc" and "" give nothing. Beyond the int range the value saturates.
std::optional<int> ParseLeadingInt(const QString& text);
// Leading white space, then a decimal floating-point number; what follows is ignored.
std::optional<double> ParseLeadingDouble(const QString& text);
// A leading integer, or 0 when the text does not start with one.
int LeadingIntOrZero(const QString& text);

// Doubles as dialogs show them: "%.15g".
QString FormatDouble(double value);

// Shows the prompt (the warning icon, through the prompter), then gives the field the focus
// with its whole text selected.
void Refuse(QWidget* field, const QString& prompt);

// Reads the field into the value; on refusal prompts, selects the field and returns false
// (the value unchanged).
bool ReadInt(QLineEdit* field, int& value);
bool ReadIntInRange(QLineEdit* field, int& value, int minimum, int maximum);
bool ReadUnsigned(QLineEdit* field, unsigned& value);
bool ReadDouble(QLineEdit* field, double& value);
// A text of at most maximumLength characters.
bool ReadText(QLineEdit* field, QString& value, int maximumLength);

}  // namespace DataEntry
