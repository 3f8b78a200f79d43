// The palette colour lookup tables of a PALETTE COLOR data set, written from the colour table of
// a frame image.
#include "pixel/PixelWriteBack.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"
#include "pixel/NativeFrameExtractor.h"
#include "platform/ByteOrder.h"

#include <vector>

namespace {

constexpr uint16_t kDescriptor = 0x1101;  // + colour
constexpr uint16_t kTableData = 0x1201;   // + colour

void AppendU16(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[2];
    byteorder::StoreLE16(bytes, uint16_t(value));
    out.insert(out.end(), bytes, bytes + 2);
}

// Entries of the image's colour table: 256 for 8 bits, its palette entries for 16 bits.
int64_t ColourTableEntries(const ImageBuffer* buffer)
{
    if (!MCImage::GetBufferTable(buffer))
        return 0;
    if (buffer->bits == 8)
        return 256;
    if (buffer->bits == 16)
        return buffer->paletteEntries;
    return 0;
}

// Whether the data set's tables already give every colour of the image's table, so that
// writing them again would change nothing the viewer shows (and could only lose the low bytes
// of 16-bit entries).
bool TablesGiveImageColours(const CDicomHeader& dataSet, const ImageBuffer* buffer, int64_t entries)
{
    const PaletteColorLookup lookup(dataSet);
    const uint8_t* table = MCImage::GetBufferTable(buffer);
    const bool isSigned = dataSet.IsSignedPixelRepresentation();
    for (int64_t entry = 0; entry < entries; ++entry) {
        int64_t value = entry;
        if (isSigned)
            value = buffer->bits == 8 ? int64_t(int8_t(uint8_t(entry))) : int64_t(int16_t(uint16_t(entry)));
        for (int colour = 0; colour < 3; ++colour)
            if (lookup.Component(colour, value) != table[4 * entry + colour])
                return false;
    }
    return true;
}

// The width of the table data: an existing, well-formed descriptor keeps its entry size (8 or
// 16 bits); any other gets 16-bit entries.
int TableEntryBits(const CDicomHeader& dataSet, int colour)
{
    const CDicomTag* descriptor = dataSet.FindTag(0x0028, uint16_t(kDescriptor + colour));
    if (descriptor && descriptor->m_Data.GetHeldLength() == 6)
        return byteorder::LoadLE16(descriptor->m_Data.m_pValue + 4) == 16 ? 16 : 8;
    return 16;
}

bool InsertValue(CDicomHeader& dataSet, uint16_t element, const std::vector<uint8_t>& bytes,
                 const char* vr)
{
    CDicomTag tag(0x0028, element);
    if (vr)
        tag.SetVR(QString::fromLatin1(vr));
    if (!tag.SetValueBytes(bytes.data(), uint32_t(bytes.size())))
        return false;
    tag.NormalizeTagValue();
    return dataSet.InsertTag(&tag);
}

bool WriteColour(CDicomHeader& dataSet, int colour, const uint8_t* table, int64_t entries)
{
    const int bits = TableEntryBits(dataSet, colour);
    uint32_t writtenCount = entries >= 65536 ? 0 : uint32_t(entries);
    if (writtenCount == 0 && dataSet.m_nBitsAllocated != 16)
        writtenCount = 256;
    std::vector<uint8_t> descriptor;
    AppendU16(descriptor, writtenCount);
    AppendU16(descriptor, 0);
    AppendU16(descriptor, uint32_t(bits));

    std::vector<uint8_t> data;
    data.reserve(size_t(entries) * 2);
    for (int64_t entry = 0; entry < entries; ++entry) {
        const uint8_t component = table[4 * entry + colour];
        if (bits == 16)
            AppendU16(data, uint32_t(component) << 8);
        else
            data.push_back(component);
    }
    return InsertValue(dataSet, uint16_t(kDescriptor + colour), descriptor, nullptr)
           && InsertValue(dataSet, uint16_t(kTableData + colour), data, bits == 16 ? "OW" : "OB");
}

} // namespace

bool WritePaletteColorLuts(CDicomHeader* dataSet, const MCImage* image)
{
    if (!dataSet || !image || !image->m_pBuffer)
        return false;
    if (!dataSet->IsPaletteColor())
        return false;
    const ImageBuffer* buffer = image->m_pBuffer;
    const int64_t entries = ColourTableEntries(buffer);
    if (entries <= 0)
        return false;
    if (dataSet->FindTag(0x0028, kTableData) && TablesGiveImageColours(*dataSet, buffer, entries))
        return true;

    // Tables that name another palette, or whose large or segmented form would be read in
    // place of the new data, go with the old colours.
    dataSet->RemoveTag(0x0028, 0x1199);
    for (uint16_t element : {0x1211, 0x1212, 0x1213, 0x1221, 0x1222, 0x1223})
        dataSet->RemoveTag(0x0028, element);
    const uint8_t* table = MCImage::GetBufferTable(buffer);
    for (int colour = 0; colour < 3; ++colour)
        if (!WriteColour(*dataSet, colour, table, entries))
            return false;
    return dataSet->ReadPaletteLut(dataSet->m_Tags);
}
