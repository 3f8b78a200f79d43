// The element bytes editor: the bytes it is given, changed by typing, adding, deleting and
// reloading, read at the caret and written to files exactly.
#include "HexWindowTestSupport.h"
#include "RecordingPrompter.h"

#include "inspect/MCDlgHexEditor.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDropFilesCombo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <vector>

namespace {

// Copies m_nSize bytes out of the dialog's buffer, so a result taken before an edit keeps its old
// contents. The int cast limits it to sizes below 2 GB.
QByteArray Bytes(const MCDlgHexEditor& dialog)
{
    return QByteArray(reinterpret_cast<const char*>(dialog.m_pData), int(dialog.m_nSize));
}

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison with
// an empty file's contents cannot pass by mistake.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Brings up an editor over the given bytes. The data is set before InitDialog, and the dialog is
// really shown, which the isVisible checks depend on.
struct Editor {
    explicit Editor(const QByteArray& bytes, bool editable = true) : dialog(0, editable)
    {
        dialog.SetData(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
        // Resizing to the same size still marks the widget as explicitly sized, so show() does not
        // adjust it to a size hint.
        dialog.resize(dialog.size());
        EXPECT_TRUE(dialog.InitDialog());
        dialog.show();
    }
    MCDlgHexEditor dialog;
};

// The length is passed because the literal begins with a NUL; without it QByteArray would stop
// there and be empty.
const QByteArray kTenBytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);

// Finds the first top-level row whose first column equals the name and returns its second column.
// A missing row gives a marker, which keeps it distinct from a row with an empty value.
QString Reading(const MCDlgHexEditor& dialog, const char* name)
{
    for (int row = 0; row < dialog.ValueList()->topLevelItemCount(); ++row)
        if (dialog.ValueList()->topLevelItem(row)->text(0) == QLatin1String(name))
            return dialog.ValueList()->topLevelItem(row)->text(1);
    return QStringLiteral("<no row>");
}

} // namespace

TEST(ElementBytesEditor, AddAfterTheCaretDeleteReloadAndTypingGiveTheBytesExportWrites)
{
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    Editor editor(kTenBytes);
    MCDlgHexEditor& dialog = editor.dialog;
    hextest::Click(dialog.HexWindow(), 3, false);
    dialog.AddBytes(4);
    // The four zero bytes go in behind index 3, so the old byte 4 moves to index 8 and the size
    // becomes 10 + 4 = 14.
    EXPECT_EQ(Bytes(dialog), QByteArray("\x00\x01\x02\x03\x00\x00\x00\x00\x04\x05\x06\x07\x08\x09", 14));
    EXPECT_EQ(dialog.m_strSize, QStringLiteral("Size : 14"));
    // Adding clears the caret, and the next AddBytes call relies on that to append at the end.
    EXPECT_EQ(dialog.HexWindow().m_nCaret, kNoIndex);

    dialog.AddBytes(2); // no caret: appended
    EXPECT_EQ(Bytes(dialog).right(3), QByteArray("\x09\x00\x00", 3));
    dialog.AddBytes(0);
    EXPECT_EQ(dialog.m_nSize, 16u);

    hextest::Click(dialog.HexWindow(), 0, false);
    // One byte goes, the one at the caret: 16 becomes 15.
    dialog.OnBnClickedDelete();
    EXPECT_EQ(dialog.m_nSize, 15u);
    dialog.OnBnClickedReload();
    // Reload returns to the bytes first given to the dialog, undoing both additions and the
    // deletion.
    EXPECT_EQ(Bytes(dialog), kTenBytes);

    hextest::Click(dialog.HexWindow(), 1, false);
    // Two hexadecimal digits make up one byte. Typing overwrites byte 1 with 0xAB and inserts
    // nothing, so the size stays 10.
    hextest::Type(dialog.HexWindow(), QStringLiteral("ab"));
    EXPECT_EQ(Bytes(dialog), QByteArray("\x00\xAB\x02\x03\x04\x05\x06\x07\x08\x09", 10));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    prompter.saveAs = folder.filePath(QStringLiteral("out.bin"));
    dialog.OnBnClickedExportToFile();
    EXPECT_EQ(prompter.proposals, QStringList{QStringLiteral("Tag Data.bin")});
    EXPECT_EQ(prompter.filters.last(), QStringLiteral("Binary Files (*.bin)|*.bin||"));
    EXPECT_EQ(FileBytes(prompter.saveAs), Bytes(dialog));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST(ElementBytesEditor, ReadingsOfFourBytesFF)
{
    // With all bits set the readings do not depend on byte order: four bytes are -1 signed or
    // 4294967295 unsigned, one byte is 255, and two bytes are -1 signed.
    Editor editor(QByteArray("\xFF\xFF\xFF\xFF", 4), false);
    hextest::Click(editor.dialog.HexWindow(), 0, false);
    EXPECT_EQ(Reading(editor.dialog, "Signed Long"), QStringLiteral("-1"));
    EXPECT_EQ(Reading(editor.dialog, "Unsigned Long"), QStringLiteral("4294967295"));
    EXPECT_EQ(Reading(editor.dialog, "Unsigned Byte"), QStringLiteral("255"));
    EXPECT_EQ(Reading(editor.dialog, "Signed Short"), QStringLiteral("-1"));
}

TEST(ElementBytesEditor, ExportRefusesNoDataAndAFailedExportLeavesTheOldFile)
{
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        Editor empty(QByteArray{});
        prompter.saveAs = folder.filePath(QStringLiteral("none.bin"));
        empty.dialog.OnBnClickedExportToFile();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("There are no data for writing!    ")});
        EXPECT_FALSE(QFile::exists(prompter.saveAs));
    }
    // The later check compares the whole message list, so the first refusal must be cleared out of
    // it.
    prompter.messages.clear();
    // The target is a folder holding a file: nothing can replace it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    QFile old(folder.filePath(QStringLiteral("taken/old.bin")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Editor editor(kTenBytes);
    prompter.saveAs = folder.filePath(QStringLiteral("taken"));
    editor.dialog.OnBnClickedExportToFile();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The file could not be created    ")});
    EXPECT_EQ(FileBytes(old.fileName()), QByteArray("old"));
}

TEST(ElementBytesEditor, AddingPastFourGigabytesIsRefusedAndTheBytesStay)
{
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    Editor editor(kTenBytes);
    // The count is 4294967290; with the ten existing bytes that makes 4294967300, which would wrap
    // to 4 in 32 bits. The request has to be refused before any byte changes.
    editor.dialog.AddBytes(0xFFFFFFFFu - 5);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Memory allocation error    ")});
    EXPECT_EQ(Bytes(editor.dialog), kTenBytes);
}

TEST(ElementBytesEditor, AddBytesAsksForAPositiveCount)
{
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    Editor editor(kTenBytes);
    // Stands in for the user while the add dialog is up. The reference cast throws if another kind
    // of dialog is opened.
    prompter.modal = [&](QDialog& dialog) {
        auto& ask = dynamic_cast<MCDlgAddBytes&>(dialog);
        EXPECT_TRUE(ask.InitDialog());
        ask.CountEdit()->setText(QStringLiteral("-3"));
        // A negative count brings up the message and must leave the dialog usable, since the same
        // object is accepted again with 2. That makes 10 + 2 = 12 bytes.
        ask.accept();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter a positive integer.")});
        ask.CountEdit()->setText(QStringLiteral("2"));
        ask.accept();
        return ask.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    editor.dialog.OnBnClickedAddBytes();
    EXPECT_EQ(editor.dialog.m_nSize, 12u);
}

TEST(ElementBytesEditor, ReadOnlyShowsOkCancelExportAndHelpInARow)
{
    Editor editor(kTenBytes, false);
    MCDlgHexEditor& dialog = editor.dialog;
    for (int id : {MCDlgHexEditor::kAddBytesId, MCDlgHexEditor::kDeleteId, MCDlgHexEditor::kReloadId, MCDlgHexEditor::kLoadId})
        EXPECT_FALSE(dialog.Button(id)->isVisible()) << id;
    const CDialogUnits units(dialog.font());
    // Horizontal positions in dialog units, 60 apart. They are converted with the dialog's own
    // font, so the check holds whatever font is in use.
    const int expected[] = {265, 325, 385, 445};
    const int ids[] = {IDOK, IDCANCEL, MCDlgHexEditor::kExportId, MCDlgHexEditor::kHelpId};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.Button(ids[i])->x(), units.ToPixelsX(expected[i])) << ids[i];
    EXPECT_EQ(dialog.Button(IDOK)->text(), QStringLiteral("OK"));
}

TEST(ElementBytesEditor, FileModeRecentListComparesPathsExactly)
{
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Empties the eight stored slots before the dialog is created, so entries left by an earlier
    // run cannot shift the expected positions.
    for (int slot = 1; slot <= 8; ++slot)
        AppServices().WriteProfileString(MCDlgHexEditor::RecentSection(), QStringLiteral("URL%1").arg(slot), QStringLiteral(""));
    MCDlgHexEditor dialog(0, true);
    // Set before InitDialog, which is why this test does not use the Editor helper.
    dialog.m_bTagDataMode = 0;
    ASSERT_TRUE(dialog.InitDialog());
    const QString upper = folder.filePath(QStringLiteral("A.bin"));
    const QString lower = folder.filePath(QStringLiteral("a.bin"));
    dialog.AddToRecentList(upper);
    dialog.AddToRecentList(lower);
    // Adding a path already listed neither duplicates nor moves it, while a path differing only in
    // case gets its own slot.
    dialog.AddToRecentList(upper);
    EXPECT_EQ(dialog.m_Recent.Slots()[0], upper);
    EXPECT_EQ(dialog.m_Recent.Slots()[1], lower);
    EXPECT_TRUE(dialog.m_Recent.Slots()[2].isEmpty());
    // Stored names count from 1, so slot 1 is kept under URL2.
    EXPECT_EQ(AppServices().GetProfileString(MCDlgHexEditor::RecentSection(), QStringLiteral("URL2"), QString()), lower);
    for (int i = 0; i < 8; ++i)
        dialog.AddToRecentList(folder.filePath(QStringLiteral("f%1").arg(i)));
    EXPECT_EQ(dialog.m_Recent.Slots()[7], folder.filePath(QStringLiteral("f7")));
    EXPECT_EQ(dialog.m_Recent.Slots()[0], folder.filePath(QStringLiteral("f0"))); // A and a went out first

    // A file deleted meanwhile: said, dropped from the list, nothing shown.
    dialog.RemoveFromRecentList(folder.filePath(QStringLiteral("f5")));
    // Later entries close the gap: f6 moves from slot 6 to 5 and the last slot becomes empty.
    EXPECT_EQ(dialog.m_Recent.Slots()[5], folder.filePath(QStringLiteral("f6")));
    EXPECT_TRUE(dialog.m_Recent.Slots()[7].isEmpty());
    EXPECT_EQ(dialog.FileCombo()->count(), 7);

    // Save writes the edited bytes back (through a temporary file) after asking.
    QFile file(folder.filePath(QStringLiteral("f6")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02\x03", 3);
    file.close();
    // The file name is the full path added to the list above, so findText can match it.
    dialog.FileCombo()->setCurrentIndex(dialog.FileCombo()->findText(file.fileName()));
    dialog.OnLoadData();
    EXPECT_EQ(dialog.m_nSize, 3u);
    hextest::Click(dialog.HexWindow(), 0, false);
    dialog.OnBnClickedDelete();
    // Answers the save question that accept() asks; the file then holds the two bytes left after
    // deleting the first of three.
    prompter.answer = IDYES;
    dialog.accept();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Do you want to save the file?    "));
    EXPECT_EQ(FileBytes(file.fileName()), QByteArray("\x02\x03", 2));
}
