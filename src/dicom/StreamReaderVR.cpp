#include "dicom/StreamReaderVR.h"

#include "dicom/DicomVR.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace streamvr {

namespace {

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// One shared text per pair of capital letters, so elements share their VR text instead of
// each allocating its own.
const QString& LetterPairText(char first, char second)
{
    static const std::array<QString, 26 * 26> texts = [] {
        std::array<QString, 26 * 26> all;
        for (int a = 0; a < 26; ++a)
            for (int b = 0; b < 26; ++b) {
                const char pair[2] = {static_cast<char>('A' + a), static_cast<char>('A' + b)};
                all[a * 26 + b] = QString::fromLatin1(pair, 2);
            }
        return all;
    }();
    return texts[(first - 'A') * 26 + (second - 'A')];
}

} // namespace

unsigned SwapUnitSize(const QString& vr)
{
    static const struct {
        const char* vr;
        unsigned unit;
    } units[] = {{"OW", 2}, {"SS", 2}, {"US", 2}, {"AT", 2}, {"SL", 4}, {"UL", 4},
                 {"FL", 4}, {"OF", 4}, {"OL", 4}, {"FD", 8}, {"OD", 8}, {"SV", 8},
                 {"UV", 8}, {"OV", 8}};
    for (const auto& row : units)
        if (vr == QLatin1String(row.vr, 2))
            return row.unit;
    return 0;
}

void SwapUnits(uint8_t* bytes, uint64_t length, unsigned unit)
{
    if (!bytes || unit < 2)
        return;
    const uint64_t whole = length - length % unit;
    for (uint64_t i = 0; i < whole; i += unit)
        std::reverse(bytes + i, bytes + i + unit);
}

void AssignVR(CDicomVR& vr, char first, char second)
{
    const char a = Upper(first);
    const char b = Upper(second);
    if (IsLetter(a) && IsLetter(b)) {
        vr.m_strVR = LetterPairText(a, b);
        return;
    }
    const char pair[2] = {first, second};
    vr.SetVR(QString::fromLatin1(pair, 2));
}

} // namespace streamvr
