#pragma once
// Pixel data elements built in memory and the bytes the memory writer makes of a data set, for
// the writer tests.
#include "DataSetBuilder.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace writertest {

// Native pixel data holding one buffer per frame.
inline CDicomTag7FE0* NativePixelData(std::initializer_list<QByteArray> frames)
{
    auto* pixelData = new CDicomTag7FE0(0x7FE0, 0x0010);
    uint32_t index = 0;
    for (const QByteArray& frame : frames) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(frame.size() ? frame.size() : 1));
        std::memcpy(buffer, frame.constData(), frame.size());
        pixelData->SetFrame(index++, buffer, uint32_t(frame.size()));
    }
    return pixelData;
}

inline CDicomTag* Fragment(const QByteArray& bytes)
{
    return testdata::Element(0xFFFE, 0xE000, "", bytes);
}

// Encapsulated pixel data of undefined length holding the fragments (ownership passes).
inline CDicomTag* EncapsulatedPixelData(std::initializer_list<CDicomTag*> fragments)
{
    auto* pixelData = new CDicomTag7FE0(0x7FE0, 0x0010);
    pixelData->SetVR(QStringLiteral("OB"));
    pixelData->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (CDicomTag* fragment : fragments)
        pixelData->AppendChild(fragment);
    return pixelData;
}

// The bytes of the whole stream, or nothing when the write fails.
inline std::optional<QByteArray> SavedToMemory(CDicomHeader& header)
{
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (!header.SaveToMemory(bytes, size))
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return result;
}

} // namespace writertest
