/*
 * Answers read-only questions about elements; ParseDoublePair reads its text through ValueText,
 * which yields an empty string when HasValueBytes says there is nothing to read.
 */
#include "dicom/TagQueries.h"

#include "dicom/DicomTag.h"
#include "platform/CLocaleNumbers.h"

#include <cmath>
#include <cstring>

CDicomTag* FindChildTag(const CDicomTag* parent, uint16_t group, uint16_t element)
{
    if (!parent)
        return nullptr;
    for (CDicomTag* child : parent->m_Children)
        if (child && child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

bool HasValueBytes(const CDicomTag* element)
{
    return element && element->m_Data.GetHeldLength() > 0;
}

std::string ValueText(const CDicomTag* element)
{
    if (!HasValueBytes(element))
        return {};
    const char* bytes = reinterpret_cast<const char*>(element->m_Data.m_pValue);
    const uint32_t length = element->m_Data.GetHeldLength();
    const void* zero = std::memchr(bytes, 0, length);
    return std::string(bytes, zero ? static_cast<const char*>(zero) - bytes : length);
}

namespace {

double LimitedSpacing(std::string_view text)
{
    const double value = platform::ParseLeadingDouble(text);
    // NaN fails both range comparisons, so isfinite has to catch it; the 0 returned marks an
    // unusable number, and negatives end up there too.
    if (!std::isfinite(value) || value < 0.00001 || value > 10000)
        return 0;
    return value;
}

} // namespace

// "0.5\0.25" gives 0.5 and 0.25, and "0.5" gives 0.5 twice. With "0.5\20000" the second becomes 0
// and the result is false, but both outputs have been written all the same.
bool ParseDoublePair(const CDicomTag& element, double& first, double& second)
{
    const std::string text = ValueText(&element);
    const size_t backslash = text.find('\\');
    if (backslash == std::string::npos) {
        first = second = LimitedSpacing(text);
    } else {
        first = LimitedSpacing(std::string_view(text).substr(0, backslash));
        second = LimitedSpacing(std::string_view(text).substr(backslash + 1));
    }
    return first > 0 && second > 0;
}
