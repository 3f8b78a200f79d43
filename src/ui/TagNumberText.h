#pragma once
// Tag numbers as users type them: four hexadecimal digits, plain ("7FE0"), with a prefix
// ("0x7FE0") or with a suffix ("7FE0H").
#include <QString>

// The number the text states, or -1 when it states none ("0x" with fewer than four digits,
// no hexadecimal digit first, the empty text).
int ParseTagNumberText(const QString& text);
