// The header dialog in view mode: rows by tab and hide options, colours, picks, the read-only
// viewers a double click opens, the text export.
#include "TagsTestSupport.h"

#include "dicom/HeaderTextExport.h"
#include "inspect/MCDlgHexEditor.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/CDlgSequence.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagNumber.h"
#include "ui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace testdata;

namespace {

// Gives "group,element" for each row from top to bottom, so a comparison with a list checks the
// order of the rows as well as their presence.
QStringList Tags(const QTreeWidget* list)
{
    QStringList tags;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        tags << list->topLevelItem(row)->text(0) + QLatin1Char(',') + list->topLevelItem(row)->text(1);
    return tags;
}

// Compares the shown text exactly, so hexadecimal letters must be upper case, as in "A730".
// Returns null when the row is hidden or absent.
QTreeWidgetItem* RowOf(const QTreeWidget* list, const QString& group, const QString& element)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0) == group && item->text(1) == element)
            return item;
    }
    return nullptr;
}

// Calls the handler directly instead of sending mouse events; the handler finds its element
// through the selection. A missing row fails the test but ends only this helper, and the calling
// test runs on.
void DoubleClick(CDlgDicomHeader& dialog, const char* group, const char* element)
{
    QTreeWidgetItem* item = RowOf(dialog.TagList(), QString::fromLatin1(group), QString::fromLatin1(element));
    ASSERT_NE(item, nullptr);
    dialog.TagList()->clearSelection();
    item->setSelected(true);
    dialog.OnDblClkTagList();
}

} // namespace

// The hide options and the tab work together: each step changes one of them, and the options set
// earlier stay on when the tab changes.
TEST(HeaderDialog, TabsAndHideOptionsNarrowTheList)
{
    auto file = tagstest::MixedFile();
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.TagList()->topLevelItemCount(), 13);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Doe John ()"));
    dialog.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Tags(dialog.TagList()), (QStringList{"0008,0050", "0010,0010", "0010,0030"}));
    // click() toggles the box and sends its signals as a user's click would, which setting a
    // member would not. The empty 0010,0030 is the one row that goes.
    dialog.findChild<QCheckBox*>(ControlName(CDlgDicomHeader::kHideZeroId))->click();
    EXPECT_EQ(Tags(dialog.TagList()), (QStringList{"0008,0050", "0010,0010"}));
    dialog.Tabs()->setCurrentIndex(0);
    dialog.findChild<QCheckBox*>(ControlName(CDlgDicomHeader::kHidePrivateId))->click();
    // Both options: the empty date and the odd groups are gone from All too; the empty sequence
    // of undefined length stays.
    EXPECT_EQ(Tags(dialog.TagList()), (QStringList{"0008,0000", "0008,0005", "0008,0008", "0008,0050", "0008,1115", "0008,1140",
                                                   "0010,0010", "0018,0050", "0028,0010"}));
    dialog.Tabs()->setCurrentIndex(4);
    EXPECT_EQ(Tags(dialog.TagList()), (QStringList{"0008,0008", "0028,0010"}));
    // View mode hides the editing buttons.
    for (int id : {CDlgDicomHeader::kEditTagId, CDlgDicomHeader::kDeleteTagId, CDlgDicomHeader::kInsertTagId, CDlgDicomHeader::kUidGeneratorId})
        EXPECT_TRUE(dialog.Button(id)->isHidden()) << id;
}

TEST(HeaderDialog, RowColoursMarkGroupLengthsAndElementsWithoutVR)
{
    auto file = tagstest::MixedFile();
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    // A group length row has red text and a grey background, while the row without a VR below is
    // red in its VR cell alone.
    const QTreeWidgetItem* length = RowOf(dialog.TagList(), QStringLiteral("0008"), QStringLiteral("0000"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->foreground(2).color(), QColor(196, 0, 0));
    EXPECT_EQ(length->background(5).color(), QColor(223, 223, 223));
    const QTreeWidgetItem* noVR = RowOf(dialog.TagList(), QStringLiteral("0029"), QStringLiteral("1011"));
    ASSERT_NE(noVR, nullptr);
    EXPECT_EQ(noVR->text(kVRColumn), QString());
    EXPECT_EQ(noVR->foreground(kVRColumn).color(), QColor(196, 0, 0));
    EXPECT_EQ(noVR->foreground(2).color(), QColor(Qt::black));
    const QTreeWidgetItem* plain = RowOf(dialog.TagList(), QStringLiteral("0010"), QStringLiteral("0010"));
    // No brush means that the row sets no background of its own and the list's base colour shows.
    EXPECT_EQ(plain->background(0).style(), Qt::NoBrush);
}

TEST(HeaderDialog, GroupLengthRowsArePaintedGreyBetweenGridLines)
{
    auto file = tagstest::MixedFile();
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    // The list has to be shown so that its rows are laid out before their pixels are read.
    dialog.show();
    // The highlight of a selected or current row would cover the colours tested here.
    dialog.TagList()->clearSelection();
    dialog.TagList()->setCurrentItem(nullptr);
    QTreeWidgetItem* length = RowOf(dialog.TagList(), QStringLiteral("0008"), QStringLiteral("0000"));
    QTreeWidgetItem* plain = RowOf(dialog.TagList(), QStringLiteral("0008"), QStringLiteral("0008"));
    // Grabbing the viewport gives an image in the same coordinates as visualItemRect and
    // columnViewportPosition. They match pixel for pixel at a device pixel ratio of 1.
    const QImage shot = dialog.TagList()->viewport()->grab().toImage();
    // A point in the Value cell right of its text, and the cell's bottom edge.
    const QRect lengthCell = dialog.TagList()->visualItemRect(length);
    const QRect plainCell = dialog.TagList()->visualItemRect(plain);
    const int x = dialog.TagList()->columnViewportPosition(kValueColumn) + 200;
    EXPECT_EQ(QColor(shot.pixel(x, lengthCell.center().y())), QColor(223, 223, 223));
    EXPECT_EQ(QColor(shot.pixel(x, plainCell.center().y())), dialog.TagList()->palette().color(QPalette::Base));
    // QRect::bottom() is the last pixel row inside the cell, and that is where the grid line is
    // drawn.
    EXPECT_EQ(QColor(shot.pixel(x, plainCell.bottom())), QColor(208, 208, 208));
}

TEST(HeaderDialog, OkPicksTheShownValueCutTo511AndPresetsSelect)
{
    auto file = tagstest::MixedFile();
    file->InsertTag(std::unique_ptr<CDicomTag>(Text(0x0010, 0x4000, "LT", QByteArray(9000, 'x').constData())).get());
    CDlgDicomHeader dialog(file.get());
    // These two fields work both ways: set before InitDialog they choose the row to select, and
    // accept() leaves the picked element in them.
    dialog.m_nPickedGroup = 0x0010;
    dialog.m_nPickedElement = 0x4000;
    ASSERT_TRUE(dialog.InitDialog());
    const QTreeWidgetItem* selected = FirstSelectedItem(dialog.TagList());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(1), QStringLiteral("4000"));
    // A value of 128 bytes or more shows as "(Long Size Data)"; picked as shown.
    dialog.accept();
    // The pick takes the text of the list, not the 9,000 bytes behind it. At 16 characters this
    // text is far below the limit of 511, so the cut itself is left to the next test.
    EXPECT_EQ(dialog.m_strPickedValue, QStringLiteral("(Long Size Data)"));
    EXPECT_EQ(dialog.m_nPickedGroup, 0x0010);
    EXPECT_EQ(dialog.m_nPickedElement, 0x4000);

    // A preset hidden by the tab selects nothing.
    CDlgDicomHeader second(file.get());
    second.m_nPickedGroup = 0x0028;
    second.m_nPickedElement = 0x0010;
    ASSERT_TRUE(second.InitDialog());
    // The row is there to select on the first tab; tab 3 does not list 0028,0010, so the selection
    // has to end up empty.
    second.SelectTab(3);
    EXPECT_EQ(FirstSelectedItem(second.TagList()), nullptr);
}

TEST(HeaderDialog, PickedValuesLongerThan511CharactersAreCut)
{
    auto file = std::make_unique<CDicomFile>();
    // 3,000 US values "1 " joined by backslashes: a text of 8,999 characters, shown shortened.
    std::vector<uint16_t> values(3000, 1);
    // 3,000 values of two bytes make the 6,000 bytes.
    Fill(*file, {Element(0x0028, 0x1101, "US", QByteArray(reinterpret_cast<const char*>(values.data()), 6000))});
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    dialog.TagList()->topLevelItem(0)->setSelected(true);
    const QString shown = dialog.TagList()->topLevelItem(0)->text(kValueColumn);
    // The limit of 8191 includes the three dots, leaving 8188 characters of values. Each value
    // takes three with its backslash, and 8188 = 2729 x 3 + 1, so the text stops after the digit
    // of value 2730, as the next line expects.
    EXPECT_EQ(shown.size(), 8191);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("1 \\1...")));
    dialog.accept();
    // The second cut works on the shortened text, so the pick holds its first 511 characters and
    // no dots.
    EXPECT_EQ(dialog.m_strPickedValue, shown.left(511));
}

TEST(HeaderDialog, DoubleClicksOpenTheReadOnlyViewers)
{
    tagstest::Prompter prompter;
    // Installed before the dialog exists, and so removed after it is gone: every message or nested
    // dialog reaches the prompter, and none waits for a user.
    const ScopedPrompter scoped(prompter);
    auto file = tagstest::MixedFile();
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());

    // A sequence without items gives a message and opens no dialog.
    DoubleClick(dialog, "0008", "1115");
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The sequence is empty    ")});
    EXPECT_EQ(prompter.icons.back(), MessageIcon::None);
    EXPECT_TRUE(prompter.opened.isEmpty());

    QByteArray bytesShown;
    QStringList numbersShown;
    // Runs in place of the nested dialog's modal loop. It tells the viewers apart by type and
    // reads them while they still exist; any other dialog is just answered with IDOK.
    prompter.modal = [&](QDialog& opened) {
        if (auto* hex = dynamic_cast<MCDlgHexEditor*>(&opened)) {
            EXPECT_EQ(hex->m_bEditable, 0);
            // Copies the bytes, because the viewer and its buffer may be gone by the time they are
            // compared.
            bytesShown = QByteArray(reinterpret_cast<const char*>(hex->m_pData), int(hex->m_nSize));
        } else if (auto* numbers = dynamic_cast<MCDlgTagNumberSmall*>(&opened)) {
            EXPECT_TRUE(numbers->InitDialog());
            // The hook runs once for each numeric element, so the values of the last one must go
            // first.
            numbersShown.clear();
            for (int row = 0; row < numbers->ValueList()->count(); ++row)
                numbersShown << numbers->ValueList()->item(row)->text();
        }
        return IDOK;
    };
    DoubleClick(dialog, "0029", "1010");
    EXPECT_EQ(bytesShown, QByteArray("ab"));
    DoubleClick(dialog, "0028", "0010");
    // 65535 is the largest 16 bit value and shows that US is read as unsigned; as a signed number
    // it would be -1.
    EXPECT_EQ(numbersShown, (QStringList{"64", "65535"}));
    DoubleClick(dialog, "0018", "0050");
    // Decimal strings appear as they were written: "1.0" keeps its zero and "-3" gains none.
    EXPECT_EQ(numbersShown, (QStringList{"1.0", "2.5", "-3"}));
    // The viewers opened above are on record too, and would hide whether the next double click
    // opens anything.
    prompter.opened.clear();
    DoubleClick(dialog, "0010", "0010"); // PN: nothing in view mode
    EXPECT_TRUE(prompter.opened.isEmpty());
    DoubleClick(dialog, "0008", "1140");
    EXPECT_EQ(prompter.opened, QStringList{TemplateName(1016)});
}

TEST(HeaderDialog, SequencesNestToAnyDepthWithEachItemsCharacterSet)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    auto file = tagstest::MixedFile();
    CDicomTag* sequence = file->FindTag(0x0008, 0x1140);
    CDlgSequence dialog(0, file.get(), QString(), 0);
    // The dialog works on the element inside the file, so the file has to outlive it. The sequence
    // must be set before InitDialog, which fills the combo box and the list from it.
    dialog.m_pSequence = sequence;
    dialog.ReloadItems(); // before the dialog is set up: nothing
    ASSERT_TRUE(dialog.InitDialog());
    // One entry for each item of the sequence; the list shows the elements of the chosen item, the
    // first one to begin with.
    EXPECT_EQ(dialog.BlockCombo()->count(), 2);
    EXPECT_EQ(Tags(dialog.TagList()), QStringList{"0008,1150"});
    EXPECT_EQ(dialog.Button(IDOK)->text(), QStringLiteral("Close"));
    // In view mode the closing button takes the place of the insert button.
    EXPECT_EQ(dialog.Button(IDOK)->geometry(), dialog.Button(CDlgSequence::kIds.insertTag)->geometry());
    dialog.OnSelChangeBlock(1);
    EXPECT_EQ(dialog.m_strCharset, QStringLiteral("ISO_IR 100"));
    const QTreeWidgetItem* name = RowOf(dialog.TagList(), QStringLiteral("0010"), QStringLiteral("0010"));
    ASSERT_NE(name, nullptr);
    // ISO_IR 100 is Latin-1, where the u with umlaut is the single byte FC. The name comes out
    // right only if the item's own character set is used, as the file's is not asked for here.
    EXPECT_EQ(name->text(kValueColumn), QString::fromUtf16(u"M\u00FCller"));
    dialog.OnSelChangeBlock(0);
    // Going back must clear the character set, or the first item would be read with that of the
    // second.
    EXPECT_EQ(dialog.m_strCharset, QString());

    // Two levels down, and the twin opens its own kind.
    int depth = 0;
    // The cast to a reference throws when another kind of dialog is opened, which fails the test.
    // The character set of the item that holds the nested sequence has to arrive as the inherited
    // one.
    std::function<int(QDialog&)> open = [&](QDialog& nested) {
        auto& inner = dynamic_cast<CDlgSequence&>(nested);
        EXPECT_TRUE(inner.InitDialog());
        EXPECT_EQ(inner.m_strInheritedCharset, QStringLiteral("ISO_IR 100"));
        ++depth;
        EXPECT_EQ(Tags(inner.TagList()), QStringList{"0040,A160"});
        return IDOK;
    };
    prompter.modal = open;
    // 0040,A730 is an element of the second item, so that item has to be chosen again before its
    // row can be found.
    dialog.OnSelChangeBlock(1);
    RowOf(dialog.TagList(), QStringLiteral("0040"), QStringLiteral("A730"))->setSelected(true);
    dialog.OnDblClkTagList();
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(prompter.opened, QStringList{TemplateName(1016)});

    // The hook set above still answers, so the dialog nested in the twin must be a CDlgSequence as
    // well. Its template, 34436 instead of 1016, shows that the twin opened its own kind.
    MCDlgSQListTag twin(0, file.get(), QString(), 0);
    twin.m_pSequence = sequence;
    ASSERT_TRUE(twin.InitDialog());
    EXPECT_EQ(twin.objectName(), TemplateName(34436));
    EXPECT_NE(twin.findChild<QTreeWidget*>(ControlName(33042)), nullptr);
    twin.OnSelChangeBlock(1);
    RowOf(twin.TagList(), QStringLiteral("0040"), QStringLiteral("A730"))->setSelected(true);
    twin.OnDblClkTagList();
    EXPECT_EQ(prompter.opened.last(), TemplateName(34436));
}

TEST(HeaderDialog, ExportWritesEveryElementAndAFailureKeepsTheDialogAndTheOldFile)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto file = tagstest::MixedFile();
    // The name has two dots on purpose: the proposal below is "ct-Header.txt", so the name is cut
    // at the first dot. A cut at the last one would give "ct.1-Header.txt".
    file->m_strFilePath = folder.filePath(QStringLiteral("ct.1.dcm"));
    file->m_strFileName = QStringLiteral("ct.1.dcm");
    file->m_strDirectory = folder.path() + QLatin1Char('/');
    CDlgDicomHeader dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    // Hides the private rows, so that an export made from the visible list would come out shorter
    // than one made from the data set.
    dialog.findChild<QCheckBox*>(ControlName(CDlgDicomHeader::kHidePrivateId))->click();
    // The path the prompter returns for the save dialog, so it has to be set before each export.
    prompter.saveAs = folder.filePath(QStringLiteral("out.txt"));
    dialog.ExportHeaderToText();
    EXPECT_EQ(prompter.proposals, QStringList{folder.path() + QStringLiteral("/ct-Header.txt")});
    EXPECT_EQ(prompter.filters, QStringList{QStringLiteral("Text Files (*.txt)|*.txt||")});
    QFile written(prompter.saveAs);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, HeaderTextBytes(*file)); // hidden rows included
    // FF FE is the byte order mark of UTF-16 little endian.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));

    // A folder of that name cannot be opened as a file, which makes the export fail whatever
    // rights the user running the tests has.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken")));
    prompter.saveAs = folder.filePath(QStringLiteral("taken"));
    dialog.ExportHeaderToText();
    // The list holds this one message, so the first export gave none.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The file could not be created    ")});
    EXPECT_EQ(prompter.icons.back(), MessageIcon::Stop);
    // The failed export must leave what stood at the path in place.
    EXPECT_TRUE(QFileInfo(prompter.saveAs).isDir());
}

TEST(HeaderDialog, WithoutADataSetTheListIsEmptyAndHelpTakesTheExportPlace)
{
    // The cast gives the null pointer a type, so the choice of constructor does not hang on a bare
    // nullptr.
    CDlgDicomHeader dialog(static_cast<CDicomFile*>(nullptr));
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DICOM Tags"));
    EXPECT_EQ(dialog.TagList()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.Button(CDlgDicomHeader::kExportId)->isHidden());
    // A hidden button keeps its position, so it can still be compared with that of the help button
    // moved onto it.
    EXPECT_EQ(dialog.Button(CDlgDicomHeader::kHelpId)->pos(), dialog.Button(CDlgDicomHeader::kExportId)->pos());
}
