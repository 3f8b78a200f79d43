/*
 * Checks the rules behind the value editors without opening a dialog: which characters may be
 * typed, which editor an element gets, when a text is accepted and which bytes end up stored. Text
 * follows the path of a user's input: keys pass a filter, the text passes a check, and a new
 * element is made from the old one and finished into its stored form. Number lists go another way,
 * loading an element's bytes into rows and storing them back into it. The last tests pin the help
 * texts shown for a VR.
 */
#include "DataSetBuilder.h"

#include "dicom/ValueEditorRules.h"
#include "dicom/VRHelpText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace testdata;

namespace {

// What an edit with the filter holds after the keys are typed into it.
QString Typed(CharFilter filter, const QString& keys)
{
    // Mapping comes first, so the filter judges the character that would be shown: m becomes M
    // before the Age filter sees it. A refused key is dropped and typing goes on with the next
    // one.
    QString text;
    for (QChar key : keys) {
        const QChar c = MapTypedChar(filter, key);
        if (AcceptsTypedChar(filter, c))
            text += c;
    }
    return text;
}

// Unlike in Typed, the test gets the text so far, because the place of a character decides: an x
// fits after a leading 0, an H after four digits.
QString TypedTagNumber(const QString& keys)
{
    QString text;
    for (QChar key : keys) {
        const QChar c = MapTagNumberChar(key);
        if (AcceptsTagNumberChar(text, c))
            text += c;
    }
    return text;
}

// Copies by the held length instead of stopping at a zero byte, so binary numbers and the zero
// that pads a UI are compared too.
QByteArray Stored(const CDicomTag& element)
{
    return QByteArray(reinterpret_cast<const char*>(element.m_Data.m_pValue), int(element.m_Data.GetHeldLength()));
}

} // namespace

TEST(TagEditRules, TagNumberTextsParse)
{
    // Four hex digits are needed, plain, after 0x or before H; the other forms here give -1. The
    // text 0x10 has four characters, but its x is no digit. An int result keeps -1 apart from
    // FFFF, which comes back as 65535.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"0010", 16}, {"0x0010", 16}, {"0010H", 16}, {"0x10", -1}, {"", -1}, {"7FE0", 0x7FE0},
        {"0x7FE0", 0x7FE0}, {"7FE0H", 0x7FE0}, {"zz", -1}, {"1x2345", -1}, {"FFFF", 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTagNumberText(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(TagEditRules, TagNumberTypingKeepsFourDigitsPlainPrefixedOrSuffixed)
{
    // Typing lets unfinished numbers stand: 0X10 shows 0x10, which ParseTagNumberText turns down.
    // In 0x7fe01 the prefix is followed by the four digits 7FE0, and the last 1 is dropped. In
    // 7feh the h comes after three digits and is refused, and in 7fe0h1 nothing more fits after
    // the H.
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"0x7fe0", "0x7FE0"}, {"0x7fe01", "0x7FE0"}, {"7fe0h", "7FE0H"}, {"7feh", "7FE"}, {"7x", "7"},
        {"7fe0h1", "7FE0H"}, {"12345", "1234"}, {"0X10", "0x10"}, {"g-1", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedTagNumber(QString::fromLatin1(c.keys)), QString::fromLatin1(c.shown)) << c.keys;
}

TEST(TagEditRules, CharacterFiltersLetThroughTheirCharacters)
{
    // Filters judge single characters, not the form of the text, so Integer keeps the minus inside
    // +12-3. The backslash separates values: code and decimal strings keep it, while LOString
    // drops it.
    const struct {
        CharFilter filter;
        const char* keys;
        const char* shown;
    } cases[] = {
        {CharFilter::Age, "018m", "018M"},
        {CharFilter::Age, " .X1", "1"},
        {CharFilter::CodeString, "orig primary\\#", "ORIG PRIMARY\\"},
        {CharFilter::Date, "2024.01.31-", "2024.01.31"},
        {CharFilter::DateTime, "20240131120000.5+0100x", "20240131120000.5+0100"},
        {CharFilter::DecimalString, "-1.5e-3\\2, ", "-1.5e-3\\2"},
        {CharFilter::Hex, "fex", "FE"},
        {CharFilter::Integer, "+12a-3", "+12-3"},
        {CharFilter::LOString, "a\\b\x01", "ab\x01"},
        {CharFilter::Time, "12:30:00.5a", "12:30:00.5"},
        {CharFilter::UI, "1.2.840.10008a", "1.2.840.10008"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed(c.filter, QString::fromLatin1(c.keys)), QString::fromLatin1(c.shown)) << c.keys;
    // Character 8 is Backspace, which reaches the filter like a typed character and has to pass.
    EXPECT_TRUE(AcceptsTypedChar(CharFilter::Age, QChar(8)));
    EXPECT_FALSE(AcceptsTypedChar(CharFilter::Date, QChar(1))); // Ctrl+A arrives as a control character
    // ParseHexValue needs no fixed number of digits, unlike the tag number parser, and gives -1
    // for an empty text or one that is not hexadecimal.
    EXPECT_EQ(ParseHexValue(QStringLiteral("0028")), 0x28);
    EXPECT_EQ(ParseHexValue(QString()), -1);
    EXPECT_EQ(ParseHexValue(QStringLiteral("x1")), -1);
}

TEST(ValueEditorRules, EditorsByVR)
{
    // The test owns these elements itself, as no data set takes them over.
    std::unique_ptr<CDicomTag> pnPlain(Text(0x0010, 0x0010, "PN", "Doe^John"));
    std::unique_ptr<CDicomTag> pnGroups(Text(0x0010, 0x0010, "PN", "Yamada^Taro=\x1B$B;3ED\x1B(B"));
    std::unique_ptr<CDicomTag> pnEmpty(Element(0x0010, 0x0010, "PN", QByteArray()));
    std::unique_ptr<CDicomTag> noVR(Text(0x0009, 0x1001, "", "ab"));
    std::unique_ptr<CDicomTag> us(Element(0x0028, 0x0010, "US", Numbers<uint16_t>({1})));
    std::unique_ptr<CDicomTag> is(Text(0x0020, 0x0013, "IS", "1"));
    std::unique_ptr<CDicomTag> sq(Sequence(0x0008, 0x1140, {}));
    std::unique_ptr<CDicomTag> ox(Text(0x0009, 0x1002, "XX", "ab"));
    // The PN editor needs a filled, plain name and the header dialog as caller. The sequence
    // dialog, a name with a second group after the equals sign and an empty name lead to PNSmall.
    EXPECT_EQ(ChooseValueEditor(*pnPlain, true, EditorCaller::HeaderDialog), ValueEditor::PN);
    EXPECT_EQ(ChooseValueEditor(*pnPlain, true, EditorCaller::SequenceDialog), ValueEditor::PNSmall);
    EXPECT_EQ(ChooseValueEditor(*pnGroups, true, EditorCaller::HeaderDialog), ValueEditor::PNSmall);
    EXPECT_EQ(ChooseValueEditor(*pnEmpty, true, EditorCaller::HeaderDialog), ValueEditor::PNSmall);
    // An element with no VR is edited as bytes, whereas the unknown VR XX further down gets no
    // editor.
    EXPECT_EQ(ChooseValueEditor(*noVR, true, EditorCaller::HeaderDialog), ValueEditor::Bytes);
    EXPECT_EQ(ChooseValueEditor(*us, true, EditorCaller::HeaderDialog), ValueEditor::Numbers);
    EXPECT_EQ(ChooseValueEditor(*is, true, EditorCaller::HeaderDialog), ValueEditor::IS);
    EXPECT_EQ(ChooseValueEditor(*sq, true, EditorCaller::HeaderDialog), ValueEditor::Sequence);
    EXPECT_EQ(ChooseValueEditor(*ox, true, EditorCaller::HeaderDialog), ValueEditor::None);
    // Together with the false flag below, the undefined length leads to the sequence editor
    // although the VR still says IS.
    is->m_Data.m_nLongLength = kUndefinedLength;
    EXPECT_EQ(ChooseValueEditor(*is, false, EditorCaller::HeaderDialog), ValueEditor::Sequence);
}

// (VR, keys typed into the editor, the check on OK, the bytes stored once the result element
// is built and brought to its stored form).
TEST(ValueEditorRules, TypedValuesBecomeStoredBytes)
{
    // Stored text has an even length. STORESCP1 gets a space to make 10 bytes, and 1.2.3 gets a
    // zero byte to make 6, because UI is padded with zero. The spaces around STORESCP go, and its
    // 8 bytes need no padding. Cases that are not accepted leave stored empty, since no element is
    // made for them.
    const struct {
        const char* vr;
        uint16_t group;
        uint16_t element;
        ValueEditor editor;
        const char* keys;
        ValueCheck check;
        QByteArray stored;
    } cases[] = {
        {"AS", 0x0010, 0x1010, ValueEditor::AS, "018m", ValueCheck::Accept, "018M"},
        {"AS", 0x0010, 0x1010, ValueEditor::AS, "18M", ValueCheck::Refuse, {}},
        {"AS", 0x0010, 0x1010, ValueEditor::AS, "01XM", ValueCheck::Refuse, {}}, // X cannot be typed: "01M" is 3 long
        {"AS", 0x0010, 0x1010, ValueEditor::AS, "", ValueCheck::Accept, ""},
        {"DA", 0x0008, 0x0020, ValueEditor::DA, "20240131", ValueCheck::Accept, "20240131"},
        {"DA", 0x0008, 0x0020, ValueEditor::DA, "2024.01.31", ValueCheck::Accept, "2024.01.31"},
        {"DA", 0x0008, 0x0020, ValueEditor::DA, "2024-01-31", ValueCheck::Accept, "20240131"}, // hyphens cannot be typed
        {"DA", 0x0008, 0x0020, ValueEditor::DA, "2024013", ValueCheck::ShowHelp, {}},
        {"DA", 0x0008, 0x0020, ValueEditor::DA, "202.401.31", ValueCheck::ShowHelp, {}},
        {"AE", 0x0008, 0x0054, ValueEditor::AE, "                ", ValueCheck::Refuse, {}},
        {"AE", 0x0008, 0x0054, ValueEditor::AE, " STORESCP ", ValueCheck::Accept, "STORESCP"},
        {"AE", 0x0008, 0x0054, ValueEditor::AE, "STORESCP1", ValueCheck::Accept, "STORESCP1 "},
        {"CS", 0x0008, 0x0008, ValueEditor::CS, "orig", ValueCheck::Accept, "ORIG"},
        {"UI", 0x0008, 0x0016, ValueEditor::UI, "1.2.3", ValueCheck::Accept, QByteArray("1.2.3\0", 6)},
        {"DS", 0x0028, 0x0030, ValueEditor::DS, "1.5\\2.5", ValueCheck::Accept, "1.5\\2.5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vr) + " " + c.keys);
        // The filter comes from the traits of the editor, so a case that names the wrong editor
        // types through the wrong filter.
        const ValueEditorTraits* traits = FindValueEditorTraits(c.editor);
        ASSERT_NE(traits, nullptr);
        const QString text = Typed(traits->filter, QString::fromLatin1(c.keys));
        ValueCheckResult result;
        // AS, DA and AE have a check to run. The others keep the default result, which has to mean
        // Accept for the CS, UI and DS cases to hold. The date 202.401.31 is as long as
        // 2024.01.31, but its points are misplaced, so the help is shown.
        if (c.editor == ValueEditor::AS)
            result = CheckAgeString(text);
        else if (c.editor == ValueEditor::DA)
            result = CheckDate(text);
        else if (c.editor == ValueEditor::AE)
            result = CheckApplicationEntity(text);
        EXPECT_EQ(result.check, c.check);
        if (c.check != ValueCheck::Accept)
            continue;
        // The new element is made from this one, and the text OLD must not show up in the result,
        // not even when the typed text is empty.
        std::unique_ptr<CDicomTag> old(Text(c.group, c.element, c.vr, "OLD"));
        std::unique_ptr<CDicomTag> made = MakeTextElement(*old, text, QString());
        FinishResultElement(*made, QString::fromLatin1(c.vr));
        EXPECT_EQ(Stored(*made), c.stored);
    }
    // The message is compared whole, with its line break and the spaces at its end.
    EXPECT_EQ(CheckAgeString(QStringLiteral("18M")).message,
              QStringLiteral("The length must be 4 bytes\n(You can use '0' in the start of the age)    "));
    // Called without the filter, so the X reaches the check. A wrong length is refused, while four
    // characters of the wrong form bring up the help.
    EXPECT_EQ(CheckAgeString(QStringLiteral("01XM")).check, ValueCheck::ShowHelp);
}

TEST(ValueEditorRules, PersonNamesSplitAndJoin)
{
    // A name splits at ^ into five parts, and an empty part keeps its place, as the third one does
    // here.
    const NameComponents adams = SplitPersonName(QStringLiteral("Adams^John Robert Quincy^^Rev.^B.A. M.Div."));
    EXPECT_EQ(adams, (NameComponents{"Adams", "John Robert Quincy", "", "Rev.", "B.A. M.Div."}));
    EXPECT_EQ(JoinPersonName(adams), QStringLiteral("Adams^John Robert Quincy^^Rev.^B.A. M.Div."));
    // Joining drops empty parts at the end. Those before a filled part have to stay, or the John
    // of the ^John case below would move into the first part.
    EXPECT_EQ(JoinPersonName(SplitPersonName(QStringLiteral("Doe^John^^^"))), QStringLiteral("Doe^John"));
    EXPECT_EQ(JoinPersonName(NameComponents{}), QString());
    EXPECT_EQ(JoinPersonName(NameComponents{"", "John", "", "", ""}), QStringLiteral("^John"));
    // Text after a fifth ^ is discarded instead of being joined to the last part.
    EXPECT_EQ(SplitPersonName(QStringLiteral("a^b^c^d^e^dropped"))[4], QStringLiteral("e"));

    std::unique_ptr<CDicomTag> old(Text(0x0010, 0x0010, "PN", "X"));
    // In ISO_IR 100 the u with umlaut is the single byte FC. The name then has 6 + 1 + 4 = 11
    // bytes, and one space brings it to 12.
    std::unique_ptr<CDicomTag> made = MakeTextElement(*old, JoinPersonName({"M\u00FCller", "Hans", "", "", ""}),
                                                      QStringLiteral("ISO_IR 100"));
    FinishResultElement(*made, QStringLiteral("PN"));
    EXPECT_EQ(Stored(*made), QByteArray("M\xFCller^Hans "));
}

TEST(ValueEditorRules, AttributeTagAndIntegerElements)
{
    std::unique_ptr<CDicomTag> at(Element(0x0020, 0x5000, "AT", QByteArray("\x10\x00\x20\x00", 4)));
    // The casts need valid hexadecimal text, since a -1 from the parser would turn into 0xFFFF.
    std::unique_ptr<CDicomTag> madeAt = MakeAttributeTagElement(*at, uint16_t(ParseHexValue(QStringLiteral("0028"))),
                                                                uint16_t(ParseHexValue(QStringLiteral("10"))));
    FinishResultElement(*madeAt, QStringLiteral("AT"));
    // Group and element are stored as two 16-bit numbers, low byte first: 0028 becomes 28 00 and
    // 0010 becomes 10 00.
    EXPECT_EQ(Stored(*madeAt), QByteArray("\x28\x00\x10\x00", 4));

    // Editing the first of several IS values keeps the others.
    std::unique_ptr<CDicomTag> is(Text(0x0018, 0x1310, "IS", "1\\2\\3 "));
    // The new text 42\2\3 is already 6 bytes long, so the space that padded the old 5-byte text
    // must go instead of staying on the last value.
    std::unique_ptr<CDicomTag> madeIs = MakeIntegerElement(*is, 42);
    FinishResultElement(*madeIs, QStringLiteral("IS"));
    EXPECT_EQ(Stored(*madeIs), QByteArray("42\\2\\3"));
    std::unique_ptr<CDicomTag> single(Text(0x0020, 0x0013, "IS", "7 "));
    std::unique_ptr<CDicomTag> madeSingle = MakeIntegerElement(*single, -5);
    FinishResultElement(*madeSingle, QStringLiteral("IS"));
    EXPECT_EQ(Stored(*madeSingle), QByteArray("-5"));
}

TEST(ValueEditorRules, NumberListsKeepUneditedValuesExactly)
{
    // With six decimals 1e-7 shows as 0.000000, so storing from the row text would turn it into 0.
    // The list has to store the value it loaded unless Set replaced it.
    std::unique_ptr<CDicomTag> fl(Element(0x0018, 0x9000, "FL", Numbers<float>({1e-7f, 1.5f})));
    CNumberValueList list;
    ASSERT_TRUE(list.Load(*fl));
    EXPECT_EQ(list.RowText(0), QStringLiteral("0.000000"));
    EXPECT_EQ(list.RowText(1), QStringLiteral("1.500000"));
    // The list's own type is passed, so the parsed bytes have the width of the rows they go into.
    const ParsedNumber edited = ParseEditedNumber(list.Type(), QStringLiteral("1e3"));
    ASSERT_TRUE(edited.ok);
    list.Set(1, edited.value);
    ASSERT_TRUE(list.StoreInto(*fl));
    EXPECT_EQ(Stored(*fl), Numbers<float>({1e-7f, 1000.0f}));

    // The first value is the next double above 1. Its edit text is plain 1, yet the stored bytes
    // must keep the last bit. The list is used again here, and Load replaces its earlier rows and
    // type.
    std::unique_ptr<CDicomTag> fd(Element(0x0018, 0x9087, "FD", Numbers<double>({1.0000000000000002, 0.1})));
    ASSERT_TRUE(list.Load(*fd));
    ASSERT_TRUE(list.StoreInto(*fd));
    EXPECT_EQ(Stored(*fd), Numbers<double>({1.0000000000000002, 0.1}));
    EXPECT_EQ(FormatEditedNumber(list.Type(), list.Value(1)), QStringLiteral("0.1"));
    EXPECT_EQ(FormatEditedNumber(list.Type(), list.Value(0)), QStringLiteral("1"));

    // 7 bytes of US: 3 rows, stored as 6 bytes; emptied: an empty value.
    std::unique_ptr<CDicomTag> us(Element(0x0028, 0x0010, "US", QByteArray("\xFF\xFF\x01\x00\x02\x00\x09", 7)));
    ASSERT_TRUE(list.Load(*us));
    // The seventh byte is half a value: 7 / 2 gives 3 rows, and storing leaves that byte out.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.RowText(0), QStringLiteral("65535"));
    ASSERT_TRUE(list.StoreInto(*us));
    EXPECT_EQ(Stored(*us), QByteArray("\xFF\xFF\x01\x00\x02\x00", 6));
    // The rows behind a removed one move up, so row 0 is the next to go.
    while (list.Count() > 0)
        list.Remove(0);
    ASSERT_TRUE(list.StoreInto(*us));
    EXPECT_EQ(us->GetLength(), 0u);

    // Moves: the third of five becomes the first.
    std::unique_ptr<CDicomTag> five(Element(0x0028, 0x0010, "SS", Numbers<int16_t>({1, 2, 3, 4, -1})));
    ASSERT_TRUE(list.Load(*five));
    // Row 2 is taken out and put in at row 0. The values 1 and 2 move down by one, and the last
    // two rows stay where they are.
    list.Move(2, 0);
    ASSERT_TRUE(list.StoreInto(*five));
    EXPECT_EQ(Stored(*five), Numbers<int16_t>({3, 1, 2, 4, -1}));
    // The type decides how the bits read: two FF bytes are -1 as SS, but were 65535 as US above.
    EXPECT_EQ(list.RowText(4), QStringLiteral("-1"));

    // More than 65535 bytes go into the 32-bit length field.
    std::vector<uint16_t> many(40000, 7);
    std::unique_ptr<CDicomTag> big(Element(0x0028, 0x1201, "US", QByteArray(reinterpret_cast<const char*>(many.data()), 80000)));
    ASSERT_TRUE(list.Load(*big));
    ASSERT_TRUE(list.StoreInto(*big));
    EXPECT_EQ(big->m_Data.m_nShortLength, 0);
    EXPECT_EQ(big->m_Data.m_nLongLength, 80000u);
}

TEST(ValueEditorRules, SingleNumberEditorsParseAndRefuse)
{
    // Parsing takes the number at the start and ignores what follows, so 12abc gives 12, while a
    // text without a leading number is refused. Range handling differs by VR: SS wraps 40000 to
    // 40000 - 65536 = -25536 and UL wraps -1 to 4294967295, but US refuses 65536 and -1 with a
    // prompt that names its range.
    const struct {
        const char* vr;
        const char* text;
        bool ok;
        const char* prompt;
        QByteArray value; // the first size bytes
    } cases[] = {
        {"SS", "-32768", true, "", Numbers<int16_t>({-32768})},
        {"SS", "40000", true, "", Numbers<int16_t>({-25536})},
        {"SS", "12abc", true, "", Numbers<int16_t>({12})},
        {"SS", "abc", false, "Enter an integer.", {}},
        {"SS", "", false, "Enter an integer.", {}},
        {"US", "40000", true, "", Numbers<uint16_t>({40000})},
        {"US", "65536", false, "Enter an integer between 0 and 65535.", {}},
        {"US", "-1", false, "Enter an integer between 0 and 65535.", {}},
        {"SL", "2147483647", true, "", Numbers<int32_t>({2147483647})},
        {"SL", "-2147483648", true, "", Numbers<int32_t>({-2147483647 - 1})},
        {"UL", "4294967295", true, "", Numbers<uint32_t>({4294967295u})},
        {"UL", "-1", true, "", Numbers<uint32_t>({4294967295u})},
        {"UL", "abc", false, "Enter a positive integer.", {}},
        {"FL", "1e3", true, "", Numbers<float>({1000.0f})},
        {"FL", "x", false, "Enter a number.", {}},
        {"FD", " 0.1xyz", true, "", Numbers<double>({0.1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vr) + " '" + c.text + "'");
        const NumberVR* type = FindNumberVR(QString::fromLatin1(c.vr));
        ASSERT_NE(type, nullptr);
        const ParsedNumber parsed = ParseEditedNumber(*type, QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.ok, c.ok);
        // A successful parse leaves the prompt empty, so this comparison holds for both outcomes.
        EXPECT_EQ(parsed.prompt, QString::fromLatin1(c.prompt));
        // A refused text has no value to compare.
        if (c.ok) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(parsed.value.data()), type->size), c.value);
        }
    }
    // The float nearest to 0.1 would print as 0.10000000149011612 with the digits of a double. The
    // edit text has to stop at the float's own precision.
    EXPECT_EQ(FormatEditedNumber(*FindNumberVR(QStringLiteral("FL")), ParseEditedNumber(*FindNumberVR(QStringLiteral("FL")), QStringLiteral("0.1")).value),
              QStringLiteral("0.1"));
}

TEST(ValueEditorRules, TextNumberRowsSplitAtBackslashes)
{
    // Spaces are cut from the ends of the whole text, not of a row: in the third case the 1 loses
    // its space, but the 2 keeps the one before it. An empty row in the middle stays, the one
    // after a closing backslash is dropped, and an empty text has no rows.
    EXPECT_EQ(TextNumberRows(QStringLiteral("1.0\\2.5\\-3")), (QStringList{"1.0", "2.5", "-3"}));
    EXPECT_EQ(TextNumberRows(QStringLiteral("1\\")), QStringList{"1"});
    EXPECT_EQ(TextNumberRows(QStringLiteral(" 1\\\\ 2 ")), (QStringList{"1", "", " 2"}));
    EXPECT_EQ(TextNumberRows(QString()), QStringList());
}

TEST(VRHelpText, TextsGivenWholeAreExact)
{
    // Whole strings are compared, so a changed space or line end fails too. Lines end in CR LF.
    EXPECT_EQ(VRHelpText(QStringLiteral("AT")),
              QStringLiteral("AT Attribute Tag\r\n\r\nOrdered pair of 16-bit unsigned integers that is the value of a Data Element Tag (Group - Element).\r\n\r\nLength: 4 bytes fixed\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("SS")),
              QStringLiteral("SS Signed Short\r\n\r\nSigned binary integer 16 bits long in 2's complement form.\r\nRepresents an integer, n, in the range:\r\n- 2^15 <= n <= (2^15 - 1).\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("US")),
              QStringLiteral("US Unsigned Short\r\n\r\nUnsigned binary integer 16 bits long.\r\nRepresents an integer, n, in the range:\r\n0 <= n < 2^16.\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("SL")),
              QStringLiteral("SL Signed Long\r\n\r\nSigned binary integer 32 bits long in 2's complement form.\r\nRepresents an integer, n, in the range:\r\n- 2^31 <= n <= (2^31 - 1).\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("UL")),
              QStringLiteral("UL Unsigned Long\r\n\r\nUnsigned binary integer 32 bits long.\r\nRepresents an integer, n, in the range: 0 <= n < 2^32.\r\n"));
    // FL and FD consist of the definition alone, without a line for the name, so they cannot join
    // the layout test below.
    EXPECT_EQ(VRHelpText(QStringLiteral("FL")),
              QStringLiteral("Single precision binary floating point number represented in IEEE 754:1985 32-bit Floating Point Number Format.\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("FD")),
              QStringLiteral("Double precision binary floating point number represented in IEEE 754:1985 64-bit Floating Point Number Format.\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("AE")),
              QStringLiteral("AE Application Entity\r\n\r\nA string of characters with leading and trailing spaces (20H) being non-significant. The value made of 16 spaces, meaning \"no application name specified\", shall not be used.\r\n\r\nDefault Character Repertoire excluding control characters LF, FF, CR and ESC.\r\n\r\nLength: 16 bytes maximum\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("AS")),
              QStringLiteral("AS Age String\r\n\r\nA string of characters with one of the following formats -- nnnD, nnnW, nnnM, nnnY; where nnn shall contain the number of days for D,weeks for W, months for M, or years for Y.Example: \"018M\" would represent an age of 18 months.\r\n\r\n\"0\"-\"9\", \"D\", \"W\", \"M\", \"Y\" of Default Character Repertoire\r\n\r\nLength: 4 bytes fixed\r\n"));
    EXPECT_EQ(VRHelpText(QStringLiteral("CS")),
              QStringLiteral("CS Code String\r\n\r\nA string of characters with leading or trailing spaces (20H) being non-significant.\r\n\r\nUppercase characters, \"0\"-\"9\", the SPACE character, and underscore \"_\", of the Default Character Repertoire\r\n\r\nLength: 16 bytes maximum\r\n"));
}

TEST(VRHelpText, EveryEditedVRHasATextInTheCommonLayout)
{
    // These VRs have texts of four paragraphs. Shorter ones, such as SS with two, are left to the
    // exact comparison above.
    for (const char* vr : {"DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM", "UI", "UT"}) {
        SCOPED_TRACE(vr);
        const QString text = VRHelpText(QString::fromLatin1(vr));
        // A blank line separates paragraphs, so a further one inside a paragraph or at the end of
        // the text would raise the count above 4.
        const QStringList paragraphs = text.split(QStringLiteral("\r\n\r\n"));
        // The assertion has to stop the test here, because paragraphs[3] is read below.
        ASSERT_EQ(paragraphs.size(), 4); // name, definition, repertoire, length
        EXPECT_TRUE(paragraphs[0].startsWith(QString::fromLatin1(vr) + QLatin1Char(' ')));
        EXPECT_TRUE(paragraphs[3].startsWith(QStringLiteral("Length: ")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // Finds a line feed without a carriage return before it. The pattern needs some character
        // in front, but a text that begins with a line feed already fails the check of its name.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    }
    // A tab stands inside this text and must not be turned into a space.
    EXPECT_TRUE(VRHelpText(QStringLiteral("PN")).contains(QStringLiteral("Chief\tExecutive")));
    // A VR without a help text gives an empty string, which a caller has to expect.
    EXPECT_TRUE(VRHelpText(QStringLiteral("OB")).isEmpty());
}
