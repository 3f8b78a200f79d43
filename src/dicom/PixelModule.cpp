/*
 * Reads the image-describing elements of a data set into plain numbers, loads its palette tables
 * and rescales stored values. ReadPixelModule hands the elements one by one to
 * ReadPixelModuleElement. ReadPaletteLut is a separate pass that fills the descriptors and tables
 * from which the 8-bit tables are built. The module owns its palette copies, which Clear and the
 * destructor free.
 */
#include "dicom/PixelModule.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomTag.h"
#include "dicom/TransferSyntaxTable.h"
#include "platform/ByteOrder.h"
#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

bool IsTag(const CDicomTag* element, uint16_t group, uint16_t number)
{
    return element->m_nGroup == group && element->m_nElement == number;
}

void FreeLut(CLutData& lut)
{
    std::free(lut.m_pData);
    lut = CLutData{};
}

// Builds a new table with one byte per descriptor entry, allocated with calloc, so the caller has
// to release it with free. Null means no usable palette or no memory.
uint8_t* MakeLut8(const CLutDescriptor& descriptor, const CLutData& lut)
{
    if (!lut.m_pData || lut.m_nLength == 0 || descriptor.m_nEntries <= 0)
        return nullptr;
    const uint32_t entries = static_cast<uint32_t>(descriptor.m_nEntries);
    auto* table = static_cast<uint8_t*>(std::calloc(entries, 1));
    if (!table)
        return nullptr;
    if (descriptor.m_nBits == 8) {
        std::memcpy(table, lut.m_pData, std::min<uint64_t>(entries, lut.m_nLength));
    } else if (descriptor.m_nBits == 16) {
        // Entries the data does not hold stay 0: a table never reads past its own bytes.
        const uint32_t held = std::min<uint32_t>(entries, lut.m_nLength / 2);
        // 16-bit entries are reduced to one byte. If any held entry has a nonzero second byte,
        // that byte is used, so 34 12 gives 12; if all second bytes are 0, the first is used, so
        // FF 00 gives FF instead of 0.
        bool anyHighByte = false;
        for (uint32_t i = 0; i < held && !anyHighByte; ++i)
            anyHighByte = lut.m_pData[2 * i + 1] != 0;
        for (uint32_t i = 0; i < held; ++i)
            table[i] = lut.m_pData[2 * i + (anyHighByte ? 1 : 0)];
    } else {
        // Any other depth gives a repeating ramp: entry 44 and entry 300 both hold 44.
        for (uint32_t i = 0; i < entries; ++i)
            table[i] = static_cast<uint8_t>(i);
    }
    return table;
}

} // namespace

const char* CompressionNameForSyntax(const char* uid)
{
    const TransferSyntax* syntax = uid ? transfersyntax::Find(uid) : nullptr;
    return syntax ? transfersyntax::CompressionName(syntax->compression) : "UNKNOWN";
}

CPixelModule::CPixelModule() = default;

CPixelModule::~CPixelModule()
{
    Clear();
}

void CPixelModule::Clear()
{
    FreeLut(m_RedLutData);
    FreeLut(m_GreenLutData);
    FreeLut(m_BlueLutData);
    m_nFrames = 0;
    m_nInstanceNumber = 0;
    m_nRows = 0;
    m_nColumns = 0;
    m_dFrameTime = 0;
    m_nBitsAllocated = 0;
    m_nBitsStored = 0;
    m_nHighBit = 0;
    m_nSamplesPerPixel = 0;
    m_dPixelAspect = 0;
    std::memset(CompressionName, 0, sizeof CompressionName);
    m_nPlanarConfiguration = 0;
    m_nPixelRepresentation = 0;
    m_RedLutDescriptor = CLutDescriptor{};
    m_GreenLutDescriptor = CLutDescriptor{};
    m_BlueLutDescriptor = CLutDescriptor{};
    m_bHasWindow = false;
    m_Window = CWindowState{};
    m_bHasRescale = false;
    m_dRescaleIntercept = 0;
    m_dRescaleSlope = 0;
    m_nRescaleType = 0;
}

// Expects ascending groups, because the walk stops at the first group above 0028. Absent elements
// leave most fields as they were, so a module used before needs Clear first.
void CPixelModule::ReadPixelModule(const std::vector<CDicomTag*>& elements)
{
    std::strcpy(CompressionName, "NONE");
    for (CDicomTag* element : elements) {
        if (!element)
            continue;
        if (element->m_nGroup > 0x0028)
            break;
        ReadPixelModuleElement(element);
    }
    // A missing or zero frame count means one frame as soon as there are rows.
    if (m_nFrames == 0 && m_nRows != 0)
        m_nFrames = 1;
}

void CPixelModule::ReadPixelModuleElement(CDicomTag* element)
{
    if (!element)
        return;
    const uint16_t group = element->m_nGroup;
    const uint16_t number = element->m_nElement;
    if (group == 0x0002) {
        if (number == 0x0010)
            SetCompressionNameFromSyntax(element);
        return;
    }
    // With a VR other than FL, FD or DS the frame time keeps its earlier value.
    if (IsTag(element, 0x0018, 0x1063)) {
        if (element->IsFL() || element->IsFD())
            m_dFrameTime = element->GetFloatValue();
        else if (element->IsDS())
            element->GetDecimalValue(m_dFrameTime);
        return;
    }
    if (IsTag(element, 0x0020, 0x0013)) {
        m_nInstanceNumber = element->GetIntValue();
        return;
    }
    if (group != 0x0028)
        return;
    switch (number) {
    case 0x0002:
        m_nSamplesPerPixel = static_cast<int16_t>(element->GetIntValue());
        break;
    case 0x0006:
        m_nPlanarConfiguration = static_cast<uint8_t>(element->GetIntValue());
        break;
    case 0x0008:
        m_nFrames = static_cast<uint32_t>(element->GetIntValue());
        break;
    case 0x0010:
        m_nRows = static_cast<uint32_t>(element->GetIntValue());
        break;
    case 0x0011:
        m_nColumns = static_cast<uint32_t>(element->GetIntValue());
        break;
    case 0x0034:
        ReadPixelAspectRatio(element);
        break;
    case 0x0100:
        m_nBitsAllocated = static_cast<int16_t>(element->GetIntValue());
        break;
    case 0x0101:
        m_nBitsStored = static_cast<int16_t>(element->GetIntValue());
        break;
    case 0x0102:
        m_nHighBit = static_cast<int16_t>(element->GetIntValue());
        break;
    case 0x0103:
        m_nPixelRepresentation = static_cast<int8_t>(element->GetIntValue());
        break;
    case 0x1050:
        m_bHasWindow = true;
        m_Window.m_nCenter = element->GetNumberFromText();
        break;
    case 0x1051:
        m_bHasWindow = true;
        m_Window.m_nWidth = element->GetNumberFromText();
        break;
    case 0x1052:
        // An intercept of 0 does not switch rescaling on, nor does it switch it off once the slope
        // has.
        m_dRescaleIntercept = element->GetDSDouble();
        m_bHasRescale = m_bHasRescale || m_dRescaleIntercept != 0;
        break;
    case 0x1053:
        m_dRescaleSlope = element->GetDSDouble();
        if (m_dRescaleSlope == 0)
            m_dRescaleSlope = 1.0;
        m_bHasRescale = m_bHasRescale || m_dRescaleSlope != 1.0;
        break;
    case 0x1054:
        m_nRescaleType = static_cast<int16_t>(element->GetNumberFromText());
        break;
    default:
        // These elements take their VR from the sign of the pixels, so (0028,0103) has to be read
        // before them, as ascending element order ensures.
        if (number >= 0x0104 && number <= 0x0111)
            AdjustPixelValueVR(element);
        break;
    }
}

void CPixelModule::SetCompressionNameFromSyntax(CDicomTag* element)
{
    // Set first so that empty or oversized text leaves UNKNOWN.
    std::strcpy(CompressionName, "UNKNOWN");
    if (const std::optional<std::string_view> shown = element->ShownAsciiText(QString())) {
        // Shown texts are short (see FormatTagValue): one always fits the buffer.
        const std::string_view uid = TrimSpaces(*shown);
        // The view has no terminating NUL, which the lookup needs; the size test below keeps the
        // buffer's last zero byte for it.
        char text[256] = {};
        if (!uid.empty() && uid.size() < sizeof text) {
            std::memcpy(text, uid.data(), uid.size());
            std::strcpy(CompressionName, CompressionNameForSyntax(text));
        }
        return;
    }
    const QString text = element->FormatTagValue(QString()).trimmed();
    if (text.isEmpty())
        return;
    const QByteArray uid = text.toLatin1();
    std::strcpy(CompressionName, CompressionNameForSyntax(uid.constData()));
}

// Stores the first value divided by the second: "4\3" gives about 1.33. A ratio has to lie between
// 0.1 and 10, both excluded, so "20\1" leaves m_dPixelAspect unchanged.
void CPixelModule::ReadPixelAspectRatio(CDicomTag* element)
{
    const uint32_t length = element->m_Data.GetHeldLength();
    if (length == 0 || length > 128)
        return;
    // The value need not end in a NUL, so strnlen stops at the held length; a padding NUL before
    // that is cut off.
    const std::string_view text(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                                ::strnlen(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                                          length));
    if (text.find('/') != std::string_view::npos)
        return;
    const size_t backslash = text.find('\\');
    if (backslash == std::string_view::npos || backslash == 0)
        return;
    const double a = platform::ParseLeadingDouble(text.substr(0, backslash));
    const double b = platform::ParseLeadingDouble(text.substr(backslash + 1));
    if (a == 0 || b == 0)
        return;
    const double ratio = a / b;
    if (ratio > 0.1 && ratio < 10)
        m_dPixelAspect = ratio;
}

// Changes the element, not the module. With signed pixels US becomes SS and other VRs stay; with
// unsigned pixels everything but SS becomes US.
void CPixelModule::AdjustPixelValueVR(CDicomTag* element) const
{
    const QString vr = element->GetTagVR();
    if (IsSignedPixelRepresentation()) {
        if (vr == QLatin1String("US"))
            element->SetVR(QStringLiteral("SS"));
    } else if (vr != QLatin1String("SS")) {
        element->SetVR(QStringLiteral("US"));
    }
}

// Descriptors must come before the tables that use them, as ascending tags give. On failure the
// tables copied so far stay in the module until Clear or the destructor frees them.
bool CPixelModule::ReadPaletteLut(const std::vector<CDicomTag*>& elements)
{
    CLutDescriptor* descriptors[3] = {&m_RedLutDescriptor, &m_GreenLutDescriptor,
                                      &m_BlueLutDescriptor};
    CLutData* tables[3] = {&m_RedLutData, &m_GreenLutData, &m_BlueLutData};
    for (CDicomTag* element : elements) {
        if (!element || element->m_nGroup != 0x0028)
            continue;
        const uint16_t number = element->m_nElement;
        const uint32_t length = element->GetLength();
        const uint8_t* value = element->m_Data.m_pValue;
        if (number >= 0x1101 && number <= 0x1103) {
            if (length != 6 || !value)
                return false;
            CLutDescriptor& descriptor = *descriptors[number - 0x1101];
            // The value is three 16-bit words: the entry count, the first mapped value, which is
            // not kept, and the bits per entry at offset 4.
            descriptor.m_nEntries = byteorder::LoadNative<uint16_t>(value);
            descriptor.m_nBits = static_cast<int16_t>(byteorder::LoadNative<uint16_t>(value + 4));
            continue;
        }
        // Three tag ranges fill the same three slots, and the last digit picks the colour: 0x1202
        // gives 1, green.
        int colour = -1;
        bool deriveCount = false;
        if (number >= 0x1201 && number <= 0x1203) {
            colour = number - 0x1201;
            deriveCount = true;
        } else if (number >= 0x1211 && number <= 0x1213) {
            colour = number - 0x1211;
        } else if (number >= 0x1221 && number <= 0x1223) {
            colour = number - 0x1221;
        }
        if (colour < 0)
            continue;
        if (length == 0 || length == kUndefinedLength || !value)
            return false;
        CLutDescriptor& descriptor = *descriptors[colour];
        // A 16-bit count cannot hold 65536, which DICOM writes as 0; 131072 bytes at 16 bits then
        // give 131072 * 8 / 16 = 65536.
        if (deriveCount && descriptor.m_nEntries == 0 && descriptor.m_nBits > 0)
            descriptor.m_nEntries = static_cast<int32_t>(uint64_t{length} * 8 / descriptor.m_nBits);
        // When descriptor and data disagree, the data length decides the depth: 256 entries of 16
        // bits take 512 bytes, but if only 256 bytes are there, 256 / 256 * 8 gives 8 bits.
        if (descriptor.m_nEntries > 0
            && int64_t{length} != int64_t{descriptor.m_nEntries} * descriptor.m_nBits / 8) {
            descriptor.m_nBits = static_cast<int16_t>((length / descriptor.m_nEntries) * 8);
            if (descriptor.m_nBits != 8 && descriptor.m_nBits != 16)
                return false;
        }
        // The copy is made before the old table is freed, so a failed allocation leaves the old
        // one in place and a repeated table replaces it without a leak.
        auto* copy = static_cast<uint8_t*>(std::malloc(length));
        if (!copy)
            return false;
        std::memcpy(copy, value, length);
        FreeLut(*tables[colour]);
        tables[colour]->m_pData = copy;
        tables[colour]->m_nLength = length;
    }
    // Also true when no palette element was found and the three counts are still equal.
    return m_GreenLutDescriptor.m_nEntries == m_RedLutDescriptor.m_nEntries
           && m_BlueLutDescriptor.m_nEntries == m_RedLutDescriptor.m_nEntries;
}

uint8_t* CPixelModule::GetRedLut8() const
{
    return MakeLut8(m_RedLutDescriptor, m_RedLutData);
}

uint8_t* CPixelModule::GetGreenLut8() const
{
    return MakeLut8(m_GreenLutDescriptor, m_GreenLutData);
}

uint8_t* CPixelModule::GetBlueLut8() const
{
    return MakeLut8(m_BlueLutDescriptor, m_BlueLutData);
}

// A count of 0, as Clear leaves it, is read as one sample.
int CPixelModule::GetSamplesPerPixel() const
{
    return m_nSamplesPerPixel == 0 ? 1 : m_nSamplesPerPixel;
}

bool CPixelModule::IsSignedPixelRepresentation() const
{
    return m_nPixelRepresentation > 0;
}

// With slope 1 and intercept -1024 a stored 1064 becomes 40. A slope still 0 from Clear counts as
// 1, or an intercept without a slope element would wipe out the stored value.
int CPixelModule::RescaleValue(int stored) const
{
    if (!m_bHasRescale)
        return stored;
    const double slope = m_dRescaleSlope == 0 ? 1.0 : m_dRescaleSlope;
    return platform::TruncateToInt(stored * slope + m_dRescaleIntercept);
}

// A width is a difference of two values, so the intercept drops out, and the absolute value keeps
// it positive under a negative slope: 400 at -0.5 gives 200.
int CPixelModule::RescaleWidth(int stored) const
{
    if (!m_bHasRescale)
        return stored;
    const double slope = m_dRescaleSlope == 0 ? 1.0 : m_dRescaleSlope;
    return platform::TruncateToInt(std::fabs(stored * slope));
}

int CPixelModule::GetRescaledWindowCenter() const
{
    return RescaleValue(m_Window.m_nCenter);
}

namespace {

// The first match wins. A result of 0 can mean a missing element or a value of 0, so callers
// cannot tell the two apart.
int FindFirstNumber(const std::vector<CDicomTag*>& elements, uint16_t number)
{
    for (const CDicomTag* element : elements)
        if (element && IsTag(element, 0x0028, number))
            return element->GetNumberFromText();
    return 0;
}

} // namespace

int FindWindowCenter(const std::vector<CDicomTag*>& elements)
{
    return FindFirstNumber(elements, 0x1050);
}

int FindWindowWidth(const std::vector<CDicomTag*>& elements)
{
    return FindFirstNumber(elements, 0x1051);
}
