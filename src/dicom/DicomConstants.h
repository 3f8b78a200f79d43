#pragma once
// Numbers of the DICOM encoding that the reader, the writer, the size calculator and the codecs
// share: the undefined length, the item and delimiter tags and the pixel-data tag.
#include <cstdint>

// A 32-bit length that says the value is a list of items or fragments closed by a delimiter.
inline constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
// The largest defined length: anything above would read as undefined.
inline constexpr uint64_t kLargestDefinedLength = 0xFFFFFFFE;

// Items, fragments and delimiters: group FFFE.
inline constexpr uint16_t kItemGroup = 0xFFFE;
inline constexpr uint16_t kItem = 0xE000;
inline constexpr uint16_t kItemDelimiter = 0xE00D;
inline constexpr uint16_t kSequenceDelimiter = 0xE0DD;

inline constexpr bool IsItemTag(uint16_t group, uint16_t element)
{
    return group == kItemGroup && element == kItem;
}

// Pixel Data (7FE0,0010).
inline constexpr uint16_t kPixelDataGroup = 0x7FE0;
inline constexpr uint16_t kPixelDataElement = 0x0010;

inline constexpr bool IsPixelDataTag(uint16_t group, uint16_t element)
{
    return group == kPixelDataGroup && element == kPixelDataElement;
}
