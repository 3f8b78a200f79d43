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
    // The own VR when set; otherwise the guess, made from the value on the first call.
    // longFlag: the length sits in the 32-bit length field.
    QString GetVR(const uint8_t* bytes, uint32_t length, bool longFlag);
    // Sets m_strGuessedVR from the value bytes (length bytes are read); always true.
    bool GuessVRFromValue(const uint8_t* bytes, uint32_t length, bool longFlag);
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
bool IsLongLengthVR(char first, char second);
bool IsLongLengthVR(const QString& vr);

// Whether the two bytes at code spell one of the 26 standard codes other than AE, ignoring
// case. Reads exactly code[0] and code[1]; null gives false.
bool IsKnownVRCode(const char* code);
bool IsKnownVRCode(const uint8_t* code);
