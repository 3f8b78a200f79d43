/*
 * Takes over the three colour tables of a palette data set when constructed and afterwards only
 * reads them. FillTable8 and MakeTables16 turn each sample pattern into a stored value, signed or
 * unsigned by the data set's pixel representation, and get its colours from Component, so both
 * table sizes follow the same clamping rule. The destructor frees the tables.
 */
#include "pixel/NativeFrameExtractor.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kValues16 = 65536;

// The second value of a palette descriptor (0028,1101 to 1103): the stored value that selects
// the table's first entry. 0 when the descriptor is absent or malformed.
int64_t FirstMappedValue(const CDicomHeader& dataSet, uint16_t element, bool isSigned)
{
    const CDicomTag* descriptor = dataSet.FindTag(0x0028, element);
    // The value wanted sits in bytes 2 and 3, so a descriptor holding fewer than four bytes would
    // be read past its end.
    if (!descriptor || descriptor->m_Data.GetHeldLength() < 4)
        return 0;
    uint16_t raw = 0;
    std::memcpy(&raw, descriptor->m_Data.m_pValue + 2, sizeof raw);
    // The same bits give different values by sign: 0xFFF0 is -16 in signed data and 65520 in
    // unsigned data.
    return isSigned ? int64_t(int16_t(raw)) : int64_t(raw);
}

} // namespace

PaletteColorLookup::PaletteColorLookup(const CDicomHeader& dataSet)
    : m_bSigned(dataSet.IsSignedPixelRepresentation())
{
    const CLutDescriptor* descriptors[3] = {&dataSet.m_RedLutDescriptor,
                                            &dataSet.m_GreenLutDescriptor,
                                            &dataSet.m_BlueLutDescriptor};
    uint8_t* tables[3] = {dataSet.GetRedLut8(), dataSet.GetGreenLut8(), dataSet.GetBlueLut8()};
    for (int colour = 0; colour < 3; ++colour) {
        Channel& channel = m_Channels[colour];
        channel.table = tables[colour];
        channel.entries = channel.table ? descriptors[colour]->m_nEntries : 0;
        // Adding the colour index walks elements 0x1101, 0x1102 and 0x1103, which matches the red,
        // green, blue order of the arrays above.
        channel.firstMapped = FirstMappedValue(dataSet, uint16_t(0x1101 + colour), m_bSigned);
    }
}

PaletteColorLookup::~PaletteColorLookup()
{
    for (Channel& channel : m_Channels)
        std::free(channel.table);
}

uint8_t PaletteColorLookup::Component(int colour, int64_t value) const
{
    const Channel& channel = m_Channels[colour];
    if (!channel.table || channel.entries <= 0)
        return 0;
    // With first mapped value 10 and 256 entries, value 5 takes entry 0 and value 300 (offset 290)
    // takes entry 255.
    return channel.table[std::clamp<int64_t>(value - channel.firstMapped, 0, channel.entries - 1)];
}

void PaletteColorLookup::FillTable8(uint8_t table[1024]) const
{
    for (int k = 0; k < 256; ++k) {
        // The index is the stored byte, not the value: in signed data byte 255 stands for -1.
        const int64_t value = m_bSigned ? int64_t(int8_t(k)) : int64_t(k);
        for (int colour = 0; colour < 3; ++colour)
            table[4 * k + colour] = Component(colour, value);
        table[4 * k + 3] = 0;
    }
}

bool PaletteColorLookup::MakeTables16(int* entryCount, uint8_t** red, uint8_t** green,
                                      uint8_t** blue) const
{
    // Unsigned values beyond the last mapped one all take the last entry, which the image
    // gives every sample past its table; signed patterns need the whole range.
    int64_t entries = 0;
    // The table must reach the highest mapped value of the three colours: first mapped value 100
    // with 256 entries needs 356 entries, for patterns 0 to 355.
    for (const Channel& channel : m_Channels)
        if (channel.table)
            entries = std::max(entries, channel.firstMapped + channel.entries);
    if (entries <= 0)
        return false;
    if (m_bSigned)
        entries = kValues16;
    // No 16-bit sample exceeds 65535, so a descriptor that maps values beyond it gains nothing
    // from a longer table.
    entries = std::min(entries, kValues16);

    uint8_t* out[3] = {};
    for (uint8_t*& table : out) {
        table = static_cast<uint8_t*>(std::malloc(size_t(entries)));
        if (!table) {
            // The array starts out as nulls, so freeing all three is correct whichever allocation
            // failed.
            for (uint8_t* made : out)
                std::free(made);
            return false;
        }
    }
    for (int64_t pattern = 0; pattern < entries; ++pattern) {
        const int64_t value = m_bSigned ? int64_t(int16_t(uint16_t(pattern))) : pattern;
        for (int colour = 0; colour < 3; ++colour)
            out[colour][pattern] = Component(colour, value);
    }
    *entryCount = int(entries);
    *red = out[0];
    *green = out[1];
    *blue = out[2];
    return true;
}
