#pragma once
// The value representation of one element: the VR the file or the dictionary gave (the "own"
// VR) and, when there is none, a VR guessed from the value bytes. VRs are two-letter codes held
// as QString; there is no VR table beyond the lists below.
#include <QString>
#include <cstdint>

class CDicomVR {
public:
    CDicomVR() = default;
    CDicomVR(const CDicomVR&) = default;
    CDicomVR& operator=(const CDicomVR&) = default;
    virtual ~CDicomVR() = default;

    // own VR := text, upper-cased
    void SetVR(const QString& text);
    void SetGroupLengthVR();
    // The own VR when set, else the guess made so far (possibly empty); never guesses.
    QString GetEffectiveVR() const;
    // The same text without a copy, valid while this VR is unchanged.
    const QString& EffectiveVRText() const { return m_strVR.isEmpty() ? m_strGuessedVR : m_strVR; }
    // The own VR when set; otherwise the guess, made from the value on the first call.
    // longFlag: the length sits in the 32-bit length field.
    QString GetVR(const uint8_t* bytes, uint32_t length, bool longFlag);
    // The same answer without storing a guess (for questions that must not change the VR).
    QString PeekVR(const uint8_t* bytes, uint32_t length, bool longFlag) const;
    // Sets m_strGuessedVR from the value bytes (length bytes are read); always true.
    bool GuessVRFromValue(const uint8_t* bytes, uint32_t length, bool longFlag);
    // The VR guessed from the value bytes (length bytes are read).
    static QString GuessFromValue(const uint8_t* bytes, uint32_t length, bool longFlag);
    // Whether the own VR equals the upper-cased text (an empty text matches an empty own VR).
    bool IsVR(const QString& text) const;
    bool IsAT() const;
    // For an own VR of SS, US, SL, UL or none: the first width (1, 2 or 4) bytes as a signed
    // little-endian integer; 0 for other widths, other VRs and null bytes.
    int32_t GetBinaryInteger(const uint8_t* bytes, int width) const;

    QString m_strVR;        // own VR, upper-case; empty when unknown
    QString m_strGuessedVR; // empty until the first guess
};

// The first width (1, 2 or 4) bytes as a signed little-endian integer; 0 for other widths.
int32_t ReadSignedLittleEndian(const uint8_t* bytes, int width);

// 'a' to 'z' upper-cased, every other byte as it is (VR codes are ASCII; the C library's
// upper-casing would depend on the locale).
constexpr char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Two VR characters as one number, so that VRs compare without texts being built.
constexpr uint16_t VRCode(char first, char second)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(first) << 8 | static_cast<uint8_t>(second));
}
// The code of a text of two ASCII characters; 0, which no code equals, for any other text.
inline uint16_t VRCodeOf(const QString& vr)
{
    if (vr.size() != 2)
        return 0;
    const char16_t first = vr[0].unicode();
    const char16_t second = vr[1].unicode();
    return first < 0x80 && second < 0x80 ? VRCode(char(first), char(second)) : 0;
}
// The code of the upper-cased text: what VRCodeOf(vr.toUpper()) gives, without the allocation
// for the ASCII texts that VRs are.
uint16_t UpperVRCodeOf(const QString& vr);
// Whether the text holds only ASCII characters.
bool IsAsciiText(const QString& text);
// The text of a VR of two capital letters ('A' to 'Z' both). Its characters lie in a static
// table, so the text and its copies share them without counting references.
const QString& CapitalLetterVRText(char first, char second);

// Classification of VR texts (all take the text by value).
// True for every text except AT, FL, FD, SL, SS, UL, US, OB, OW and SQ (case-sensitive):
// the string VRs, the empty text and unknown codes.
bool IsTextVR(QString vr);
bool IsVRDS(QString vr);
bool IsVRFL(QString vr);
bool IsVRFD(QString vr);
bool IsVRIS(QString vr);
bool IsVRAT(QString vr);
bool IsVRDA(QString vr);
bool IsVRTM(QString vr);
bool IsVRPN(QString vr);
bool IsVRFloat(QString vr);         // FL, FD
bool IsVR16BitInteger(QString vr);  // SS, US
bool IsVR32BitInteger(QString vr);  // SL, UL
bool IsVRBinaryInteger(QString vr); // SS, US, SL, UL
// Whether the VR's length field is the 32-bit one in explicit VR: OB, OW, SQ, UN, UT and the
// later OF, OD, OL, UC, UR, UV, OV, SV (ignoring case; no allocation, the reader's hot path).
inline bool IsLongLengthVR(char first, char second)
{
    switch (VRCode(AsciiUpper(first), AsciiUpper(second))) {
    case VRCode('O', 'B'): case VRCode('O', 'W'): case VRCode('S', 'Q'): case VRCode('U', 'N'):
    case VRCode('U', 'T'): case VRCode('O', 'F'): case VRCode('O', 'D'): case VRCode('O', 'L'):
    case VRCode('U', 'C'): case VRCode('U', 'R'): case VRCode('U', 'V'): case VRCode('O', 'V'):
    case VRCode('S', 'V'):
        return true;
    default:
        return false;
    }
}
inline bool IsLongLengthVR(const QString& vr)
{
    const uint16_t code = VRCodeOf(vr);
    return code != 0 && IsLongLengthVR(char(code >> 8), char(code & 0xFF));
}

// Whether the two bytes at code spell one of the 26 standard codes other than AE, ignoring
// case. Reads exactly code[0] and code[1]; null gives false.
bool IsKnownVRCode(const char* code);
bool IsKnownVRCode(const uint8_t* code);
