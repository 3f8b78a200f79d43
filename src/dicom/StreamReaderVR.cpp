/*
 * Turns two stream characters into an element's VR and, for big-endian values, looks up the VR's
 * swap unit and reverses each whole unit in place; an unlisted VR gives 0, which makes the swap do
 * nothing, so the result can be passed straight on.
 */
#include "dicom/StreamReaderVR.h"

#include "dicom/DicomVR.h"

#include <algorithm>

namespace streamvr {

namespace {

bool IsLetter(char c)
{
    return c >= 'A' && c <= 'Z';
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
    const uint16_t code = VRCodeOf(vr);
    for (const auto& row : units)
        if (code == VRCode(row.vr[0], row.vr[1]))
            return row.unit;
    return 0;
}

void SwapUnits(uint8_t* bytes, uint64_t length, unsigned unit)
{
    if (!bytes || unit < 2)
        return;
    // A trailing partial unit keeps its bytes: 7 bytes with unit 4 give 4, so the last 3 stay as
    // stored.
    const uint64_t whole = length - length % unit;
    for (uint64_t i = 0; i < whole; i += unit)
        std::reverse(bytes + i, bytes + i + unit);
}

void AssignVR(CDicomVR& vr, char first, char second)
{
    const char a = AsciiUpper(first);
    const char b = AsciiUpper(second);
    if (IsLetter(a) && IsLetter(b)) {
        // A copy of a text over static data takes no reference, and moving it in needs no call.
        vr.m_strVR = QString(CapitalLetterVRText(a, b));
        return;
    }
    // Other pairs reach SetVR with the characters as read, not the upper-cased ones.
    const char pair[2] = {first, second};
    vr.SetVR(QString::fromLatin1(pair, 2));
}

} // namespace streamvr
