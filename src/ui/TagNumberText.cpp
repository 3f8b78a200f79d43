#include "ui/TagNumberText.h"

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A hexadecimal number read as the C library reads "%X": leading white space, a sign, an
// optional 0x, then the digits (at least one); 32-bit wrap-around as the library's.
int ReadHex(const QString& text, int from)
{
    int i = from;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    unsigned value = 0;
    int digits = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i, ++digits)
        value = value * 16u + unsigned(HexDigit(text[i]));
    if (digits == 0)
        return -1;
    return int(negative ? 0u - value : value);
}

}  // namespace

int ParseTagNumberText(const QString& text)
{
    const int n = int(text.size());
    const bool prefixed = n >= 2 && text[1] == u'x';
    if (prefixed && n <= 5)
        return -1;
    if (prefixed) {
        if (text[0] != u'0')
            return -1;  // "0x%X": the literal "0x" must match
        return ReadHex(text, 2);
    }
    return ReadHex(text, 0);  // "%XH" and "%X" read the same number; the H is not looked at
}
