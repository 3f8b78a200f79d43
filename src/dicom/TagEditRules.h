#pragma once
// What the element editors let the user type: the hexadecimal tag-number texts ('1234',
// '0x1234', '1234H'), and the character filters of the value edits, one per kind of value.
// The edit controls apply them to typed characters only; the editors check again on OK.
#include <QChar>
#include <QString>
#include <cstdint>

// The number a tag-number text states, or -1: texts of 2 to 5 characters with 'x' second are
// incomplete; 6 or more with 'x' second read "0x%X"; else 5 or more read "%XH" and 4 or fewer "%X".
int ParseTagNumberText(const QString& text);

// The tag-number edit: typed letters first become 'x', 'A'..'F' or 'H'.
QChar MapTagNumberChar(QChar typed);
// Whether a (mapped) character may be inserted into the text that remains once the selection
// is deleted, so that the edit holds at most four digits, plain, with '0x' before or 'H' after.
bool AcceptsTagNumberChar(const QString& remaining, QChar typed);

// The character filters of the value edits.
enum class CharFilter { None, Age, CodeString, Date, DateTime, DecimalString, Hex, Integer, LOString, Time, UI };

// The typed character as the filter's edit sees it (letters upper-cased by the age, code string
// and hexadecimal filters).
QChar MapTypedChar(CharFilter filter, QChar typed);
// Whether the (mapped) character goes through; backspace always does except where a filter
// lists nothing (None lets everything through).
bool AcceptsTypedChar(CharFilter filter, QChar typed);

// A hexadecimal edit's number ("%X" of the text), -1 when the text is empty or does not start
// with a hexadecimal digit.
int ParseHexValue(const QString& text);

// Whether the header editor may edit or delete a top-level element: the data set's own rules,
// and, when the pixel data stay encoded in the file (onDemand), never the elements that
// describe them (the transfer syntax, the pixel module, the pixel data).
bool CanEditHeaderElement(uint16_t group, uint16_t element, bool onDemand);
bool CanDeleteHeaderElement(uint16_t group, uint16_t element, bool onDemand);
