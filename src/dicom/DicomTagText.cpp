// The display text of an element: its value as the header views and the text dump show it,
// and the comparison of a value's text with a given text.
#include "dicom/DicomTag.h"

#include "dicom/CharacterSet.h"
#include "dicom/DicomConstants.h"
#include "platform/ByteOrder.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kLongestTextShown = 127;

// Whether decoding under the character set leaves every printable ASCII character as it is, in
// a value without component groups and in one with three and more delimiters. Most values are
// such text under one of the sets below; the decoder itself is asked, once per set, so that the
// shortcut never answers otherwise.
bool DecoderKeepsPrintableAscii(const QString& characterSet)
{
    std::string withoutGroups;
    for (char c = 0x20; c <= 0x7E; ++c)
        if (c != '=')
            withoutGroups += c;
    const std::string withGroups = "A=" + withoutGroups + "=" + withoutGroups + "==" + withoutGroups;
    for (const std::string& sample : {withoutGroups, withGroups})
        if (DecodeCharacterSetText(sample.c_str(), characterSet)
            != QLatin1String(sample.data(), qsizetype(sample.size())))
            return false;
    return true;
}

bool DecodesPrintableAsciiAsIs(const QString& characterSet)
{
    if (characterSet.isEmpty()) {
        static const bool keeps = DecoderKeepsPrintableAscii(QString());
        return keeps;
    }
    if (characterSet == QLatin1String("ISO_IR 100")) {
        static const bool keeps = DecoderKeepsPrintableAscii(QStringLiteral("ISO_IR 100"));
        return keeps;
    }
    if (characterSet == QLatin1String("ISO_IR 192")) {
        static const bool keeps = DecoderKeepsPrintableAscii(QStringLiteral("ISO_IR 192"));
        return keeps;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Display text

QString CDicomTag::FormatTagValue(const QString& characterSet) const
{
    uint32_t length = GetLength();
    if (length == 0)
        return QString();
    const QString& vr = m_VR.EffectiveVRText();
    if (vr.isEmpty()) {
        uint32_t held = m_Data.GetHeldLength();
        if (held == 1 || held == 2 || held == 4 || held == 8) {
            const uint8_t* bytes = m_Data.m_pValue;
            if (std::any_of(bytes, bytes + held, [](uint8_t c) { return c < 32 || c > 200; }))
                return QString::number(GetIntValue());
        }
        return FormatAsText(characterSet);
    }
    if (IsTextVR(m_VR.m_strVR)) {
        const uint16_t code = VRCodeOf(vr);
        if (code == VRCode('O', 'B') || code == VRCode('O', 'W') || code == VRCode('S', 'Q')) {
            return IsPixelDataTag(m_nGroup, m_nElement) ? QStringLiteral("(Frame Data)")
                                                                 : QStringLiteral("(Sequence Data)");
        }
        return FormatAsText(characterSet);
    }
    return FormatBinaryValues();
}

QString CDicomTag::FormatBinaryValues() const
{
    const uint8_t* bytes = m_Data.m_pValue;
    uint32_t length = m_Data.GetHeldLength();
    if (!bytes)
        return QString();
    const uint16_t vr = VRCodeOf(m_VR.EffectiveVRText());
    auto join = [&](uint32_t width, auto formatOne) {
        QString text;
        for (uint32_t offset = 0; offset + width <= length; offset += width) {
            if (offset != 0)
                text += QLatin1Char('\\');
            text += formatOne(bytes + offset);
            text += QLatin1Char(' ');
        }
        return text;
    };
    if (vr == VRCode('U', 'S'))
        return join(2, [](const uint8_t* p) { return QString::number(byteorder::LoadNative<uint16_t>(p)); });
    if (vr == VRCode('S', 'S'))
        return join(2, [](const uint8_t* p) { return QString::number(byteorder::LoadNative<int16_t>(p)); });
    if (vr == VRCode('U', 'L') || vr == VRCode('S', 'L'))
        return join(4, [](const uint8_t* p) { return QString::number(byteorder::LoadNative<int32_t>(p)); });
    if (vr == VRCode('F', 'L'))
        return join(4, [](const uint8_t* p) {
            return QString::asprintf("%f", double(byteorder::LoadNative<float>(p)));
        });
    if (vr == VRCode('F', 'D'))
        return join(8, [](const uint8_t* p) { return QString::asprintf("%f", byteorder::LoadNative<double>(p)); });
    if (vr == VRCode('A', 'T')) {
        // Only a whole tag is shown; a shorter value shows nothing.
        if (length < 4)
            return QString();
        uint32_t n = byteorder::LoadNative<uint32_t>(bytes);
        return QString::asprintf("%04X, %04X", n & 0xFFFF, n >> 16);
    }
    if (vr == VRCode('S', 'Q'))
        return QStringLiteral("(Sequence Data)");
    return QString::number(GetIntValue());
}

QString CDicomTag::FormatAsText(const QString& characterSet) const
{
    if (GetLength() > kLongestTextShown)
        return QStringLiteral("(Long Size Data)");
    if (const std::optional<std::string_view> shown = PrintableAsciiShown(characterSet))
        return QString::fromLatin1(shown->data(), qsizetype(shown->size()));
    // A text this short is NUL-ended on the stack: the decoder needs no copy on the heap.
    char text[kLongestTextShown + 1];
    const uint32_t held = m_Data.GetHeldLength();
    if (held != 0)
        std::memcpy(text, m_Data.m_pValue, held);
    text[held] = '\0';
    return DecodeCharacterSetText(text, characterSet);
}

std::optional<std::string_view> CDicomTag::PrintableAsciiShown(const QString& characterSet) const
{
    const uint32_t held = m_Data.GetHeldLength();
    if (held == 0 || held > kLongestTextShown)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(m_Data.m_pValue);
    size_t printable = 0;
    while (printable < held && bytes[printable] >= 0x20 && bytes[printable] <= 0x7E)
        ++printable;
    // The text ends at its first NUL; anything else unprintable goes to the decoder.
    if (printable == 0 || (printable < held && bytes[printable] != '\0'))
        return std::nullopt;
    if (!DecodesPrintableAsciiAsIs(characterSet))
        return std::nullopt;
    return std::string_view(bytes, printable);
}

std::optional<std::string_view> CDicomTag::ShownAsciiText(const QString& characterSet) const
{
    if (GetLength() == 0)
        return std::string_view();
    const QString& vr = m_VR.EffectiveVRText();
    if (vr.isEmpty()) {
        // A value of 1, 2, 4 or 8 bytes with a control byte (a NUL too) shows as a number.
        const std::optional<std::string_view> shown = PrintableAsciiShown(characterSet);
        const uint32_t held = m_Data.GetHeldLength();
        const bool numberSized = held == 1 || held == 2 || held == 4 || held == 8;
        return shown && (!numberSized || shown->size() == held) ? shown : std::nullopt;
    }
    if (!IsTextVR(m_VR.m_strVR))
        return std::nullopt;
    const uint16_t code = VRCodeOf(vr);
    if (code == VRCode('O', 'B') || code == VRCode('O', 'W') || code == VRCode('S', 'Q'))
        return std::nullopt;
    return PrintableAsciiShown(characterSet);
}

bool CDicomTag::TrimmedTextIs(std::string_view text, Qt::CaseSensitivity sensitivity,
                              const QString& characterSet) const
{
    const std::optional<std::string_view> shown = ShownAsciiText(characterSet);
    if (!shown)
        return FormatTagValue(characterSet).trimmed().compare(
                   QLatin1String(text.data(), qsizetype(text.size())), sensitivity)
               == 0;
    const std::string_view trimmed = TrimSpaces(*shown);
    if (trimmed.size() != text.size())
        return false;
    if (sensitivity == Qt::CaseSensitive)
        return trimmed == text;
    for (size_t i = 0; i < text.size(); ++i)
        if (AsciiUpper(trimmed[i]) != AsciiUpper(text[i]))
            return false;
    return true;
}
