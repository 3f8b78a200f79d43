#include "dicom/CharacterSet.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// The encoder's malloc'd result as bytes (a null result as a null array).
QByteArray Encoded(char* bytes)
{
    std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    return bytes ? QByteArray(bytes) : QByteArray();
}

QByteArray Encode(const QString& text, const QString& characterSet)
{
    return Encoded(EncodeCharacterSetText(text, characterSet));
}

QString Decode(const QByteArray& bytes, const QString& characterSet)
{
    return DecodeCharacterSetText(bytes.constData(), characterSet);
}

// A value's bytes and the text (UTF-8) they stand for.
struct BytesAndText {
    const char* bytes;
    const char* text;
};

} // namespace

TEST(CharacterSet, CodePageOfEachTermAndTheOrderOfMatching)
{
    struct Case {
        const char* characterSet;
        int codePage;
    } const cases[] = {
        {"", 0}, {"ISO_IR 6", 0}, {"ISO 2022 IR 6", 0}, {"ISO 2022 IR 58", 0}, {"iso_ir 100", 0},
        {"ISO_IR 126", 28597}, {"ISO 2022 IR 126", 28597},
        {"ISO_IR 100", 28591}, {"ISO 2022 IR 100", 28591},
        {"ISO_IR 101", 28592}, {"ISO 2022 IR 101", 28592},
        {"ISO_IR 109", 28593}, {"ISO 2022 IR 109", 28593},
        {"ISO_IR 110", 28594}, {"ISO 2022 IR 110", 28594},
        {"ISO_IR 148", 28599}, {"ISO 2022 IR 148", 28599},
        {"ISO_IR 127", 28596}, {"ISO 2022 IR 127", 28596},
        {"ISO_IR 138", 28598}, {"ISO 2022 IR 138", 28598},
        {"ISO_IR 144", 28595}, {"ISO 2022 IR 144", 28595},
        {"ISO_IR 149", 949}, {"ISO 2022 IR 149", 949},
        {"ISO_IR 192", 65001}, {"ISO 2022 IR 192", 65001},
        {"GB18030", 54936},
        {"ISO_IR 166", 874}, {"ISO 2022 IR 166", 874},
        {"ISO_IR 13", 932}, {"ISO 2022 IR 13", 932},
        {"ISO_IR 14", 932}, {"ISO 2022 IR 14", 932},
        {"ISO_IR 87", 50222}, {"ISO 2022 IR 87", 50222},
        {"ISO_IR 159", 50222}, {"ISO 2022 IR 159", 50222},
        // Substring search over the whole value: the first row any value matches decides.
        {"ISO_IR 100\\ISO_IR 126", 28597},
        {"ISO 2022 IR 6\\ISO 2022 IR 149", 949},
        {"\\ISO 2022 IR 87", 50222},
        {"ISO 2022 IR 13\\ISO 2022 IR 87", 932},
        {"ISO 2022 IR 100\\ISO 2022 IR 87\\ISO 2022 IR 159", 28591},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageFromCharacterSet(Latin(c.characterSet)), c.codePage) << c.characterSet;
}

// Samples of the DICOM standard's character-set annexes and of its sample character-set data,
// with the Thai and the JIS X 0212 names made up in the same style.
struct StandardSample {
    const char* name;
    const char* characterSet;
    const char* bytes;
    const char* text;             // UTF-8
    const char* encodedBytes;     // when encoding gives other bytes than the sample: which
};

class CharacterSetSample : public testing::TestWithParam<StandardSample> {};

TEST_P(CharacterSetSample, DecodesToUnicodeAndEncodesBack)
{
    const StandardSample& sample = GetParam();
    const QString characterSet = Latin(sample.characterSet);
    EXPECT_EQ(Decode(sample.bytes, characterSet), U(sample.text));
    const QByteArray expected(sample.encodedBytes ? sample.encodedBytes : sample.bytes);
    EXPECT_EQ(Encode(U(sample.text), characterSet).toHex(' '), expected.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Annexes, CharacterSetSample,
    testing::Values(
        StandardSample{"French", "ISO_IR 100", "Buc^J\xE9r\xF4me", "Buc^Jérôme", nullptr},
        StandardSample{"German", "ISO_IR 100", "\xC4neas^R\xFC" "diger", "Äneas^Rüdiger", nullptr},
        StandardSample{"Greek", "ISO_IR 126", "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2", "Διονυσιος", nullptr},
        StandardSample{"Russian", "ISO_IR 144", "\xBB\xEE\xDA" "ce\xDC\xD1" "yp\xD3", "Люкceмбypг", nullptr},
        StandardSample{"Arabic", "ISO_IR 127", "\xE2\xC8\xC7\xE6\xEA^\xE4\xE6\xD2\xC7\xD1", "قباني^لنزار",
                       nullptr},
        StandardSample{"Hebrew", "ISO_IR 138", "\xF9\xF8\xE5\xEF^\xE3\xE1\xE5\xF8\xE4", "שרון^דבורה", nullptr},
        StandardSample{"Thai", "ISO_IR 166", "\xCA\xC1\xAA\xD2\xC2^\xE3\xA8\xB4\xD5", "สมชาย^ใจดี", nullptr},
        StandardSample{"JapaneseIr87", "\\ISO 2022 IR 87",
                       "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B",
                       "Yamada^Tarou=山田^太郎=やまだ^たろう", nullptr},
        // Asymmetric: the groups after the first are encoded under ISO 2022 IR 87 alone, which
        // returns to ASCII with ESC ( B where the sample returns to JIS X 0201 with ESC ( J.
        StandardSample{"JapaneseIr13Ir87", "ISO 2022 IR 13\\ISO 2022 IR 87",
                       "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J="
                       "\x1B$B$d$^$@\x1B(J^\x1B$B$?$m$&\x1B(J",
                       "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう",
                       "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B="
                       "\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B"},
        StandardSample{"JapaneseIr159", "\\ISO 2022 IR 87\\ISO 2022 IR 159",
                       "Mori^Ougai=\x1B$B?9\x1B(B^\x1B$(Dl?\x1B$B30\x1B(B=\x1B$B$b$j\x1B(B^"
                       "\x1B$B$*$&$,$$\x1B(B",
                       "Mori^Ougai=森^鷗外=もり^おうがい", nullptr},
        StandardSample{"Korean", "\\ISO 2022 IR 149",
                       "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7=\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF",
                       "Hong^Gildong=洪^吉洞=홍^길동", nullptr},
        StandardSample{"Utf8", "ISO_IR 192",
                       "Wang^XiaoDong=\xE7\x8E\x8B^\xE5\xB0\x8F\xE6\x9D\xB1=", "Wang^XiaoDong=王^小東=", nullptr},
        StandardSample{"Gb18030", "GB18030", "Wang^XiaoDong=\xCD\xF5^\xD0\xA1\xB6\xAB=", "Wang^XiaoDong=王^小东=",
                       nullptr}),
    [](const testing::TestParamInfo<StandardSample>& info) { return std::string(info.param.name); });

TEST(CharacterSet, EveryByteRoundTripsUnderTheDefaultCharacterSet)
{
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        EXPECT_EQ(Encode(Decode(one, QString()), QString()), one) << byte;
        all += char(byte);
    }
    // Holds one '=', so it goes through the component groups as well.
    EXPECT_EQ(Encode(Decode(all, QString()), QString()), all);
    EXPECT_EQ(Decode("\x80\x9D", QString()), U("€\u009D"));
}

TEST(CharacterSet, NullAndEmptyValues)
{
    EXPECT_TRUE(DecodeCharacterSetText(nullptr, Latin("ISO_IR 100")).isEmpty());
    EXPECT_TRUE(DecodeSingleGroupText(nullptr, Latin("ISO_IR 100")).isEmpty());
    EXPECT_TRUE(Decode("", Latin("ISO 2022 IR 149")).isEmpty());
    for (const char* characterSet : {"", "\\ISO 2022 IR 87", "ISO 2022 IR 149"}) {
        char* bytes = EncodeCharacterSetText(QString(), Latin(characterSet));
        ASSERT_NE(bytes, nullptr);
        EXPECT_STREQ(bytes, "");
        std::free(bytes);
    }
}

TEST(CharacterSet, ComponentGroupDelimitersAreKept)
{
    const BytesAndText cases[] = {
        {"DOE^JOHN", "DOE^JOHN"},
        {"DOE^JOHN=", "DOE^JOHN="},
        {"DOE^JOHN==", "DOE^JOHN=="},
        {"=B", "=B"},
        {"==C", "==C"},
        {"A=B=C=D", "A=B=C=D"},  // further '=' stay in the third group
        {"A===", "A==="},
    };
    for (const char* characterSet : {"", "ISO_IR 100", "\\ISO 2022 IR 87", "ISO_IR 192", "GB18030"}) {
        for (const auto& c : cases) {
            EXPECT_EQ(Decode(c.bytes, Latin(characterSet)), Latin(c.text)) << characterSet << " " << c.bytes;
            // Never an '=' more than the text holds: each save would otherwise add one.
            EXPECT_EQ(Encode(Latin(c.text), Latin(characterSet)), QByteArray(c.bytes))
                << characterSet << " " << c.text;
        }
    }
}

TEST(CharacterSet, EachComponentGroupTakesItsOwnValue)
{
    // 0xE1 is á in ISO 8859-1, α in ISO 8859-7 and с in ISO 8859-5; 0x80 is U+0080 in ISO 8859-1
    // but € in the ANSI code page.
    struct Case {
        const char* characterSet;
        const char* text;
    } const cases[] = {
        {"ISO_IR 126", "á=α=α"},                        // a single value: the first group is ISO_IR 100
        {"\\ISO_IR 126", "á=α=α"},
        {"ISO_IR 126\\ISO_IR 100\\ISO_IR 144", "α=á=с"},
        {"ISO_IR 144\\ISO_IR 126", "с=α=α"},
        {"ISO_IR 144\\\\ISO_IR 126", "с=с=α"},         // an empty second value takes the first
        {"  \\ISO_IR 126  ", "á=α=α"},                  // trimmed before it is split
        {"ISO 2022 IR 6\\ISO_IR 126", "á=α=α"},         // ISO 2022 IR 6 is the ANSI code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode("\xE1=\xE1=\xE1", Latin(c.characterSet)), U(c.text)) << c.characterSet;
    EXPECT_EQ(Decode("\x80=\x80", Latin("ISO 2022 IR 6\\ISO_IR 126")), U("€=\u0080"));
    EXPECT_EQ(Decode("\x80=\x80", Latin("ISO_IR 192")), U("\u0080=\uFFFD"));
}

// Every ISO 2022 escape sequence is a designation, never text: ESC, its intermediates (20-2F)
// and its final byte (30-7E) go, wherever they stand and however long they are.
TEST(CharacterSet, EscapeSequencesAreRemovedFromKoreanText)
{
    const BytesAndText cases[] = {
        {"\x1B$)C\xC8\xAB", "홍"},
        {"\x1B$)C\xC8\xAB \x1B$)C\xB1\xE6", "홍 길"},
        {"\x1B$)C\xC8\xAB\x1B(B ", "홍 "},                      // back to ASCII, then a pad
        {"\x1B$)C\xC8\xAB\x1B(B^\x1B$)C\xB1\xE6", "홍^길"},     // a 3-byte escape takes no more
        {"Hong\x1B(B", "Hong"},
        {"\x1B" "ABCx", "BCx"},                                // ESC A is a whole sequence
        {"\x1B$)", ""},                                        // an escape cut short goes too
        {"\x1B$)C", ""},
        {"x\x1B$)C", "x"},
        {"\x1B\x1B$)C\xC8\xAB", "홍"},
        {"HONG^\x1B$)CGILDONG", "HONG^GILDONG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeSingleGroupText(c.bytes, Latin("ISO 2022 IR 149")), U(c.text)) << c.bytes;
        EXPECT_EQ(Decode(c.bytes, Latin("ISO 2022 IR 149")), U(c.text)) << c.bytes;
    }
    EXPECT_EQ(Decode("Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7\x1B(B =\x1B$)C\xC8\xAB\x1B(B ",
                     Latin("\\ISO 2022 IR 149")),
              U("Hong^Gildong=洪^吉洞 =홍 "));
}

TEST(CharacterSet, KoreanDesignationsAreInsertedWhenEncoding)
{
    const BytesAndText cases[] = {
        {"HONG^\x1B$)CGILDONG", "HONG^GILDONG"},      // after the ^ only
        {"\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF", "홍^길동"},
        {"^\x1B$)C" "A", "^A"},
        {"A^", "A^"},                                 // nothing after the last ^
        {"A^B=\x1B$)C" "C^\x1B$)C" "D", "A^B=C^D"},   // the first group gets none
        {"A^B=\x1B$)C=\x1B$)C" "D", "A^B==D"},
        {"A^\x1B" "B", "A^\x1B" "B"},                 // an escape already there
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Encoded(EncodeSingleGroupText(U(c.text), Latin("ISO 2022 IR 149")));
        EXPECT_EQ(bytes.toHex(' '), QByteArray(c.bytes).toHex(' ')) << c.text;
    }
    // The value without groups; with groups each group after the first designates KS X 1001.
    EXPECT_EQ(Encode(Latin("HONG^GILDONG"), Latin("ISO 2022 IR 149")), QByteArray("HONG^\x1B$)CGILDONG"));
    EXPECT_EQ(Encode(U("HONG=홍^길동"), Latin("ISO 2022 IR 149")),
              QByteArray("HONG=\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF"));
}

TEST(CharacterSet, ValuesWithoutGroupsEncodeWithTheCodePageTheyDecodeWith)
{
    // A leading backslash must not send such values to ISO_IR 100: every kanji or hangul of an
    // edited description would come back as '?'.
    struct Case {
        const char* characterSet;
        const char* text;
        const char* bytes;
    } const cases[] = {
        {"\\ISO 2022 IR 87", "山田 太郎", "\x1B$B;3ED\x1B(B \x1B$BB@O:\x1B(B"},
        {"\\ISO 2022 IR 149", "홍길동", "\xC8\xAB\xB1\xE6\xB5\xBF"},
        {"\\ISO_IR 126", "Διονυσιος", "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2"},
        {"ISO_IR 100", "Jérôme 山", "J\xE9r\xF4me ?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(U(c.text), Latin(c.characterSet)), QByteArray(c.bytes)) << c.characterSet;
        if (!QByteArray(c.bytes).contains('?')) {
            EXPECT_EQ(Decode(c.bytes, Latin(c.characterSet)), U(c.text)) << c.characterSet;
        }
    }
}

TEST(CharacterSet, EqualsSignsInsideKanjiDoNotSplitGroups)
{
    // 春 is 3D 55 in JIS X 0208: the 0x3D inside the double-byte run is no delimiter.
    const QByteArray bytes("Yamada^Haruko=\x1B$B;3ED\x1B(B^\x1B$B=U;R\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$O$k$3\x1B(B");
    const QString text = U("Yamada^Haruko=山田^春子=やまだ^はるこ");
    EXPECT_EQ(Decode(bytes, Latin("\\ISO 2022 IR 87")), text);
    EXPECT_EQ(Encode(text, Latin("\\ISO 2022 IR 87")), bytes);
    // A G1 designation leaves G0 alone: the '=' after it still delimits.
    EXPECT_EQ(Decode("\x1B$)C\xC8\xAB=\x1B$)C\xC8\xAB", Latin("ISO 2022 IR 149\\ISO 2022 IR 149")), U("홍=홍"));
}

TEST(CharacterSet, ShiftJisValuesWithIso2022EscapesAreReadAsIso2022)
{
    // Values under 'ISO 2022 IR 13\ISO 2022 IR 87' hold kanji as escapes and katakana in GR.
    const QString characterSet = Latin("ISO 2022 IR 13\\ISO 2022 IR 87");
    EXPECT_EQ(Decode("\xD4\xCF\xC0\xDE \x1B$B;3ED\x1B(J", characterSet), U("ﾔﾏﾀﾞ 山田"));
    // Without escapes the Shift-JIS bytes read as they always did; encoding stays Shift-JIS.
    EXPECT_EQ(Decode("\xD4\xCF \x8E\x52\x93\x63", characterSet), U("ﾔﾏ 山田"));
    EXPECT_EQ(Encode(U("ﾔﾏ 山田"), characterSet), QByteArray("\xD4\xCF \x8E\x52\x93\x63"));
}

// A Japanese value designates only the sets its Specific Character Set declares (the expected
// bytes are those of ISO-2022-JP encoders: JIS X 0212 only in their ISO-2022-JP-1 form).
TEST(CharacterSet, JapaneseTextUsesOnlyTheDeclaredSets)
{
    struct Case {
        const char* characterSet;
        const char* text;
        const char* bytes;
    } const cases[] = {
        {"\\ISO 2022 IR 87", "山ü", "\x1B$B;3\x1B(B?"},
        {"\\ISO 2022 IR 87", "Müller=山=ü", "M\xFCller=\x1B$B;3\x1B(B=?"},
        {"\\ISO 2022 IR 87", "ｱ山", "?\x1B$B;3\x1B(B"},
        {"\\ISO 2022 IR 87\\ISO 2022 IR 159", "山ü", "\x1B$B;3\x1B$(D+d\x1B(B"},
        {"\\ISO 2022 IR 87\\ISO 2022 IR 159", "A=山=ü", "A=\x1B$B;3\x1B(B=\x1B$(D+d\x1B(B"},
        {"\\ISO 2022 IR 159", "山ü", "?\x1B$(D+d\x1B(B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(U(c.text), Latin(c.characterSet)).toHex(' '), QByteArray(c.bytes).toHex(' '))
            << c.characterSet << " " << c.text;
}

TEST(CharacterSet, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(Encode(U("Müller 山"), Latin("ISO_IR 100")), QByteArray("M\xFCller ?"));
    EXPECT_EQ(Encode(U("Müller=山"), Latin("ISO_IR 100")), QByteArray("M\xFCller=?"));
    EXPECT_EQ(Encode(U("€ Ā"), QString()), QByteArray("\x80 ?"));
}

TEST(CharacterSetProbe, DecodesAndEncodesFromTheCommandLine)
{
    QByteArray out;
    ASSERT_EQ(testsupport::RunProbe({"charset", "DECODE", "\\ISO 2022 IR 149",
                                     "486f6e673d1b242943c8ab"}, &out), 0);
    EXPECT_EQ(out, U("Hong=홍\n").toUtf8());
    ASSERT_EQ(testsupport::RunProbe({"charset", "ENCODE", "ISO 2022 IR 6\\ISO 2022 IR 87", U("山=山")},
                                    &out), 0);
    EXPECT_EQ(out, QByteArray("3f3d1b24423b331b2842\n"));  // the first group under ISO 2022 IR 6
    QByteArray err;
    EXPECT_EQ(testsupport::RunProbe({"charset", "DECODE", "ISO_IR 100", "4g"}, &out, &err), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_NE(testsupport::RunProbe({"charset", "SHOW", "ISO_IR 100", "41"}, &out), 0);
}

TEST(CharacterSet, HostileBytesDecodeWithoutHarm)
{
    // Bytes biased towards what steers the converters: escapes and their intermediates, '=',
    // '^', EUC single shifts, lead bytes and truncated units.
    const char pieces[] = {'\x1B', '$', '(', ')', 'B', 'D', 'I', 'J', '@', 'C', '=', '^', '\\',
                           '\x8E', '\x8F', '\x81', '\xA1', '\xC8', '\xE3', '\xF0', '\xFF', '!', '~'};
    const char* const characterSets[] = {
        "", "ISO_IR 100", "\\ISO 2022 IR 87", "ISO 2022 IR 13\\ISO 2022 IR 87", "\\ISO 2022 IR 149",
        "ISO_IR 192", "GB18030", "ISO_IR 166", "\\ISO 2022 IR 87\\ISO 2022 IR 159"};
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int length = int(next() % 24);
        for (int i = 0; i < length; ++i) {
            const uint32_t pick = next();
            bytes += (pick & 1) ? pieces[(pick >> 1) % sizeof pieces] : char(1 + (pick >> 1) % 255);
        }
        for (const char* characterSet : characterSets) {
            // Under the sanitizers any read past a unit or a buffer shows here.
            const QString text = Decode(bytes, Latin(characterSet));
            char* encoded = EncodeCharacterSetText(text, Latin(characterSet));
            ASSERT_NE(encoded, nullptr);
            std::free(encoded);
        }
    }
}
