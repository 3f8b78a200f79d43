#pragma once
// Builds small data sets in memory for tests: elements with exact value bytes (no padding or
// other normalisation), sequences of items, and data sets that hold them in the given order.
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace testdata {

// An element with the VR (own VR; empty keeps the dictionary's) and exactly these value bytes.
// The length goes into the 32-bit field for the long-length VRs, else into the 16-bit field.
inline CDicomTag* Element(uint16_t group, uint16_t element, const char* vr, const QByteArray& bytes)
{
    auto* tag = new CDicomTag(group, element);
    if (vr && *vr)
        tag->SetVR(QString::fromLatin1(vr));
    if (!bytes.isEmpty()) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(buffer, bytes.constData(), bytes.size());
        const auto length = static_cast<uint32_t>(bytes.size());
        if (tag->UsesLongLength() || length > 0xFFFF)
            tag->AttachValue(0, length, buffer);
        else
            tag->AttachValue(static_cast<uint16_t>(length), 0, buffer);
    }
    return tag;
}

inline CDicomTag* Text(uint16_t group, uint16_t element, const char* vr, const char* text)
{
    return Element(group, element, vr, QByteArray(text));
}

// The value bytes an element holds (empty without a value).
inline QByteArray ValueOf(const CDicomTag* element)
{
    return element && element->m_Data.m_pValue
               ? QByteArray(reinterpret_cast<const char*>(element->m_Data.m_pValue), element->m_Data.GetHeldLength())
               : QByteArray();
}

// The 32-bit value of a group length element (0 without four value bytes).
inline uint32_t GroupLengthValue(const CDicomTag* element)
{
    uint32_t value = 0;
    if (element && element->m_Data.m_pValue && element->m_Data.GetHeldLength() == 4)
        std::memcpy(&value, element->m_Data.m_pValue, 4);
    return value;
}

// Little-endian bytes of 16-, 32- or 64-bit numbers (T decides the width).
template <typename T>
QByteArray Numbers(std::initializer_list<T> values)
{
    QByteArray bytes;
    for (T value : values)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    return bytes;
}

// An item of undefined length holding the elements (ownership passes).
inline CDicomTag* Item(std::initializer_list<CDicomTag*> elements)
{
    auto* item = new CDicomTag(0xFFFE, 0xE000);
    item->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (CDicomTag* element : elements)
        item->AppendChild(element);
    return item;
}

// A sequence of undefined length holding the items (ownership passes).
inline CDicomTag* Sequence(uint16_t group, uint16_t element, std::initializer_list<CDicomTag*> items)
{
    auto* sequence = new CDicomTag(group, element);
    sequence->SetVR(QStringLiteral("SQ"));
    sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (CDicomTag* item : items)
        sequence->AppendChild(item);
    return sequence;
}

// Puts the elements into the data set's top-level list as they are (no upkeep), then lets
// the pixel module read them.
inline void Fill(CDicomHeader& header, std::initializer_list<CDicomTag*> elements)
{
    for (CDicomTag* element : elements)
        header.m_Tags.push_back(element);
    header.ReadPixelModule(header.m_Tags);
}

} // namespace testdata

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
