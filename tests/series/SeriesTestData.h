#pragma once
// Data sets for the series tests, built in memory through the data set's own insert path and
// saved as Part 10 files when a test hands them to dicom-probe or an outside tool.
#include "../dicom/DataSetBuilder.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

namespace seriestest {

// Inserts (or replaces) a text element with the dictionary's VR; the value is padded as stored.
inline void SetText(CDicomHeader& header, uint16_t group, uint16_t element, const char* text)
{
    const CDicomTag tag(group, element, QString::fromLatin1(text), QString());
    header.InsertTag(&tag);
}

// The element's value bytes as stored (padding included), empty when it is absent.
inline QByteArray ValueOf(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = header.FindTag(group, element);
    if (!tag || !tag->m_Data.m_pValue)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(tag->m_Data.m_pValue), qsizetype(tag->m_Data.GetHeldLength()));
}

// An image plane: position, orientation and spacing texts with its size (no pixel data).
inline void SetPlane(CDicomHeader& header, const char* position, const char* orientation, const char* spacing,
                     uint32_t columns, uint32_t rows)
{
    if (position)
        SetText(header, 0x0020, 0x0032, position);
    if (orientation)
        SetText(header, 0x0020, 0x0037, orientation);
    if (spacing)
        SetText(header, 0x0028, 0x0030, spacing);
    header.SetImageSize(columns, rows);
}

// Saves the data set as a Part 10 file in explicit VR little endian.
inline bool SaveAsPart10(CDicomHeader& header, const QString& path)
{
    header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
    return header.SaveFile(path);
}

} // namespace seriestest

namespace seriestest {

// Inserts a copy of the element (the data set keeps its order and upkeep) and deletes it.
inline void Put(CDicomHeader& header, CDicomTag* element)
{
    header.InsertTag(element);
    delete element;
}

// Packs bits (first pixel in the least significant bit of the first byte), padded with zero
// bytes to an even length as Overlay Data is stored.
inline QByteArray PackBits(const std::vector<bool>& bits)
{
    QByteArray bytes(qsizetype((bits.size() + 7) / 8), '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            bytes[qsizetype(i / 8)] = char(bytes[qsizetype(i / 8)] | (1 << (i % 8)));
    if (bytes.size() % 2)
        bytes.append('\0');
    return bytes;
}

inline std::vector<bool> UnpackBits(const QByteArray& bytes, size_t count)
{
    std::vector<bool> bits(count);
    for (size_t i = 0; i < count && i / 8 < size_t(bytes.size()); ++i)
        bits[i] = (uint8_t(bytes[qsizetype(i / 8)]) >> (i % 8)) & 1;
    return bits;
}

// An overlay plane in the group: type, 16-bit rows and columns, the data bytes and, when given,
// Number of Frames in Overlay.
inline void AddOverlay(CDicomHeader& header, uint16_t group, const char* type, uint16_t rows, uint16_t columns,
                       const QByteArray& data, const char* frames = nullptr)
{
    using testdata::Element;
    using testdata::Numbers;
    Put(header, Element(group, 0x0010, "US", Numbers<uint16_t>({rows})));
    Put(header, Element(group, 0x0011, "US", Numbers<uint16_t>({columns})));
    if (frames)
        Put(header, testdata::Text(group, 0x0015, "IS", frames));
    Put(header, testdata::Text(group, 0x0040, "CS", type));
    Put(header, Element(group, 0x3000, "OW", data));
}

inline uint32_t DimensionOf(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const QByteArray bytes = ValueOf(header, group, element);
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData(), std::min<size_t>(4, size_t(bytes.size())));
    return value;
}

} // namespace seriestest
