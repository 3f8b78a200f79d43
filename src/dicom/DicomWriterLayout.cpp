#include "dicom/DicomWriterLayout.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/StreamReaderVR.h"

namespace dicomlayout {

bool HasGuessedVR(const CDicomTag& element)
{
    const CDicomVR& vr = element.m_VR;
    return vr.m_strVR.isEmpty() || vr.m_strVR == vr.m_strGuessedVR;
}

QString WrittenVR(CDicomTag& element)
{
    if (!HasGuessedVR(element))
        return element.m_VR.m_strVR;
    if (!element.m_Children.empty() || element.GuessVR() == QLatin1String("SQ"))
        return QStringLiteral("SQ");
    return QStringLiteral("UN");
}

bool IsDeflatedStream(const CDicomHeader& header)
{
    if (!header.m_bHasMeta)
        return false;
    const CDicomTag* syntax = header.FindTag(0x0002, 0x0010);
    return syntax && syntax->FormatTagValue(QString()).trimmed() == QLatin1String("1.2.840.10008.1.2.1.99");
}

bool IsItem(const CDicomTag& element)
{
    return element.m_nGroup == 0xFFFE && element.m_nElement == 0xE000;
}

bool IsEncapsulatedPixelData(const CDicomTag& element)
{
    return element.m_nGroup == 0x7FE0 && element.m_nElement == 0x0010
           && (!element.m_Children.empty() || element.m_Data.m_nLongLength == kUndefinedLength);
}

bool IsWrittenAsSequence(CDicomTag& element, bool explicitVR)
{
    const QString vr = element.GetTagVR();
    if (vr == QLatin1String("SQ"))
        return true;
    if (element.GetLength() != kUndefinedLength)
        return false;
    if (vr.isEmpty()) {
        element.SetVR(QStringLiteral("SQ"));
        return true;
    }
    return !explicitVR || vr == QLatin1String("UN");
}

bool IsWrittenAsItem(const CDicomTag& child)
{
    return IsItem(child) || child.m_Data.m_nLongLength == kUndefinedLength;
}

bool IsNativePixelData(const CDicomHeader& header, const CDicomTag& element)
{
    if (element.m_pParent || element.m_nGroup != 0x7FE0 || element.m_nElement != 0x0010)
        return false;
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(&element);
    if (!pixelData)
        return false;
    if (pixelData->GetFrameCount() == 0 && element.m_Data.GetHeldLength() != 0)
        return false;
    return header.IsUncompressedSyntax();
}

uint64_t NativePixelDataLength(const CDicomTag& pixelData)
{
    uint64_t total = 0;
    if (const auto* frames = dynamic_cast<const CDicomTag7FE0*>(&pixelData))
        for (uint32_t i = 0; i < frames->GetFrameCount(); ++i)
            total += frames->GetFrameSize(i);
    return total + (total & 1);
}

bool HasLongLengthForm(const QString& vr)
{
    return streamvr::HasLongLengthForm(vr);
}

uint32_t HeaderSize(const QString& vr, bool explicitVR)
{
    if (!explicitVR)
        return 4;
    return HasLongLengthForm(vr) ? 8 : 4;
}

} // namespace dicomlayout
