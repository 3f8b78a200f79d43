/*
 * Decides which VR an element has and sorts VRs into kinds. A VR that was set wins; without one,
 * the VR is guessed from the value's length and bytes, and GetVR keeps that guess for later calls
 * while PeekVR leaves the object unchanged. The guess goes by length first: 1, 2, 4 and 8 bytes
 * have rules of their own, other values up to 64 bytes are judged by their characters, and longer
 * ones by length alone. The free functions compare VRs as two-letter codes, most of them after
 * upper-casing.
 */
#include "dicom/DicomVR.h"

#include "dicom/DicomConstants.h"
#include "platform/ByteOrder.h"
#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

bool IsDigitByte(uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool IsDigitOrSpace(uint8_t c)
{
    return IsDigitByte(c) || c == ' ';
}

// NUL, tab and line breaks count as binary too, so a short text padded with a NUL is taken for a
// number. 0xC0 itself still counts as text.
bool IsBinaryByte(uint8_t c)
{
    return c < 0x20 || c > 0xC0;
}

// Reading of the value bytes that the guess rules ask about; positions count from 0 here.
class ValueBytes {
public:
    // Only the pointer is kept, so the bytes must outlive this object, and they may be null only
    // when the length is 0.
    ValueBytes(const uint8_t* bytes, uint32_t length) : m_pBytes(bytes), m_nLength(length) {}

    bool IsBinary() const
    {
        for (uint32_t i = 0; i < m_nLength; ++i)
            if (IsBinaryByte(m_pBytes[i]))
                return true;
        return false;
    }
    bool IsDigitRun() const { return All(IsDigitOrSpace); }
    bool AllSpaces() const { return All([](uint8_t c) { return c == ' '; }); }
    bool AllDigits() const { return All(IsDigitByte); }
    bool Has(uint8_t c) const { return Count(c) > 0; }
    uint32_t Count(uint8_t c) const
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_nLength; ++i)
            n += m_pBytes[i] == c;
        return n;
    }
    // A position past the end answers false, so callers can probe fixed places without checking
    // the length.
    bool At(uint32_t index, uint8_t c) const { return index < m_nLength && m_pBytes[index] == c; }
    // The characters [first, first + count) that lie inside the value, read as "%d" reads them;
    // 0 when they give no number.
    int Field(uint32_t first, uint32_t count) const
    {
        // Without this test, end - first would wrap around for a field that starts past the value.
        // A field that is cut short is still read: in "123", Field(2, 2) gives 3 and Field(4, 2)
        // gives 0.
        if (first >= m_nLength)
            return 0;
        uint32_t end = std::min(m_nLength, first + count);
        std::string_view text(reinterpret_cast<const char*>(m_pBytes) + first, end - first);
        return platform::ParseLeadingInt(text);
    }
    bool HasLetterLike() const
    {
        // 'A' to 0xBF, apart from the exponent letters and the value separator.
        for (uint32_t i = 0; i < m_nLength; ++i) {
            uint8_t c = m_pBytes[i];
            // The exponent letters are left out so that "1.5E3" still counts as a number; the
            // backslash needs its own exception because it lies between 'Z' and 'a'.
            if (c >= 'A' && c <= 0xBF && c != 'E' && c != 'e' && c != '\\')
                return true;
        }
        return false;
    }

private:
    // True for an empty value, which GuessFromValue has already answered before it builds this
    // object.
    template <typename Pred>
    bool All(Pred pred) const
    {
        for (uint32_t i = 0; i < m_nLength; ++i)
            if (!pred(m_pBytes[i]))
                return false;
        return true;
    }

    const uint8_t* m_pBytes;
    uint32_t m_nLength;
};

bool IsAgeUnit(uint8_t c)
{
    switch (c) {
    case 'D': case 'W': case 'M': case 'Y':
    case 'd': case 'w': case 'm': case 'y':
        return true;
    default:
        return false;
    }
}

// Values of 1, 2, 4 or 8 bytes: ages, binary numbers, short numbers and dates.
QString GuessShortFixed(const ValueBytes& v, const uint8_t* bytes, uint32_t n)
{
    // Tested first, since "045Y" is neither binary nor a digit run and would otherwise end as CS.
    if (n == 4 && IsDigitOrSpace(bytes[0]) && IsDigitOrSpace(bytes[1]) && IsDigitOrSpace(bytes[2])
        && IsAgeUnit(bytes[3]))
        return QStringLiteral("AS");
    if (n == 1)
        return QStringLiteral("CS");
    if (n == 2 || n == 4) {
        if (v.IsBinary()) {
            // The top bit chooses the sign: bytes FF FF read as -1 and give SS, while 00 02 read
            // as 512 and give US.
            bool negative = ReadSignedLittleEndian(bytes, int(n)) < 0;
            if (n == 2)
                return negative ? QStringLiteral("SS") : QStringLiteral("US");
            return negative ? QStringLiteral("SL") : QStringLiteral("UL");
        }
        return v.IsDigitRun() ? QStringLiteral("IS") : QStringLiteral("CS");
    }
    // n == 8
    if (v.IsBinary())
        return QStringLiteral("FD");
    // A space rules out a date, so digits padded to 8 bytes become IS.
    if (v.Has(' '))
        return v.IsDigitRun() ? QStringLiteral("IS") : QStringLiteral("CS");
    if (!v.AllDigits())
        return QStringLiteral("CS");
    int year = v.Field(0, 4);
    int month = v.Field(4, 2);
    int day = v.Field(6, 2);
    // Month and day may be 00, so "19990000" is a date; "20241301" fails on month 13 and becomes
    // CS.
    bool date = year >= 1900 && year <= 2099 && month >= 0 && month <= 12 && day >= 0 && day <= 31;
    return date ? QStringLiteral("DA") : QStringLiteral("CS");
}

// Other values of up to 64 bytes: times, names, codes, decimals and UIDs by their characters.
QString GuessShortText(const ValueBytes& v, uint32_t n)
{
    // Must come before the digit run test, which accepts spaces: a blank value would read as 0
    // hours, 0 minutes and 0 seconds and pass for a time.
    if (v.AllSpaces())
        return QStringLiteral("CS");
    if (v.IsDigitRun()) {
        int hours = v.Field(0, 2);
        int minutes = v.Field(2, 2);
        int seconds = v.Field(4, 2);
        // "101530" gives 10, 15 and 30 and so TM. "995" gives 99 hours, falls through the tests
        // below and ends as IS.
        if (hours <= 24 && minutes <= 60 && seconds <= 60)
            return QStringLiteral("TM");
    }
    // '^' lies within the letter-like range, so names have to be picked out before that test.
    if (v.Has('^'))
        return QStringLiteral("PN");
    if (v.HasLetterLike())
        return n <= 16 ? QStringLiteral("CS") : QStringLiteral("LO");
    // Colons are looked at before dots: "10:15:30.5" is a time, but its single dot would make it
    // DS further down.
    if (v.Count(':') == 2)
        return v.At(2, ':') && v.At(5, ':') ? QStringLiteral("TM") : QStringLiteral("SH");
    uint32_t dots = v.Count('.');
    bool backslash = v.Has('\\');
    // Two dots are ambiguous: "1.5\2.5" is a pair of decimals, "2024.01.15" has its dots where a
    // date has them, and anything else is SH.
    if (dots == 2) {
        if (backslash)
            return QStringLiteral("DS");
        return v.At(4, '.') && v.At(7, '.') ? QStringLiteral("DT") : QStringLiteral("SH");
    }
    // "1.2.840.10008" is a UID, while the backslashes in "1.0\0.0\0.5" make it a list of decimals.
    if (dots >= 3 && !backslash && !v.Has('E') && !v.Has('e') && !v.Has('+') && !v.Has('-'))
        return QStringLiteral("UI");
    if (dots > 0)
        return QStringLiteral("DS");
    // No dots are left here, so a signed number such as "-12345" is IS, but a list such as "1\2\3"
    // is CS.
    if (!backslash)
        return QStringLiteral("IS");
    return QStringLiteral("CS");
}

char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

bool EqualsUpper(const QString& vr, const char* code)
{
    return UpperVRCodeOf(vr) == VRCode(code[0], code[1]);
}

// Compares the code as given; ignoring case is up to the caller, who passes an upper-cased code
// for it.
bool IsOneOf(uint16_t upperCode, std::initializer_list<const char*> codes)
{
    for (const char* code : codes)
        if (upperCode == VRCode(code[0], code[1]))
            return true;
    return false;
}

// Every pair of capital letters, each followed by a NUL (so the texts end as Qt's own do).
constexpr std::array<char16_t, 26 * 26 * 3> kCapitalPairs = [] {
    std::array<char16_t, 26 * 26 * 3> pairs{};
    for (int a = 0; a < 26; ++a)
        for (int b = 0; b < 26; ++b) {
            // Each pair takes three places: "AB" sits at 3 and 4, and place 5 keeps the zero it
            // was initialized with.
            pairs[size_t((a * 26 + b) * 3)] = char16_t(u'A' + a);
            pairs[size_t((a * 26 + b) * 3 + 1)] = char16_t(u'A' + b);
        }
    return pairs;
}();

} // namespace

// Both characters must be 'A' to 'Z': the index is not checked, and anything else would reach
// outside the table. 'U' and 'S' give 20 * 26 + 18 = 538. The reference stays valid because the
// table is built once and kept.
const QString& CapitalLetterVRText(char first, char second)
{
    static const std::array<QString, 26 * 26> texts = [] {
        std::array<QString, 26 * 26> all;
        // fromRawData does not copy the characters; that works because kCapitalPairs lives as long
        // as the program.
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = QString::fromRawData(reinterpret_cast<const QChar*>(&kCapitalPairs[i * 3]), 2);
        return all;
    }();
    return texts[size_t((first - 'A') * 26 + (second - 'A'))];
}

uint16_t UpperVRCodeOf(const QString& vr)
{
    if (IsAsciiText(vr)) {
        // Code 0 stands for a text that is not two characters long, so it matches none of the
        // letter pairs.
        if (vr.size() != 2)
            return 0;
        return VRCode(char(AsciiUpper(vr[0].unicode())), char(AsciiUpper(vr[1].unicode())));
    }
    // Full upper-casing can turn other characters into ASCII letters ("\u00DF" into "SS").
    return VRCodeOf(vr.toUpper());
}

bool IsAsciiText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The sign is extended from the given width: one byte FF gives -1. Null bytes or a width other
// than 1, 2 and 4 give 0.
int32_t ReadSignedLittleEndian(const uint8_t* bytes, int width)
{
    if (!bytes)
        return 0;
    switch (width) {
    case 1:
        return static_cast<int8_t>(bytes[0]);
    case 2:
        return static_cast<int16_t>(byteorder::LoadLE16(bytes));
    case 4:
        return static_cast<int32_t>(byteorder::LoadLE32(bytes));
    default:
        return 0;
    }
}

// Keeps m_strVR in upper case, which IsVR relies on when it upper-cases only its argument. An
// earlier guess is left in place and counts again if the VR is set to an empty text.
void CDicomVR::SetVR(const QString& text)
{
    // Texts that upper-casing leaves as they are are shared, not copied.
    if (IsAsciiText(text)
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
        m_strVR = text;
    else
        m_strVR = text.toUpper();
}

void CDicomVR::SetGroupLengthVR()
{
    m_strVR = QStringLiteral("UL");
}

QString CDicomVR::GetEffectiveVR() const
{
    return EffectiveVRText();
}

QString CDicomVR::GetVR(const uint8_t* bytes, uint32_t length, bool longFlag)
{
    if (!m_strVR.isEmpty())
        return m_strVR;
    // The first guess sticks: later calls return it even for other bytes, until GuessVRFromValue
    // replaces it.
    if (m_strGuessedVR.isEmpty())
        GuessVRFromValue(bytes, length, longFlag);
    return m_strGuessedVR;
}

QString CDicomVR::PeekVR(const uint8_t* bytes, uint32_t length, bool longFlag) const
{
    if (!m_strVR.isEmpty())
        return m_strVR;
    if (!m_strGuessedVR.isEmpty())
        return m_strGuessedVR;
    // Worked out anew on each call, because a const method cannot store the guess.
    return GuessFromValue(bytes, length, longFlag);
}

bool CDicomVR::GuessVRFromValue(const uint8_t* bytes, uint32_t n, bool longFlag)
{
    m_strGuessedVR = GuessFromValue(bytes, n, longFlag);
    return true;
}

QString CDicomVR::GuessFromValue(const uint8_t* bytes, uint32_t n, bool longFlag)
{
    // An undefined length is a sequence even when no bytes are held (they never are): a text
    // VR with an undefined length could not be written back.
    if (n == kUndefinedLength)
        return QStringLiteral("SQ");
    if (!bytes || n == 0)
        return QStringLiteral("CS");
    ValueBytes v(bytes, n);
    // With the flag set, length no longer matters: one binary byte anywhere makes the value OB.
    if (longFlag)
        return v.IsBinary() ? QStringLiteral("OB") : QStringLiteral("UT");
    // GuessShortFixed takes any length other than 1, 2 and 4 to be 8, so no other length may be
    // passed to it.
    if (n == 1 || n == 2 || n == 4 || n == 8)
        return GuessShortFixed(v, bytes, n);
    if (n <= 64)
        return GuessShortText(v, n);
    // From 65 bytes on the content is not looked at: up to 1023 bytes give ST, up to 10239 LT, and
    // more CS.
    if (n < 1024)
        return QStringLiteral("ST");
    if (n < 10240)
        return QStringLiteral("LT");
    return QStringLiteral("CS");
}

// Ignores the case of the argument and looks only at the VR that was set, never at a guess.
bool CDicomVR::IsVR(const QString& text) const
{
    if (!IsAsciiText(text))
        return m_strVR == text.toUpper();
    if (m_strVR.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (m_strVR[i].unicode() != AsciiUpper(text[i].unicode()))
            return false;
    return true;
}

bool CDicomVR::IsAT() const
{
    return VRCodeOf(m_strVR) == VRCode('A', 'T');
}

int32_t CDicomVR::GetBinaryInteger(const uint8_t* bytes, int width) const
{
    // An unset VR is let through, so the bytes are read as a number then. Unsigned VRs are read as
    // signed too: US with bytes FF FF gives -1.
    if (!m_strVR.isEmpty() && !IsVRBinaryInteger(m_strVR))
        return 0;
    return ReadSignedLittleEndian(bytes, width);
}

// Works by exclusion: a VR outside this list counts as text, UN included.
bool IsTextVR(QString vr)
{
    return !IsOneOf(VRCodeOf(vr), {"AT", "FL", "FD", "SL", "SS", "UL", "US", "OB", "OW", "SQ"});
}

bool IsVRDS(QString vr) { return EqualsUpper(vr, "DS"); }
bool IsVRFL(QString vr) { return EqualsUpper(vr, "FL"); }
bool IsVRFD(QString vr) { return EqualsUpper(vr, "FD"); }
bool IsVRIS(QString vr) { return EqualsUpper(vr, "IS"); }
bool IsVRAT(QString vr) { return EqualsUpper(vr, "AT"); }
bool IsVRDA(QString vr) { return EqualsUpper(vr, "DA"); }
bool IsVRTM(QString vr) { return EqualsUpper(vr, "TM"); }
bool IsVRPN(QString vr) { return EqualsUpper(vr, "PN"); }

bool IsVRFloat(QString vr) { return IsOneOf(UpperVRCodeOf(vr), {"FL", "FD"}); }
bool IsVR16BitInteger(QString vr) { return IsOneOf(UpperVRCodeOf(vr), {"SS", "US"}); }
bool IsVR32BitInteger(QString vr) { return IsOneOf(UpperVRCodeOf(vr), {"SL", "UL"}); }
// AT is left out although its values are binary, so GetBinaryInteger gives 0 for it.
bool IsVRBinaryInteger(QString vr) { return IsOneOf(UpperVRCodeOf(vr), {"SS", "US", "SL", "UL"}); }

bool IsKnownVRCode(const char* code)
{
    if (!code)
        return false;
    static const std::array<const char*, 25> codes = {
        "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM", "UI",
        "UN", "UT", "AT", "FL", "FD", "SL", "SS", "UL", "US", "OB", "OW", "SQ"};
    char first = AsciiUpper(code[0]);
    // Stops before the second character of an empty text is read. Nothing past the second is ever
    // read, so the code needs no NUL after it and may point into raw bytes.
    if (first == '\0')
        return false;
    char second = AsciiUpper(code[1]);
    for (const char* known : codes)
        if (known[0] == first && known[1] == second)
            return true;
    return false;
}

bool IsKnownVRCode(const uint8_t* code)
{
    return IsKnownVRCode(reinterpret_cast<const char*>(code));
}
