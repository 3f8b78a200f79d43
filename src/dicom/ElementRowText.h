#pragma once
// The texts that the element lists (header, sequence and comparison lists) show for a length and
// a value: one rule for every list that shows elements in rows.
#include <QString>
#include <cstdint>

// "FFFFFFFF" for the undefined length, else the length in decimal.
QString ElementLengthText(uint32_t length);

// A value text as a list row shows it: texts of kLongestListText + 1 characters or more are cut
// to their first kLongestListText - 3 characters followed by "...".
inline constexpr qsizetype kLongestListText = 8191;
QString ListValueText(const QString& text);
