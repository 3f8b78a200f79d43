#include "dicom/CharacterSet.h"

#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kEscape = '\x1B';
constexpr char kGroupDelimiter = '=';
constexpr char kComponentDelimiter = '^';
constexpr QByteArrayView kKoreanDesignation = "\x1B$)C";  // KS X 1001 into G1
constexpr int kShiftJisCodePage = 932;
constexpr int kIso2022JpCodePage = 50222;

struct CodePageTerms {
    std::array<const char*, 4> terms;
    int codePage;
};

// Searched in this order as substrings of the whole value, so a multi-valued Specific
// Character Set takes the first row any of its values matches.
const CodePageTerms kCodePageTable[] = {
    {{"ISO_IR 126", "ISO 2022 IR 126"}, 28597},
    {{"ISO_IR 100", "ISO 2022 IR 100"}, 28591},
    {{"ISO_IR 101", "ISO 2022 IR 101"}, 28592},
    {{"ISO_IR 109", "ISO 2022 IR 109"}, 28593},
    {{"ISO_IR 110", "ISO 2022 IR 110"}, 28594},
    {{"ISO_IR 148", "ISO 2022 IR 148"}, 28599},
    {{"ISO_IR 127", "ISO 2022 IR 127"}, 28596},
    {{"ISO_IR 138", "ISO 2022 IR 138"}, 28598},
    {{"ISO_IR 144", "ISO 2022 IR 144"}, 28595},
    {{"ISO_IR 149", "ISO 2022 IR 149"}, 949},
    {{"ISO_IR 192", "ISO 2022 IR 192"}, 65001},
    {{"GB18030"}, 54936},
    {{"ISO_IR 166", "ISO 2022 IR 166"}, 874},
    {{"ISO_IR 13", "ISO 2022 IR 13"}, kShiftJisCodePage},
    {{"ISO_IR 14", "ISO 2022 IR 14"}, kShiftJisCodePage},
    {{"ISO_IR 87", "ISO 2022 IR 87", "ISO_IR 159", "ISO 2022 IR 159"}, kIso2022JpCodePage},
};

bool IsKoreanCodePage(int codePage)
{
    return codePage == 949 || codePage == 51949;
}

// Drops every ISO 2022 escape sequence: ESC, its intermediate bytes (20-2F) and its final byte
// (30-7E), or as much of one as the text holds. The code page converts characters, not
// designations: ESC $ ) C before each Korean run and ESC ( B back to ASCII would otherwise
// reach the text, and no byte of a Korean character is ESC.
QByteArray RemoveEscapeSequences(QByteArrayView bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != kEscape) {
            kept += bytes[i++];
            continue;
        }
        ++i;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F)
            ++i;
        if (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x7E)
            ++i;
    }
    return kept;
}

// Puts ESC $ ) C at each position from `from` on whose preceding byte is '^' or '=' and whose
// own byte is not already ESC.
QByteArray InsertKoreanDesignations(QByteArrayView bytes, qsizetype from)
{
    QByteArray designated;
    designated.reserve(bytes.size() + 4 * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool afterDelimiter = i >= 1 && i >= from
            && (bytes[i - 1] == kComponentDelimiter || bytes[i - 1] == kGroupDelimiter);
        if (afterDelimiter && bytes[i] != kEscape)
            designated += kKoreanDesignation;
        designated += bytes[i];
    }
    return designated;
}

// Japanese values under 'ISO 2022 IR 13\ISO 2022 IR 87' map to Shift-JIS, yet hold their
// kanji as ISO 2022 escapes with the katakana in GR: the ISO-2022-JP decoder reads exactly
// that, so a value that holds an escape goes through it.
QString DecodeWithCodePage(QByteArrayView bytes, int codePage)
{
    if (IsKoreanCodePage(codePage))
        return platform::CodePageToUnicode(codePage, RemoveEscapeSequences(bytes));
    if (codePage == kShiftJisCodePage && bytes.contains(kEscape))
        return platform::CodePageToUnicode(kIso2022JpCodePage, bytes);
    return platform::CodePageToUnicode(codePage, bytes);
}

// The Japanese sets a Specific Character Set declares: a value may designate only those.
platform::Iso2022JpSets DeclaredJapaneseSets(const QString& characterSet)
{
    platform::Iso2022JpSets sets{false, false, false};
    for (const QString& value : characterSet.split(QLatin1Char('\\'))) {
        const QString term = value.trimmed();
        auto is = [&term](const char* number) {
            return term == QLatin1String("ISO_IR ") + QLatin1String(number)
                || term == QLatin1String("ISO 2022 IR ") + QLatin1String(number);
        };
        sets.katakana = sets.katakana || is("13");
        sets.jis0208 = sets.jis0208 || is("87");
        sets.jis0212 = sets.jis0212 || is("159");
    }
    return sets;
}

// Text in the code page; ISO-2022-JP text only in the sets the whole Specific Character Set
// declares, so that no value designates a set its data set does not name.
QByteArray EncodeWithCodePage(QStringView text, int codePage, const QString& characterSet)
{
    if (codePage == kIso2022JpCodePage)
        return platform::UnicodeToIso2022Jp(text, DeclaredJapaneseSets(characterSet));
    return platform::UnicodeToCodePage(codePage, text);
}

char* ToMallocString(QByteArrayView bytes)
{
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
    if (buffer == nullptr)
        return nullptr;
    if (!bytes.isEmpty())
        std::memcpy(buffer, bytes.data(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return buffer;
}

// The code pages of the three component groups of a person name: the first value of the
// Specific Character Set (ISO_IR 100 when empty) for the first group, the second value for the
// second and the third value for the third, each falling back to the one before.
std::array<int, 3> GroupCodePages(const QString& characterSet)
{
    QString first;
    QString rest = characterSet;
    const qsizetype firstBackslash = characterSet.indexOf(QLatin1Char('\\'));
    if (firstBackslash >= 0) {
        first = characterSet.left(firstBackslash);
        rest = characterSet.mid(firstBackslash + 1);
    }
    QString second = rest;
    QString third = rest;
    const qsizetype restBackslash = rest.indexOf(QLatin1Char('\\'));
    if (restBackslash >= 0) {
        second = rest.left(restBackslash);
        third = rest.mid(restBackslash + 1);
    }
    if (first.isEmpty())
        first = QStringLiteral("ISO_IR 100");
    if (second.isEmpty())
        second = first;
    if (third.isEmpty())
        third = second;
    return {CodePageFromCharacterSet(first), CodePageFromCharacterSet(second),
            CodePageFromCharacterSet(third)};
}

// The component groups of a value: the bytes before the first delimiter, between the first and
// the second, and after the second (further '=' stay in the third group).
struct ByteGroups {
    std::array<QByteArrayView, 3> groups;
    int delimiters = 0;  // 0, 1 or 2: how many of the groups above a delimiter separated
};

// An '=' byte separates groups only where G0 holds a single-byte set: inside an ISO 2022
// double-byte run (ESC $ @, ESC $ B, ESC $ ( D designate one into G0; ESC $ ) and the like
// designate into G1 to G3 and leave G0 alone) 0x3D is half of a character, and many common
// kanji begin or end with it.
ByteGroups SplitByteGroups(QByteArrayView bytes)
{
    ByteGroups split;
    bool doubleByteG0 = false;
    qsizetype groupStart = 0;
    for (qsizetype i = 0; i < bytes.size() && split.delimiters < 2; ++i) {
        const char byte = bytes[i];
        if (byte == kEscape && i + 2 < bytes.size()) {
            const char intermediate = bytes[i + 1];
            const char next = bytes[i + 2];
            if (intermediate == '$' && !QByteArrayView(")*+-./").contains(next))
                doubleByteG0 = true;
            else if (intermediate == '(')
                doubleByteG0 = false;
        } else if (byte == kGroupDelimiter && !doubleByteG0) {
            split.groups[split.delimiters] = bytes.sliced(groupStart, i - groupStart);
            ++split.delimiters;
            groupStart = i + 1;
        }
    }
    split.groups[split.delimiters] = bytes.sliced(groupStart);
    return split;
}

} // namespace

int CodePageFromCharacterSet(const QString& characterSet)
{
    if (characterSet.isEmpty())
        return platform::kAnsiCodePage;
    for (const CodePageTerms& row : kCodePageTable)
        for (const char* term : row.terms)
            if (term != nullptr && characterSet.contains(QLatin1String(term)))
                return row.codePage;
    return platform::kAnsiCodePage;
}

QString DecodeCharacterSetText(const char* bytes, const QString& characterSet)
{
    if (bytes == nullptr)
        return {};
    const QString trimmedSet = characterSet.trimmed();
    const ByteGroups split = SplitByteGroups(QByteArrayView(bytes, qsizetype(std::strlen(bytes))));
    if (split.delimiters == 0)
        return DecodeSingleGroupText(bytes, trimmedSet);

    const std::array<int, 3> codePages = GroupCodePages(trimmedSet);
    QString text = DecodeWithCodePage(split.groups[0], codePages[0]);
    for (int group = 1; group <= split.delimiters; ++group) {
        text += QLatin1Char(kGroupDelimiter);
        text += DecodeWithCodePage(split.groups[group], codePages[group]);
    }
    return text;
}

char* EncodeCharacterSetText(const QString& text, const QString& characterSet)
{
    const QString trimmedSet = characterSet.trimmed();
    // Without component groups the text takes the code page that decoding reads it with.
    if (!text.contains(QLatin1Char(kGroupDelimiter)))
        return EncodeSingleGroupText(text, trimmedSet);

    const std::array<int, 3> codePages = GroupCodePages(trimmedSet);
    const qsizetype firstDelimiter = text.indexOf(QLatin1Char(kGroupDelimiter));
    const qsizetype secondDelimiter = text.indexOf(QLatin1Char(kGroupDelimiter), firstDelimiter + 1);
    std::array<QStringView, 3> groups;
    const QStringView whole(text);
    groups[0] = whole.left(firstDelimiter);
    if (secondDelimiter >= 0) {
        groups[1] = whole.sliced(firstDelimiter + 1, secondDelimiter - firstDelimiter - 1);
        groups[2] = whole.sliced(secondDelimiter + 1);
    } else {
        groups[1] = whole.sliced(firstDelimiter + 1);
    }
    const int delimiters = secondDelimiter >= 0 ? 2 : 1;

    QByteArray encoded;
    for (int group = 0; group < 3; ++group) {
        if (!groups[group].isEmpty()) {
            QByteArray bytes = EncodeWithCodePage(groups[group], codePages[group], trimmedSet);
            // Each Korean group after a delimiter designates KS X 1001 anew, as the decoder
            // expects it back; the first group gets none, as in a single-group value.
            if (group > 0 && IsKoreanCodePage(codePages[group]))
                bytes = InsertKoreanDesignations(kGroupDelimiter + bytes, 1).sliced(1);
            encoded += bytes;
        }
        if (group < delimiters)
            encoded += kGroupDelimiter;
    }
    return ToMallocString(encoded);
}

QString DecodeSingleGroupText(const char* bytes, const QString& characterSet)
{
    if (bytes == nullptr)
        return {};
    return DecodeWithCodePage(QByteArrayView(bytes, qsizetype(std::strlen(bytes))),
                              CodePageFromCharacterSet(characterSet));
}

char* EncodeSingleGroupText(const QString& text, const QString& characterSet)
{
    const int codePage = CodePageFromCharacterSet(characterSet);
    QByteArray bytes = EncodeWithCodePage(text, codePage, characterSet);
    if (IsKoreanCodePage(codePage)) {
        const qsizetype delimiter = bytes.indexOf(kGroupDelimiter);
        bytes = InsertKoreanDesignations(bytes, delimiter >= 0 ? delimiter + 1 : 1);
    }
    return ToMallocString(bytes);
}
