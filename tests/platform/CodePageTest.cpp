#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <thread>
#include <vector>

using platform::CodePageToUnicode;
using platform::UnicodeToCodePage;

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The C library's own conversion, as an oracle where it and Windows agree.
QByteArray IconvOracle(const char* to, const char* from, const QByteArray& input, bool* ok)
{
    iconv_t handle = iconv_open(to, from);
    *ok = handle != reinterpret_cast<iconv_t>(-1);
    if (!*ok)
        return {};
    QByteArray output(input.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    *ok = iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)
        && iconv(handle, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(handle);
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

} // namespace

TEST(CodePage, AnsiCodePageIsWindows1252WithAllBytesMapped)
{
    // The five bytes Windows-1252 leaves undefined read as the C1 controls of the same value.
    for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(CodePageToUnicode(0, QByteArray(1, char(byte))), QString(QChar(byte))) << byte;
    EXPECT_EQ(CodePageToUnicode(0, "\x80\x8A\x9F\xA0\xFF"), U("€Š\u0178\u00A0ÿ"));

    // Every other byte as the C library's table has it.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            continue;
        const QByteArray one(1, char(byte));
        bool ok = false;
        const QByteArray utf8 = IconvOracle("UTF-8", "WINDOWS-1252", one, &ok);
        ASSERT_TRUE(ok) << byte;
        EXPECT_EQ(CodePageToUnicode(0, one), QString::fromUtf8(utf8)) << byte;
    }

    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    const QString text = CodePageToUnicode(0, all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(UnicodeToCodePage(0, text), all);
    EXPECT_EQ(CodePageToUnicode(1252, all), text);
}

// Bytes of a code page and the text (UTF-8) they stand for.
struct CodePageCase {
    int codePage;
    const char* bytes;
    const char* text;
};

class CodePageRoundTrip : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageRoundTrip, DecodesAndEncodesBack)
{
    const CodePageCase& sample = GetParam();
    ASSERT_TRUE(platform::IsSupportedCodePage(sample.codePage));
    EXPECT_EQ(CodePageToUnicode(sample.codePage, sample.bytes), U(sample.text));
    EXPECT_EQ(UnicodeToCodePage(sample.codePage, U(sample.text)), QByteArray(sample.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CodePageRoundTrip,
    testing::Values(
        CodePageCase{0, "D\x92" "Arcy \x80" "5", "D’Arcy €5"},
        CodePageCase{28591, "J\xE9r\xF4me \x80", "Jérôme \u0080"},
        CodePageCase{28592, "\xA3\xF3" "d\xBC", "Łódź"},
        CodePageCase{28593, "\xA6\xB6", "Ĥĥ"},
        CodePageCase{28594, "\xA9\xB9", "Šš"},
        CodePageCase{28595, "\xBB\xEE\xDA" "ce\xDC\xD1" "yp\xD3", "Люкceмбypг"},
        CodePageCase{28596, "\xE2\xC8\xC7\xE6\xEA", "قباني"},
        CodePageCase{28597, "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2", "Διονυσιος"},
        CodePageCase{28598, "\xF9\xF8\xE5\xEF", "שרון"},
        CodePageCase{28599, "\xDD\xFD\xDE\xFE", "İıŞş"},
        CodePageCase{874, "\xCA\xC1\xAA\xD2\xC2", "สมชาย"},
        // 0x5C stays a backslash: it is the DICOM value delimiter.
        CodePageCase{932, "\x8E\x52\x93\x63\\\xB1", "山田\\ｱ"},
        CodePageCase{949, "\xC8\xAB\xB1\xE6\xB5\xBF\xFB\xF3", "홍길동洪"},
        CodePageCase{51949, "\xC8\xAB\xB1\xE6\xB5\xBF", "홍길동"},
        CodePageCase{54936, "\xCD\xF5\x95\x32\x82\x36\xA2\xE3", "王𠀀€"},
        CodePageCase{65001, "\xE7\x8E\x8B\xF0\xA0\x80\x80", "王𠀀"},
        CodePageCase{50222, "\x1B$B;3ED\x1B(B^\x1B$(Dl?\x1B(B", "山田^鷗"}));

class CodePageBadBytes : public testing::TestWithParam<CodePageCase> {};

// The conversion goes on past a bad unit with U+FFFD, as the Windows conversion does.
TEST_P(CodePageBadBytes, BecomeReplacementCharacters)
{
    EXPECT_EQ(CodePageToUnicode(GetParam().codePage, GetParam().bytes), U(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageBadBytes,
    testing::Values(
        CodePageCase{28593, "a\xA5" "b", "a\uFFFDb"},          // undefined in ISO 8859-3
        CodePageCase{932, "\x82" "A\x82", "\uFFFDA\uFFFD"},   // bad pair, lead byte cut off
        CodePageCase{949, "\x80\xC8\xAB", "\uFFFD홍"},
        CodePageCase{54936, "x\x81\x30\x81", "x\uFFFD"},      // four-byte unit cut off
        // One U+FFFD per ill-formed UTF-8 subpart: a lead byte with the continuations that fit.
        CodePageCase{65001, "a\xFF\xE3\x81" "b", "a\uFFFD\uFFFDb"},
        CodePageCase{65001, "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        CodePageCase{65001, "\xF0\x9F\x98", "\uFFFD"},
        CodePageCase{50222, "\x1B$B;\x1B(Bx", "\uFFFDx"},    // half a kanji
        CodePageCase{50222, "\x1B$B\x30\x21\x29\x21\x30\x21", "亜\uFFFD亜"},  // unassigned cell
        CodePageCase{50222, "a\xE0" "b", "a\uFFFDb"}));

class CodePageUnmappable : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageUnmappable, BecomeQuestionMarks)
{
    EXPECT_EQ(UnicodeToCodePage(GetParam().codePage, U(GetParam().text)), QByteArray(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageUnmappable,
    testing::Values(
        CodePageCase{0, "a??\x80", "a山Ā€"},
        CodePageCase{28591, "\xE9??", "é山€"},
        CodePageCase{28597, "\xE1?", "αé"},
        CodePageCase{932, "\x8E\x52\x83\xB6?", "山Ω가"},
        CodePageCase{949, "\xC8\xAB?", "홍é"},
        // The yen sign would become 0x5C, a value delimiter; Korean has no JIS form.
        CodePageCase{50222, "\x1B$B;3\x1B(B??x", "山¥가x"}));

TEST(CodePage, LoneSurrogatesEncodeAsUnmappable)
{
    const QString text = QString(QChar(0xD800)) + QLatin1Char('a');
    EXPECT_EQ(UnicodeToCodePage(0, text), QByteArray("?a"));
    EXPECT_EQ(UnicodeToCodePage(28591, text), QByteArray("?a"));
    EXPECT_EQ(UnicodeToCodePage(65001, text), QByteArray("\xEF\xBF\xBD" "a"));
}

TEST(CodePage, UnsupportedCodePagesGiveNothing)
{
    for (int codePage : {1, 437, 1251, 28600, 50220, 99999, -1}) {
        EXPECT_FALSE(platform::IsSupportedCodePage(codePage)) << codePage;
        EXPECT_TRUE(CodePageToUnicode(codePage, "abc").isEmpty()) << codePage;
        EXPECT_TRUE(UnicodeToCodePage(codePage, u"abc").isEmpty()) << codePage;
    }
    EXPECT_TRUE(CodePageToUnicode(949, "").isEmpty());
    EXPECT_TRUE(UnicodeToCodePage(50222, u"").isEmpty());
}

TEST(CodePage, Iso2022JpAgreesWithTheCLibraryForJisX0208)
{
    // Ours goes through EUC-JP; for the sets both know, the C library's own ISO-2022-JP
    // converters must give the same.
    const QString text = U("山田^太郎=やまだ^たろう ABC\\ カナ");
    bool ok = false;
    const QByteArray expected = IconvOracle("ISO-2022-JP", "UTF-8", text.toUtf8(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(UnicodeToCodePage(50222, text), expected);
    const QByteArray decoded = IconvOracle("UTF-8", "ISO-2022-JP-3", expected, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(CodePageToUnicode(50222, expected), QString::fromUtf8(decoded));
}

TEST(CodePage, Iso2022JpSetsAndDesignations)
{
    struct Case {
        const char* bytes;
        const char* text;
    } const cases[] = {
        {"\x1B$@;3ED\x1B(J^\\", "山田^\\"},               // old JIS X 0208, JIS Roman as ASCII
        {"\x1B&@\x1B$B;3\x1B(B", "山"},                  // 1990 announcer
        {"\x1B(I\x31\x32\x1B(B", "ｱｲ"},                  // katakana designated into G0
        {"\x1B)I\xB1\xB2", "ｱｲ"},                         // katakana in GR (ISO 2022 IR 13)
        {"\xD4\xCF\x1B$B;3\x1B(J", "ﾔﾏ山"},
        {"\x1B$(D\x6C\x3F\x1B$B\x33\x30\x1B(B", "鷗外"},  // JIS X 0212 (ISO 2022 IR 159)
        {"\x1B$A\x1B(Bx", "\x1B$Ax"},                     // unknown escapes stay text
        {"\x1B$B;3 ;3", "山 山"},                          // space inside a double-byte run
        {"\x1B$B;3", "山"},                                // no return to ASCII at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageToUnicode(50222, c.bytes), U(c.text)) << c.bytes;

    // Encoding designates each set where it starts and returns to ASCII at the end.
    EXPECT_EQ(UnicodeToCodePage(50222, U("鷗外a")), QByteArray("\x1B$(D\x6C\x3F\x1B$B\x33\x30\x1B(Ba"));
    EXPECT_EQ(UnicodeToCodePage(50222, U("ｱ山")), QByteArray("\x1B(I\x31\x1B$B;3\x1B(B"));
}

TEST(CodePage, LongTextsConvertWhole)
{
    // Longer than any internal chunk, so the conversion runs over several rounds.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += U(i % 3 == 0 ? "山" : (i % 3 == 1 ? "a" : "鷗"));
    for (int codePage : {65001, 54936, 50222})
        EXPECT_EQ(CodePageToUnicode(codePage, UnicodeToCodePage(codePage, text)), text) << codePage;
}

TEST(CodePage, ConvertsOnManyThreadsAtOnce)
{
    const QString japanese = U("山田^太郎 鷗外 ｱｲ");
    const QString korean = U("홍길동 洪吉洞");
    const QByteArray japaneseBytes = UnicodeToCodePage(50222, japanese);
    const QByteArray koreanBytes = UnicodeToCodePage(949, korean);
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (UnicodeToCodePage(50222, japanese) != japaneseBytes
                    || CodePageToUnicode(50222, japaneseBytes) != japanese
                    || UnicodeToCodePage(949, korean) != koreanBytes
                    || CodePageToUnicode(949, koreanBytes) != korean)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << t;
}
