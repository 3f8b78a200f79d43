#pragma once
// Data sets for the series tests, built in memory through the data set's own insert path and
// saved as Part 10 files when a test hands them to dicom-probe or an outside tool.
#include "../dicom/DataSetBuilder.h"

#include <QString>
#include <QStringList>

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
