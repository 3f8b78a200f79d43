#pragma once
// Small read-only questions on elements that the attribute readers of the data set share:
// children by tag, whether a value is there, the value as 8-bit text and as a spacing pair.
#include <cstdint>
#include <string>

class CDicomTag;

// The first child of parent with the tag; null when there is none (or parent is null).
CDicomTag* FindChildTag(const CDicomTag* parent, uint16_t group, uint16_t element);

// Whether the element holds value bytes (a defined, non-zero length with bytes behind it).
bool HasValueBytes(const CDicomTag* element);

// The value bytes as text, ended at the value's length or its first zero byte.
std::string ValueText(const CDicomTag* element);

// The first number of the value before its first backslash and the first number after it
// (both the number of the whole text when it has no backslash), read in the "C" locale; a
// value below 0.00001 or above 10000 (or not finite) becomes 0. True when both are above 0.
bool ParseDoublePair(const CDicomTag& element, double& first, double& second);
