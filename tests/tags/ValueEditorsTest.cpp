// The value editors as a user drives them: keys typed into the edits, OK, and the bytes stored
// once the result element is built and brought to its stored form.
#include "TagsTestSupport.h"

#include "tags/MCDlgHelp.h"
#include "tags/MCDlgTagBinary.h"
#include "tags/MCDlgTagNumber.h"
#include "tags/MCDlgTagValue.h"
#include "tags/MCValidatingEdits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace testdata;

namespace {

// The byte array gets its length explicitly, so zero bytes inside or at the end of a value count
// in comparisons. A UI value of "1.2.3" with its zero pad compares as six bytes, not five.
QByteArray Stored(const CDicomTag& element)
{
    return QByteArray(reinterpret_cast<const char*>(element.m_Data.m_pValue), int(element.m_Data.GetHeldLength()));
}

// Replaces the edit's text by typing the keys, as a user would after the text was selected.
void TypeInto(QWidget* edit, const QString& keys)
{
    // Both edit classes get their whole text selected by their own selectAll, since they share no
    // base class that has it. The keys then go through the widget's key handling, so its character
    // filter takes part, which a plain setText would bypass.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->selectAll();
    // Delete is sent on its own because empty keys send nothing: TypeInto(edit, QString()) still
    // has to leave the field empty.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, keys);
}

// The bytes the opener stores after OK, or "<refused>" when the editor stayed open.
QByteArray Finish(MCDlgTagEditorBase& editor, const CDicomTag& old, const QString& characterSet = QString())
{
    // The editor must have been through InitDialog. accept() does the checking, and a refusal
    // shows only in result() not being Accepted, so no element is built from refused text.
    editor.accept();
    if (editor.result() != QDialog::Accepted)
        return QByteArray("<refused>");
    // The caller owns the new element. FinishResultElement gets the VR of the old one, and only
    // after both steps does the value have its stored form: "-42\2\3" has 7 characters and ends up
    // as 8 bytes with a trailing space.
    std::unique_ptr<CDicomTag> made = editor.BuildResult(characterSet);
    FinishResultElement(*made, old.GetTagVR());
    return Stored(*made);
}

} // namespace

// Each row opens a fresh editor on the value "X", types the keys, presses OK and compares both the
// bytes and what the user was shown. Rows differ in where the input changes: "018m" is
// upper-cased, the dashes of 2024-01-31 go while dots stay, and derived\primary becomes 15
// upper-case characters plus one space, 16 bytes.
TEST(ValueEditors, KeysTypedBecomeStoredBytes)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    prompter.modal = [](QDialog&) { return IDOK; }; // the help closes at once
    const struct {
        uint16_t group, element;
        const char* vr;
        ValueEditor editor;
        const char* keys;
        QByteArray stored;
        const char* message; // the refusal shown, or the help opened ("help")
    } cases[] = {
        {0x0010, 0x1010, "AS", ValueEditor::AS, "018m", "018M", ""},
        {0x0010, 0x1010, "AS", ValueEditor::AS, "18M", "<refused>", "The length must be 4 bytes\n(You can use '0' in the start of the age)    "},
        {0x0010, 0x1010, "AS", ValueEditor::AS, "", "", ""},
        {0x0008, 0x0020, "DA", ValueEditor::DA, "2024.01.31", "2024.01.31", ""},
        {0x0008, 0x0020, "DA", ValueEditor::DA, "2024-01-31", "20240131", ""},
        {0x0008, 0x0020, "DA", ValueEditor::DA, "2024013", "<refused>", "help"},
        {0x0008, 0x0054, "AE", ValueEditor::AE, "                ", "<refused>",
         "The value made of spaces, meaning\n \"no application name specified\",\n shall not be used."},
        {0x0008, 0x0054, "AE", ValueEditor::AE, " STORESCP ", "STORESCP", ""},
        {0x0008, 0x0008, "CS", ValueEditor::CS, "derived\\primary", "DERIVED\\PRIMARY ", ""},
        {0x0008, 0x0018, "UI", ValueEditor::UI, "1.2.3x", QByteArray("1.2.3\0", 6), ""},
        {0x0008, 0x0080, "LO", ValueEditor::LO, "A\\B", "AB", ""},
        {0x0018, 0x0050, "DS", ValueEditor::DS, "1.5\\2.5", "1.5\\2.5 ", ""},
        {0x0008, 0x0030, "TM", ValueEditor::TM, "12:30:00.5", "12:30:00.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vr) + " '" + c.keys + "'");
        // One prompter serves all rows, so its records are emptied first; otherwise a refusal from
        // an earlier row would show up in the exact list comparisons below.
        prompter.messages.clear();
        prompter.opened.clear();
        std::unique_ptr<CDicomTag> old(Text(c.group, c.element, c.vr, "X"));
        MCDlgTagText editor(c.editor, old.get(), QString());
        ASSERT_TRUE(editor.InitDialog());
        // Text put in by the program is shown as it is, even where the VR would not allow it: "X"
        // is no date, yet the DA editor shows it.
        EXPECT_EQ(editor.EditText(), QStringLiteral("X"));
        TypeInto(editor.ValueEdit(), QString::fromLatin1(c.keys));
        EXPECT_EQ(Finish(editor, *old), c.stored);
        const QString message = QString::fromLatin1(c.message);
        // "help" stands for the opened page and is compared with the list of opened dialogs. An
        // empty message is the strictest case: neither a prompt nor a dialog may have appeared.
        if (message == QLatin1String("help"))
            EXPECT_EQ(prompter.opened, QStringList{QStringLiteral("dlg34418")});
        else if (!message.isEmpty())
            EXPECT_EQ(prompter.messages, QStringList{message});
        else
            EXPECT_TRUE(prompter.messages.isEmpty() && prompter.opened.isEmpty());
    }
}

// The limit of 64 characters is enforced at OK, not when the value is loaded. Elements that the
// editor cannot take, such as one of another VR or a null pointer, are turned down before any
// dialog runs.
TEST(ValueEditors, LengthLimitAndWrongElements)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    std::unique_ptr<CDicomTag> cs(Text(0x0008, 0x0008, "CS", QByteArray(100, 'A').constData()));
    MCDlgTagText editor(ValueEditor::CS, cs.get(), QString());
    ASSERT_TRUE(editor.InitDialog());
    EXPECT_EQ(editor.EditText().size(), 100); // put in by the program: shown whole
    editor.accept();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter no more than 64 characters.")});
    EXPECT_NE(editor.result(), QDialog::Accepted);

    std::unique_ptr<CDicomTag> pn(Text(0x0010, 0x0010, "PN", "A^B"));
    MCDlgTagText wrong(ValueEditor::CS, pn.get(), QString());
    EXPECT_FALSE(wrong.InitDialog());
    // exec() has to return -1 by itself here, a result distinct from Rejected (0) and Accepted
    // (1); a dialog that really opened would keep the test waiting for input.
    EXPECT_EQ(wrong.exec(), -1);
    MCDlgTagText none(ValueEditor::LO, nullptr, QString());
    EXPECT_EQ(none.exec(), -1);
}

// The component editor splits a name at the carets and joins it again without trailing empty
// components, while the single-line editor stores the carets as they were typed.
TEST(ValueEditors, PersonNameComponentsAndCharacterSet)
{
    std::unique_ptr<CDicomTag> pn(Text(0x0010, 0x0010, "PN", "Adams^John Robert Quincy^^Rev.^B.A. M.Div."));
    MCDlgTagPN editor(pn.get(), QStringLiteral("ISO_IR 100"));
    ASSERT_TRUE(editor.InitDialog());
    const QStringList shown = {editor.ComponentEdit(0)->text(), editor.ComponentEdit(1)->text(), editor.ComponentEdit(2)->text(),
                               editor.ComponentEdit(3)->text(), editor.ComponentEdit(4)->text()};
    EXPECT_EQ(shown, (QStringList{"Adams", "John Robert Quincy", "", "Rev.", "B.A. M.Div."}));
    editor.ComponentEdit(0)->setText(QString::fromUtf16(u"M\u00FCller"));
    // With the last three components emptied, the joined name is 6 + 1 + 18 = 25 characters.
    // ISO_IR 100 needs one byte for the u with diaeresis, so one pad space gives the expected 26
    // bytes.
    for (int i = 2; i < 5; ++i)
        TypeInto(editor.ComponentEdit(i), QString());
    EXPECT_EQ(Finish(editor, *pn, QStringLiteral("ISO_IR 100")), QByteArray("M\xFCller^John Robert Quincy "));

    // Here the three trailing carets survive: "Doe^John^^^" has 11 characters and is padded to 12.
    std::unique_ptr<CDicomTag> groups(Text(0x0010, 0x0010, "PN", "Doe^John^^^"));
    MCDlgTagText small(ValueEditor::PNSmall, groups.get(), QString());
    ASSERT_TRUE(small.InitDialog());
    EXPECT_EQ(small.ValueEdit()->objectName(), QStringLiteral("id32709"));
    EXPECT_EQ(Finish(small, *groups), QByteArray("Doe^John^^^ "));
}

TEST(ValueEditors, AttributeTagAndIntegerString)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    // The four bytes are two little-endian 16-bit numbers, group 0x0010 and element 0x0020, shown
    // in hexadecimal without leading zeros.
    std::unique_ptr<CDicomTag> at(Element(0x0020, 0x5000, "AT", QByteArray("\x10\x00\x20\x00", 4)));
    MCDlgTagAT editor(at.get());
    ASSERT_TRUE(editor.InitDialog());
    EXPECT_EQ(editor.GroupEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(editor.ElementEdit()->text(), QStringLiteral("20"));
    TypeInto(editor.GroupEdit(), QStringLiteral("0028"));
    TypeInto(editor.ElementEdit(), QString());
    editor.accept();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Please complete the Element value or press Cancel    ")});
    // The edit drops the x, so "1x0" leaves "10", read as hexadecimal 0x0010 and stored as the
    // bytes 10 00 after the group's 28 00.
    TypeInto(editor.ElementEdit(), QStringLiteral("1x0"));
    EXPECT_EQ(Finish(editor, *at), QByteArray("\x28\x00\x10\x00", 4));

    // Empty fields on an element without value: OK changes nothing.
    std::unique_ptr<CDicomTag> empty(Element(0x0020, 0x5000, "AT", QByteArray()));
    // Unlike the half-filled pair above, two empty fields are no error; OK closes the dialog as
    // Rejected, which tells the opener that there is nothing to store.
    MCDlgTagAT blank(empty.get());
    ASSERT_TRUE(blank.InitDialog());
    blank.accept();
    EXPECT_EQ(blank.result(), QDialog::Rejected);

    // The integer editor shows the first of several values only. On OK the new number replaces
    // that one and the others are kept, so "1\2\3 " becomes "-42\2\3 ".
    std::unique_ptr<CDicomTag> is(Text(0x0018, 0x1310, "IS", "1\\2\\3 "));
    MCDlgTagIS integer(is.get());
    ASSERT_TRUE(integer.InitDialog());
    EXPECT_EQ(integer.ValueEdit()->text(), QStringLiteral("1"));
    prompter.messages.clear();
    TypeInto(integer.ValueEdit(), QStringLiteral("a"));
    integer.accept();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter an integer.")});
    TypeInto(integer.ValueEdit(), QStringLiteral("-42"));
    EXPECT_EQ(Finish(integer, *is), QByteArray("-42\\2\\3 "));
}

TEST(ValueEditors, BinaryEditorsRangePromptsAndFloatsKeepTheirPrecision)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    // 40000 lies above 32767, so it shows that the two bytes are read as unsigned; a signed
    // reading would give -25536.
    std::unique_ptr<CDicomTag> us(Element(0x0028, 0x0010, "US", Numbers<uint16_t>({40000})));
    MCDlgTagBinary editor(QStringLiteral("US"), us.get());
    ASSERT_TRUE(editor.InitDialog());
    EXPECT_EQ(editor.ValueEdit()->text(), QStringLiteral("40000"));
    for (const char* refused : {"65536", "-1"}) {
        prompter.messages.clear();
        TypeInto(editor.ValueEdit(), QString::fromLatin1(refused));
        editor.accept();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter an integer between 0 and 65535.")}) << refused;
        // A refused number stays in the edit and is selected, so that the next keys replace it.
        EXPECT_EQ(editor.ValueEdit()->selectedText(), QString::fromLatin1(refused));
    }

    // The number list: 1e-7 survives OK untouched, an edited row takes the editor's value.
    std::unique_ptr<CDicomTag> fl(Element(0x0018, 0x9000, "FL", Numbers<float>({1e-7f, 1.5f})));
    // Rows show six decimals, in which 1e-7 would read 0.000000. The untouched row must therefore
    // be written back from its number, not from the text shown.
    MCDlgTagNumber list(fl.get());
    ASSERT_TRUE(list.InitDialog());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Floating Point Single"));
    EXPECT_EQ(list.ValueList()->item(1)->text(), QStringLiteral("1.500000"));
    // This stands in for the modal loop: it receives the single-value editor that the list opens,
    // fills it in and returns the button code. The reference cast throws if a dialog of another
    // class arrives.
    prompter.modal = [](QDialog& dialog) {
        auto& single = dynamic_cast<MCDlgTagBinary&>(dialog);
        EXPECT_TRUE(single.InitDialog());
        // The single-value editor starts from the short form 1.5, not from the row's 1.500000.
        EXPECT_EQ(single.ValueEdit()->text(), QStringLiteral("1.5"));
        TypeInto(single.ValueEdit(), QStringLiteral("1e3"));
        single.accept();
        return single.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    list.ValueList()->setCurrentRow(1);
    list.OnBnClickedEditValue();
    EXPECT_EQ(list.ValueList()->item(1)->text(), QStringLiteral("1000.000000"));
    list.accept();
    // The result is collected in m_pWorkTag, a separate element, so dropping the list dialog would
    // leave the caller's element as it was.
    EXPECT_EQ(Stored(*list.m_pWorkTag), Numbers<float>({1e-7f, 1000.0f}));
    EXPECT_EQ(Stored(*fl), Numbers<float>({1e-7f, 1.5f})); // the element given is untouched

    // Every row deleted: an empty value.
    MCDlgTagNumber emptied(fl.get());
    ASSERT_TRUE(emptied.InitDialog());
    while (emptied.ValueList()->count() > 0) {
        // Deleting works on the current row, so a row is selected before each deletion; the loop
        // ends only because each pass takes one row away.
        emptied.ValueList()->setCurrentRow(0);
        emptied.OnBnClickedDeleteValue();
    }
    emptied.accept();
    EXPECT_EQ(emptied.m_pWorkTag->GetLength(), 0u);
}

// Follows one list through its changes: moving row 2 of 1, 2, 3, 4, 5 to the top gives 3, 1, 2, 4,
// 5, a further move up changes nothing, and the inserted value lands at the end although row 0 is
// selected.
TEST(ValueEditors, NumberListMovesAndInsertAppends)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    std::unique_ptr<CDicomTag> ss(Element(0x0028, 0x0106, "SS", Numbers<int16_t>({1, 2, 3, 4, 5})));
    MCDlgTagNumber list(ss.get());
    ASSERT_TRUE(list.InitDialog());
    EXPECT_FALSE(list.EditButton()->isEnabled());
    list.ValueList()->setCurrentRow(2);
    EXPECT_TRUE(list.EditButton()->isEnabled());
    list.Move(MCDlgTagNumber::kMoveFirst);
    list.Move(MCDlgTagNumber::kMoveUp); // already first
    EXPECT_EQ(list.ValueList()->currentRow(), 0);
    prompter.modal = [](QDialog& dialog) {
        auto& single = dynamic_cast<MCDlgTagBinary&>(dialog);
        EXPECT_TRUE(single.InitDialog());
        EXPECT_EQ(single.ValueEdit()->text(), QStringLiteral("0"));
        // The signed editor takes 40000 too, and in 16 bits it is kept as 40000 - 65536 = -25536,
        // the last number expected below.
        TypeInto(single.ValueEdit(), QStringLiteral("40000"));
        single.accept();
        return IDOK;
    };
    list.OnBnClickedInsertValue(); // after the last row, not after the selected one
    list.accept();
    EXPECT_EQ(Stored(*list.m_pWorkTag), Numbers<int16_t>({3, 1, 2, 4, 5, -25536}));
}

TEST(ValueEditors, HelpShowsTheVRText)
{
    MCDlgHelp help;
    // The text is set before InitDialog, which puts it into the edit. The edit gives back each CR
    // LF pair as a single line feed.
    help.m_strText = QStringLiteral("AT Attribute Tag\r\n\r\nx\r\n");
    ASSERT_TRUE(help.InitDialog());
    EXPECT_EQ(help.TextEdit()->toPlainText(), QStringLiteral("AT Attribute Tag\n\nx\n"));
    EXPECT_TRUE(help.TextEdit()->isReadOnly());
}

// The tag edit filters while keys arrive: digits turn upper-case but the x of the prefix does not,
// a fifth digit is dropped, and a closing h counts only after four digits, so 7fe0h stays whole
// while 7feh loses its h.
TEST(ValidatingEdits, TagEditTypingTable)
{
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"0x7fe0", "0x7FE0"}, {"0x7fe01", "0x7FE0"}, {"7fe0h", "7FE0H"}, {"7feh", "7FE"}, {"7x", "7"}, {"g1", "1"},
    };
    for (const auto& c : cases) {
        MCEditTag edit;
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.keys;
    }
    MCEditHex hex;
    QTest::keyClicks(&hex, QStringLiteral("fe"));
    hex.selectAll();
    // The refused key still replaces the selection, here with nothing. GetHexValue answers -1 for
    // the empty field, which no hexadecimal entry can yield.
    QTest::keyClicks(&hex, QStringLiteral("x")); // refused, but the selection goes
    EXPECT_EQ(hex.text(), QString());
    EXPECT_EQ(hex.GetHexValue(), -1);

    // The long-string edit keeps the edit's shortcuts; the other filters drop them.
    MCEditFiltered longString(CharFilter::LOString);
    QTest::keyClicks(&longString, QStringLiteral("a\\b"));
    EXPECT_EQ(longString.text(), QStringLiteral("ab"));
    QTest::keyClick(&longString, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(longString.selectedText(), QStringLiteral("ab"));
    MCEditFiltered date(CharFilter::Date);
    QTest::keyClicks(&date, QStringLiteral("2024"));
    QTest::keyClick(&date, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(date.selectedText(), QString());
    EXPECT_EQ(date.text(), QStringLiteral("2024"));

    QWidget parent;
    parent.setFocusPolicy(Qt::StrongFocus);
    auto* value = new MCEditValue(&parent);
    parent.show();
    // setFocus takes effect only in an active window, so the parent is shown and activated first.
    // The parent owns the edit.
    QApplication::setActiveWindow(&parent);
    value->setFocus();
    ASSERT_TRUE(value->hasFocus());
    int commits = 0;
    // Only the commit command adds to the count; other command ids add 0.
    QObject::connect(value, &MCEditValue::Command, [&commits](int id) { commits += id == MCEditValue::kCommitCommand; });
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
}
