// The numbers of an element: integers and decimals read from its text (IS, DS) or from its
// binary value (US, SS, UL, SL, FL, FD), and the number parsing of DICOM texts.
#include "dicom/DicomTag.h"

#include "platform/ByteOrder.h"
#include "platform/CLocaleNumbers.h"

#include <string_view>

namespace {

bool IsDecimalCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'E'
           || c == 'e';
}

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text)
{
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view DecimalPrefix(std::string_view text)
{
    size_t end = 0;
    while (end < text.size() && IsDecimalCharacter(text[end]))
        ++end;
    return text.substr(0, end);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Number parsing of texts

int ParseIntegerText(std::string_view text)
{
    text = UpToNul(text);
    size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return 0;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == ' ' || c == '-')
            continue;
        if (c == '+' || c == '.' || c == 'E' || c == 'e')
            return platform::TruncateToInt(ParseDecimalText(text));
        text = text.substr(0, i);
        break;
    }
    return platform::ParseLeadingInt(text);
}

int ParseIntegerText(const char* text)
{
    return text ? ParseIntegerText(std::string_view(text)) : 0;
}

std::string_view TrimSpaces(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

double ParseDecimalText(std::string_view text)
{
    return platform::ParseLeadingDouble(DecimalPrefix(UpToNul(text)));
}

double ParseDecimalText(const char* text)
{
    return text ? ParseDecimalText(std::string_view(text)) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Numbers

int CDicomTag::GetIntValue() const
{
    // By the effective VR, so that a guessed binary VR reads as the number it was guessed from.
    const QString& vr = m_VR.EffectiveVRText();
    if (!vr.isEmpty() && !IsVRBinaryInteger(vr))
        return GetNumberFromText();
    uint32_t length = m_Data.GetHeldLength();
    if (length != 1 && length != 2 && length != 4)
        return 0;
    return ReadSignedLittleEndian(m_Data.m_pValue, int(length));
}

int CDicomTag::GetNumberFromText() const
{
    bool integer = IsVRIS(m_VR.m_strVR);
    if (!integer && !IsDS())
        return 0;
    // Read in place: the parsers stop at the first NUL as they would in a NUL-ended copy.
    if (integer)
        return ParseIntegerText(HeldText());
    return platform::TruncateToInt(ParseDecimalText(HeldText()));
}

bool CDicomTag::GetDecimalValue(double& out) const
{
    if (!IsDS())
        return false;
    out = ParseDecimalText(HeldText());
    return true;
}

std::string_view CDicomTag::HeldText() const
{
    const uint32_t held = m_Data.GetHeldLength();
    return held ? std::string_view(reinterpret_cast<const char*>(m_Data.m_pValue), held)
                : std::string_view();
}

double CDicomTag::GetDSDouble() const
{
    double value = 0.0;
    return GetDecimalValue(value) ? value : 0.0;
}

double CDicomTag::GetFloatValue() const
{
    if (!IsFL() && !IsFD())
        return 0.0;
    uint32_t length = m_Data.GetHeldLength();
    if (length == 4)
        return byteorder::LoadNative<float>(m_Data.m_pValue);
    if (length == 8)
        return byteorder::LoadNative<double>(m_Data.m_pValue);
    return 0.0;
}
