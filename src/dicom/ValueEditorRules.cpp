/*
 * Decides which editor suits a data element, checks what was typed, and turns the result into a
 * new element. ChooseValueEditor picks the editor from the VR and, for names, from the value;
 * FindValueEditorTraits then gives the settings of the text editors. The Check functions judge a
 * text before one of the Make functions builds a replacement with the group and element number of
 * the old one, and FinishResultElement gives that replacement its VR. Binary numbers take another
 * path: CNumberValueList loads them into rows, ParseEditedNumber and the two formatting functions
 * convert single values, and StoreInto writes the rows back.
 */
#include "dicom/ValueEditorRules.h"

#include "dicom/CharacterSet.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "platform/ByteOrder.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Searched in two ways: by VR in ChooseValueEditor and by editor in FindValueEditorTraits. PN
// stands here twice, but ChooseValueEditor settles PN before it searches by VR, so the order of
// those two rows does not matter. Sequence, Bytes, Numbers and None have no row.
const ValueEditorTraits kEditorTraits[] = {
    {ValueEditor::AE, "AE", 34392, "Application Entity", 186, 90, CharFilter::None, 16, false, false},
    {ValueEditor::AS, "AS", 34393, "Age String", 186, 90, CharFilter::Age, 4, false, false},
    {ValueEditor::AT, "AT", 34411, "Attribute Tag", 186, 103, CharFilter::Hex, 0, false, false},
    {ValueEditor::CS, "CS", 34394, "Code String", 186, 90, CharFilter::CodeString, 64, false, false},
    {ValueEditor::DA, "DA", 34395, "Date", 186, 90, CharFilter::Date, 10, false, false},
    {ValueEditor::DS, "DS", 34396, "Decimal String", 186, 90, CharFilter::DecimalString, 0, false, false},
    {ValueEditor::DT, "DT", 34397, "Date Time", 186, 90, CharFilter::DateTime, 26, false, false},
    {ValueEditor::IS, "IS", 34398, "Integer String", 186, 90, CharFilter::Integer, 0, false, false},
    {ValueEditor::LO, "LO", 34399, "Long String", 186, 90, CharFilter::LOString, 64, false, true},
    {ValueEditor::LT, "LT", 34400, "Long Text", 285, 246, CharFilter::None, 10240, true, true},
    {ValueEditor::PN, "PN", 34401, "Person's Name", 274, 212, CharFilter::None, 64, false, true},
    {ValueEditor::PNSmall, "PN", 34422, "Person's Name", 274, 78, CharFilter::None, 64, false, true},
    {ValueEditor::SH, "SH", 34404, "Short String", 186, 90, CharFilter::LOString, 16, false, true},
    {ValueEditor::ST, "ST", 34406, "Short Text", 285, 246, CharFilter::None, 1024, true, true},
    {ValueEditor::TM, "TM", 34407, "Time", 186, 90, CharFilter::Time, 16, false, false},
    {ValueEditor::UI, "UI", 34408, "Unique Identifier (UI)", 256, 90, CharFilter::UI, 64, false, false},
    {ValueEditor::UT, "UT", 34410, "Unlimited Text", 285, 246, CharFilter::None, 0, true, true},
};

// The last column is the size of one value in bytes. It is the stride for loading and storing and
// must match the C++ type that NumberRowText and ParseEditedNumber use for the VR. FindNumberVR
// hands out pointers into this array, which stay valid for the whole run.
const NumberVR kNumberVRs[] = {
    {"SS", "Signed Short", 2},          {"US", "Unsigned Short", 2},        {"SL", "Signed Long", 4},
    {"UL", "Unsigned Long", 4},         {"FL", "Floating Point Single", 4}, {"FD", "Floating Point Double", 8},
};

// ASCII digits only. QChar::isDigit would also accept the digits of other scripts, for which
// subtracting '0' in LeadingInteger gives no digit value.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool Is(const NumberVR& type, const char* vr)
{
    return std::strcmp(type.vr, vr) == 0;
}

template <typename T>
T Read(const NumberBytes& value)
{
    return byteorder::LoadNative<T>(value.data());
}

// The number lies at the front in the machine's byte order, as Read expects it, and the bytes
// behind a shorter type stay zero.
template <typename T>
NumberBytes Bytes(T number)
{
    NumberBytes value{};
    std::memcpy(value.data(), &number, sizeof(T));
    return value;
}

// The leading integer as formatted input reads it: white space skipped, an optional sign, at
// least one digit; saturated far beyond 32 bits.
std::optional<long long> LeadingInteger(QStringView text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 62);
    // The count tells a typed 0 from no number at all: "0" gives 0, while "", "-" and "abc" give
    // nothing. Text behind the digits is ignored, so "12abc" gives 12.
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

// The longest decimal number at the start (white space skipped), C locale.
std::optional<double> LeadingDecimal(QStringView text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // Collects the accepted characters as plain ASCII, since from_chars cannot read the UTF-16
    // text.
    QByteArray number;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += char(text[i++].unicode());
    int mantissaDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
        number += char(text[i].unicode());
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        number += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
            number += char(text[i].unicode());
    }
    // Digits before and after the point count together, so ".5" and "5." are numbers but "." and
    // "-" are not. A comma ends the number: "1,5" gives 1.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // The exponent is read ahead with its own index and buffer and joined on only when it has
        // a digit. In "2e+" the tail is dropped and the result is 2.
        int j = i + 1;
        QByteArray exponent("e");
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += char(text[j++].unicode());
        int exponentDigits = 0;
        for (; j < text.size() && IsDigit(text[j]); ++j, ++exponentDigits)
            exponent += char(text[j].unicode());
        if (exponentDigits > 0)
            number += exponent;
    }
    // from_chars accepts a leading minus but no plus, so a plus has to be stepped over.
    const char* first = number.constData() + (number.startsWith('+') ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, number.constData() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.contains('-') && !number.contains("e-") ? -std::numeric_limits<double>::infinity()
                                                               : std::numeric_limits<double>::infinity();
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

// The order of the tests matters. What counts as a sequence is taken out before the VR is looked
// at, and a missing VR goes to the byte editor instead of falling through to None. The comparisons
// are case-sensitive, and a VR that no test knows ends as None.
ValueEditor ChooseValueEditor(const CDicomTag& element, bool explicitVR, EditorCaller caller)
{
    if (CountsAsSequence(element, explicitVR))
        return ValueEditor::Sequence;
    const QString vr = element.GetTagVR();
    if (vr.isEmpty() || vr == QLatin1String("OB") || vr == QLatin1String("OW") || vr == QLatin1String("UN"))
        return ValueEditor::Bytes;
    if (FindNumberVR(vr))
        return ValueEditor::Numbers;
    if (vr == QLatin1String("PN")) {
        if (caller == EditorCaller::SequenceDialog)
            return ValueEditor::PNSmall;
        // The text is needed just to see whether it is empty or has an equals sign, which
        // separates the component groups of a name. Both cases go to the small editor; a name such
        // as "Doe^John" gets the larger one with its separate components.
        const QString text = EditableValueText(element, QString());
        return text.isEmpty() || text.contains(QLatin1Char('=')) ? ValueEditor::PNSmall : ValueEditor::PN;
    }
    for (const ValueEditorTraits& traits : kEditorTraits)
        if (vr == QLatin1String(traits.vr))
            return traits.editor;
    return ValueEditor::None;
}

const ValueEditorTraits* FindValueEditorTraits(ValueEditor editor)
{
    for (const ValueEditorTraits& traits : kEditorTraits)
        if (traits.editor == editor)
            return &traits;
    return nullptr;
}

QString EditableValueText(const CDicomTag& element, const QString& characterSet)
{
    // The copy belongs to this function and was allocated for free, not delete. It must live until
    // the decoding has read it. An element that yields no copy gives an empty text.
    char* copy = element.GetValueCopy();
    if (!copy)
        return QString();
    const QString text = DecodeCharacterSetText(copy, characterSet);
    std::free(copy);
    return text;
}

ValueCheckResult CheckApplicationEntity(const QString& value)
{
    // The empty text needs its own test, since it has zero spaces and zero characters and would
    // otherwise be refused. "   " is refused, " A " passes.
    if (!value.isEmpty() && value.count(QLatin1Char(' ')) == value.size())
        return {ValueCheck::Refuse, QStringLiteral("The value made of spaces, meaning\n \"no application name "
                                                   "specified\",\n shall not be used.")};
    return {};
}

ValueCheckResult CheckAgeString(const QString& value)
{
    if (value.isEmpty())
        return {};
    // Must come before the characters are looked at, because the code below reads indexes 0 to 3
    // unchecked. "18M" is refused here; "018m" has the right length but a lower-case unit and
    // leads to the help instead.
    if (value.size() != 4)
        return {ValueCheck::Refuse,
                QStringLiteral("The length must be 4 bytes\n(You can use '0' in the start of the age)    ")};
    const bool digits = IsDigit(value[0]) && IsDigit(value[1]) && IsDigit(value[2]);
    const QChar unit = value[3];
    if (digits && (unit == QLatin1Char('D') || unit == QLatin1Char('W') || unit == QLatin1Char('M') || unit == QLatin1Char('Y')))
        return {};
    return {ValueCheck::ShowHelp, QString()};
}

ValueCheckResult CheckDate(const QString& value)
{
    if (value.isEmpty())
        return {};
    // True when the given positions hold periods and all the others hold digits. With no positions
    // it asks for digits throughout.
    auto digitsExcept = [&value](std::initializer_list<int> periods) {
        for (int i = 0; i < value.size(); ++i) {
            const bool period = std::find(periods.begin(), periods.end(), i) != periods.end();
            if (period ? value[i] != QLatin1Char('.') : !IsDigit(value[i]))
                return false;
        }
        return true;
    };
    // Accepts "19930822" and the older form "1993.08.22". The test is of the shape, not of the
    // calendar.
    if ((value.size() == 8 && digitsExcept({})) || (value.size() == 10 && digitsExcept({4, 7})))
        return {};
    return {ValueCheck::ShowHelp, QString()};
}

NameComponents SplitPersonName(const QString& value)
{
    NameComponents components;
    size_t current = 0;
    for (const QChar c : value) {
        if (c == QLatin1Char('^')) {
            // Stops at the caret that would open a component beyond the last, which drops the rest
            // of the text and keeps the index in range. Two carets in a row leave an empty
            // component: "Doe^John^^Dr." puts "Dr." in the fourth. An equals sign is kept as an
            // ordinary character.
            if (++current == components.size())
                break;
            continue;
        }
        components[current] += c;
    }
    return components;
}

QString JoinPersonName(const NameComponents& c)
{
    QString text = c[0] + QLatin1Char('^') + c[1] + QLatin1Char('^') + c[2] + QLatin1Char('^') + c[3] +
                   QLatin1Char('^') + c[4];
    // Carets between filled components stay, so that each keeps its place; those at the end carry
    // nothing. "Doe^John^^^" becomes "Doe^John", and five empty components give an empty text.
    while (text.endsWith(QLatin1Char('^')))
        text.chop(1);
    return text;
}

std::unique_ptr<CDicomTag> MakeTextElement(const CDicomTag& old, const QString& text, const QString& characterSet)
{
    return std::make_unique<CDicomTag>(old.m_nGroup, old.m_nElement, text, characterSet);
}

namespace {

// Callers must stay within 65535 bytes, since the length is passed as a 16-bit number. The extra
// byte keeps the allocation above zero for an empty value. When memory runs out the element comes
// back without a value, not as null.
std::unique_ptr<CDicomTag> WithValue(const CDicomTag& old, const QByteArray& bytes)
{
    auto result = std::make_unique<CDicomTag>(old.m_nGroup, old.m_nElement);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(bytes.size()) + 1));
    if (!buffer)
        return result;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    result->AttachValue(static_cast<uint16_t>(bytes.size()), 0, buffer);
    return result;
}

} // namespace

std::unique_ptr<CDicomTag> MakeAttributeTagElement(const CDicomTag& old, uint16_t group, uint16_t element)
{
    // Group first, then element, each with its low byte first whatever the machine: (0010,0020)
    // becomes the bytes 10 00 20 00.
    QByteArray bytes(4, '\0');
    byteorder::StoreLE16(reinterpret_cast<uint8_t*>(bytes.data()), group);
    byteorder::StoreLE16(reinterpret_cast<uint8_t*>(bytes.data()) + 2, element);
    return WithValue(old, bytes);
}

std::unique_ptr<CDicomTag> MakeIntegerElement(const CDicomTag& old, int value)
{
    QByteArray text = QByteArray::number(value);
    const uint32_t held = old.m_Data.GetHeldLength();
    if (held > 0) {
        // The editor changes the first value of a multi-valued element, and the others are carried
        // over as they stand. The held bytes are copied with an explicit length because nothing
        // here relies on a terminator.
        const QByteArray oldText(reinterpret_cast<const char*>(old.m_Data.m_pValue), int(held));
        const qsizetype separator = oldText.indexOf('\\');
        if (separator >= 0) {
            QByteArray tail = oldText.mid(separator);
            // Padding fitted the old length and would be wrong behind the new one. With 7 for the
            // old "12\34 " the result is "7\34". The tail begins with a backslash, so the loop
            // stops there at the latest.
            while (tail.endsWith(' ') || tail.endsWith('\0'))
                tail.chop(1);
            text += tail;
        }
    }
    return WithValue(old, text);
}

std::unique_ptr<CDicomTag> MakeBytesElement(const CDicomTag& old, const uint8_t* bytes, uint32_t size)
{
    auto result = std::make_unique<CDicomTag>(old.m_nGroup, old.m_nElement);
    // Attached before anything can return early, so that null input, size 0 and a failed
    // allocation all give an element with an empty value. The caller keeps its own bytes, as they
    // are copied below.
    result->AttachValue(0, 0, nullptr);
    if (!bytes || size == 0)
        return result;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer)
        return result;
    std::memcpy(buffer, bytes, size);
    result->AttachValue(0, size, buffer);
    return result;
}

void FinishResultElement(CDicomTag& result, const QString& vr)
{
    // The VR goes in first, so that the normalizing works on an element that already has it.
    result.SetVR(vr);
    result.NormalizeTagValue();
}

const NumberVR* FindNumberVR(const QString& vr)
{
    for (const NumberVR& type : kNumberVRs)
        if (vr == QLatin1String(type.vr))
            return &type;
    return nullptr;
}

bool CNumberValueList::Load(const CDicomTag& element)
{
    m_pType = FindNumberVR(element.GetTagVR());
    // Cleared before the type is tested, so a failed load leaves no rows of an earlier element
    // behind. The type is then null, and RowText and StoreInto must not be called, because they
    // use it unchecked.
    m_Values.clear();
    if (!m_pType)
        return false;
    // Bytes at the end that do not fill a whole value are left out: 10 bytes of FL give two rows,
    // and storing them writes 8 bytes.
    const uint32_t count = element.m_Data.GetHeldLength() / uint32_t(m_pType->size);
    m_Values.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(m_Values[i].data(), element.m_Data.m_pValue + size_t(i) * size_t(m_pType->size), size_t(m_pType->size));
    return true;
}

// The row must lie in the list; unlike Remove and Move, this does not check it.
QString CNumberValueList::RowText(int row) const
{
    return NumberRowText(*m_pType, m_Values[size_t(row)]);
}

void CNumberValueList::Remove(int row)
{
    if (row >= 0 && row < Count())
        m_Values.erase(m_Values.begin() + row);
}

void CNumberValueList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // Saved before the erase destroys it. The target is the index the value has afterwards: moving
    // 0 to 2 in a, b, c, d gives b, c, a, d. After the erase the last allowed target equals the
    // size, where insert appends.
    const NumberBytes value = m_Values[size_t(from)];
    m_Values.erase(m_Values.begin() + from);
    m_Values.insert(m_Values.begin() + to, value);
}

bool CNumberValueList::StoreInto(CDicomTag& element) const
{
    const size_t size = m_Values.size() * size_t(m_pType->size);
    // The length FFFFFFFF means "undefined length" in DICOM, so the largest real one is one less.
    // Both failures, this and a failed allocation, leave the element as it was.
    if (size > 0xFFFFFFFEu)
        return false;
    if (size == 0) {
        element.AttachValue(0, 0, nullptr);
        return true;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer)
        return false;
    for (size_t i = 0; i < m_Values.size(); ++i)
        std::memcpy(buffer + i * size_t(m_pType->size), m_Values[i].data(), size_t(m_pType->size));
    // A length that fits 16 bits goes into the first argument, a longer one into the second, with
    // the other zero. For US, 32767 values take 65534 bytes and use the first; one more value
    // needs the second.
    if (size <= 0xFFFF)
        element.AttachValue(static_cast<uint16_t>(size), 0, buffer);
    else
        element.AttachValue(0, static_cast<uint32_t>(size), buffer);
    return true;
}

QString NumberRowText(const NumberVR& type, const NumberBytes& value)
{
    if (Is(type, "SS"))
        return QString::asprintf("%d", int(Read<int16_t>(value)));
    if (Is(type, "US"))
        return QString::asprintf("%d", int(Read<uint16_t>(value)));
    if (Is(type, "SL"))
        return QString::asprintf("%d", Read<int32_t>(value));
    if (Is(type, "UL"))
        return QString::asprintf("%u", Read<uint32_t>(value));
    if (Is(type, "FL"))
        return QString::asprintf("%f", double(Read<float>(value)));
    // Reached for FD, the one number VR not tested above, so a type added to the table needs its
    // own branch before this line.
    return QString::asprintf("%f", Read<double>(value));
}

QString FormatEditedNumber(const NumberVR& type, const NumberBytes& value)
{
    if (Is(type, "FL"))
        return QString::asprintf("%.*g", 6, double(Read<float>(value)));
    if (Is(type, "FD"))
        return QString::asprintf("%.*g", 15, Read<double>(value));
    return NumberRowText(type, value);
}

ParsedNumber ParseEditedNumber(const NumberVR& type, const QString& text)
{
    ParsedNumber parsed;
    const bool floating = Is(type, "FL") || Is(type, "FD");
    // Bounds the work on a very long text; what lies behind the limit is not looked at.
    const QStringView input = QStringView(text).left(floating ? 400 : 64);
    if (floating) {
        const auto number = LeadingDecimal(input);
        if (!number) {
            parsed.prompt = QStringLiteral("Enter a number.");
            return parsed;
        }
        parsed.value = Is(type, "FL") ? Bytes(float(*number)) : Bytes(*number);
        parsed.ok = true;
        return parsed;
    }
    const auto number = LeadingInteger(input);
    if (!number) {
        parsed.prompt = Is(type, "UL") ? QStringLiteral("Enter a positive integer.") : QStringLiteral("Enter an integer.");
        return parsed;
    }
    if (Is(type, "US") && (*number < 0 || *number > 65535)) {
        parsed.prompt = QStringLiteral("Enter an integer between 0 and 65535.");
        return parsed;
    }
    // Signed and unsigned types share this path, since the low bits are the same for both. For SS,
    // -1 becomes FFFF, which NumberRowText reads back as -1.
    if (type.size == 2)
        parsed.value = Bytes(static_cast<uint16_t>(static_cast<unsigned long long>(*number) & 0xFFFF));
    else
        parsed.value = Bytes(static_cast<uint32_t>(static_cast<unsigned long long>(*number) & 0xFFFFFFFF));
    parsed.ok = true;
    return parsed;
}

QStringList TextNumberRows(const QString& displayText)
{
    QStringList rows = displayText.trimmed().split(QLatin1Char('\\'));
    // Takes away one empty part at the end, so "1\2\" gives two rows and an empty text gives none.
    // Empty parts in the middle stay, which keeps the row number equal to the position of the
    // value. Spaces next to an inner backslash stay as well.
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}
