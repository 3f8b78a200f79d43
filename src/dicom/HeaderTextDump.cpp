// The header text dump: one line per element (tabs by nesting level, tag, a 48-character name
// column, VR, length and value), the lines of its children one level deeper.
#include "dicom/DicomHeader.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomTag.h"
#include "dicom/TagQueries.h"
#include "platform/ByteOrder.h"

#include <QTextStream>
#include <cstring>

namespace {

constexpr int kNameColumn = 48;

// Gives exactly 48 characters: a name of 47 gets one space, and one of 48 or more is cut to 45
// plus three dots.
QString NameColumn(const CDicomTag& element)
{
    QString name = element.GetName();
    if (name.isEmpty())
        name = QStringLiteral("<Unknown Tag>");
    if (name.size() >= kNameColumn)
        return name.left(kNameColumn - 3) + QStringLiteral("...");
    return name.leftJustified(kNameColumn, QLatin1Char(' '));
}

// The index counts values, not bytes: index 3 of a 16-bit type reads at byte 6. The caller must
// keep it within the held bytes.
template <typename T>
T ReadValueAt(const uint8_t* bytes, uint32_t index)
{
    return byteorder::LoadNative<T>(bytes + index * sizeof(T));
}

// "%d " (or "%u ", "%f ") for every whole value of the element.
template <typename T>
QString EveryValue(const CDicomTag& element, const char* format)
{
    QString text;
    // The division drops an incomplete last value: 7 held bytes of a 16-bit type give 3 values,
    // and the seventh byte is not read.
    const uint32_t count = element.m_Data.GetHeldLength() / sizeof(T);
    for (uint32_t i = 0; i < count; ++i) {
        const T value = ReadValueAt<T>(element.m_Data.m_pValue, i);
        // The casts give asprintf the argument type its format expects, so the format passed in
        // must suit T: %f for floating point, %d for signed and %u for unsigned types.
        if constexpr (std::is_floating_point_v<T>)
            text += QString::asprintf(format, static_cast<double>(value));
        else if constexpr (std::is_signed_v<T>)
            text += QString::asprintf(format, static_cast<int>(value));
        else
            text += QString::asprintf(format, static_cast<unsigned>(value));
    }
    return text;
}

// The first four bytes in hexadecimal, or as many as the value has.
QString LeadingBytes(const CDicomTag& element)
{
    QString text;
    const uint32_t count = std::min<uint32_t>(element.m_Data.GetHeldLength(), 4);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        // Bytes are not padded to two digits: 0A FF is shown as "a,ff".
        text += QString::asprintf("%x", element.m_Data.m_pValue[i]);
    }
    return text;
}

QString ValueColumn(const CDicomTag& element, const QString& characterSet)
{
    // An element that holds no bytes gets an empty column, without even the "Value: " label. This
    // also keeps the readers below from touching a null pointer.
    if (!element.m_Data.m_pValue || element.m_Data.GetHeldLength() == 0)
        return QString();
    const QString vr = element.GetTagVR();
    const QString value = QStringLiteral("Value: ");
    // Only the start of an OW value is shown, so the line stays short however large the value is.
    if (vr == QLatin1String("OW"))
        return value + LeadingBytes(element);
    if (vr == QLatin1String("US"))
        return value + EveryValue<uint16_t>(element, "%u ");
    if (vr == QLatin1String("SS"))
        return value + EveryValue<int16_t>(element, "%d ");
    // UL values of 2^31 and above stay positive.
    if (vr == QLatin1String("UL"))
        return value + EveryValue<uint32_t>(element, "%u ");
    if (vr == QLatin1String("SL"))
        return value + EveryValue<int32_t>(element, "%d ");
    if (vr == QLatin1String("FL"))
        return value + EveryValue<float>(element, "%f ");
    if (vr == QLatin1String("FD"))
        return value + EveryValue<double>(element, "%f ");
    // Every VR not handled above is left to FormatTagValue, the one branch here that uses the
    // character set.
    const QString text = element.FormatTagValue(characterSet);
    return text.isEmpty() ? QString() : value + text;
}

QString LengthColumn(const CDicomTag& element)
{
    const uint32_t length = element.GetLength();
    // Without this case the undefined length would be printed as the number 4294967295.
    if (length == kUndefinedLength)
        return QStringLiteral("Length: FFFFFFFF\t");
    return QString::asprintf("Length: %u\t", length);
}

} // namespace

// Writes the element's own line, then calls itself for the children, so the dump follows stored
// order with each parent ahead of its contents. The recursion goes as deep as the nesting, and a
// null element writes nothing.
void CDicomHeader::WriteTagText(QTextStream& stream, const CDicomTag* element, int level,
                                const QString& characterSet) const
{
    if (!element)
        return;
    // Level 0 starts with one tab and level 2 with three; level -1 and below give none, as the
    // count never goes under 0.
    QString line(level + 1 > 0 ? level + 1 : 0, QLatin1Char('\t'));
    line += QString::asprintf("(%04X,%04X)\t", element->m_nGroup, element->m_nElement);
    // An item's line ends after its tag, as the name, VR, length and value columns are for other
    // elements only.
    if (element->m_nGroup != kItemGroup) {
        line += NameColumn(*element) + QLatin1Char('\t');
        line += QStringLiteral("VR: ") + element->GetTagVR() + QLatin1Char('\t');
        line += LengthColumn(*element) + QLatin1Char(' ');
        line += ValueColumn(*element, characterSet);
    }
    line += QStringLiteral("\r\n");
    stream << line;

    // Texts inside an item follow the item's own (0008,0005), else the nearest one around it.
    QString childCharacterSet = characterSet;
    if (const CDicomTag* own = FindChildTag(element, 0x0008, 0x0005))
        childCharacterSet = own->FormatTagValue(QString());
    // The set found above reaches only the children; this element's own line has already been
    // written with the surrounding one.
    for (const CDicomTag* child : element->m_Children)
        WriteTagText(stream, child, level + 1, childCharacterSet);
}
