// Tag insertion and the dictionary browser.
#include "TagsTestSupport.h"

#include "dicom/DicomDictionary.h"
#include "tags/MCDlgTagDictionary.h"
#include "tags/MCDlgTagInsert.h"
#include "tags/MCValidatingEdits.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

TEST(TagInsert, TypedTagsLookUpTheDictionary)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    MCDlgTagInsert dialog(0);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.VREdit()->isEnabled());
    // Typed key by key, so the lookup is driven by the edits' own change handling, as it is for a
    // user.
    QTest::keyClicks(dialog.GroupEdit(), QStringLiteral("0010"));
    QTest::keyClicks(dialog.ElementEdit(), QStringLiteral("0010"));
    // The expected name is read from the dictionary itself, so a change of its wording does not
    // break the test.
    EXPECT_EQ(dialog.Description()->text(), QString::fromUtf8(g_DicomDictionary.FindTexts(0x0010, 0x0010)->name.toUtf8()));
    EXPECT_EQ(dialog.VREdit()->text(), QStringLiteral("PN"));
    // The dictionary settles the VR of a known tag, so the field is filled in but stays locked.
    EXPECT_FALSE(dialog.VREdit()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The digits are read as hexadecimal: typed "0010" is 0x0010, not ten.
    EXPECT_EQ(dialog.m_nGroup, 0x0010);
    EXPECT_EQ(dialog.m_nElement, 0x0010);

    // A group the dictionary lacks: element 0000 is a UL group length, others ask for a VR.
    MCDlgTagInsert unknown(0);
    ASSERT_TRUE(unknown.InitDialog());
    // The edits also take hexadecimal written with a 0x prefix, or with an H suffix as in "1010H"
    // below. Both forms come out as plain numbers after accept().
    QTest::keyClicks(unknown.GroupEdit(), QStringLiteral("0x0009"));
    QTest::keyClicks(unknown.ElementEdit(), QStringLiteral("0000"));
    EXPECT_EQ(unknown.VREdit()->text(), QStringLiteral("UL"));
    EXPECT_FALSE(unknown.VREdit()->isEnabled());
    // Selecting the old text first makes the typed digits replace "0000" instead of being added to
    // it.
    unknown.ElementEdit()->selectAll();
    QTest::keyClicks(unknown.ElementEdit(), QStringLiteral("1010H"));
    // The UL belonged to element 0000. It must not remain for the new tag, so the field is emptied
    // and opened, and OK waits for a VR.
    EXPECT_EQ(unknown.VREdit()->text(), QString());
    EXPECT_TRUE(unknown.VREdit()->isEnabled());
    EXPECT_FALSE(unknown.OkButton()->isEnabled());
    QTest::keyClicks(unknown.VREdit(), QStringLiteral("lx"));
    // Two letters are enough to enable OK, even if they are no VR. Whether the VR exists is
    // checked in accept(), which reports it and leaves the dialog open.
    EXPECT_TRUE(unknown.OkButton()->isEnabled());
    unknown.accept();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Please insert a valid VR    ")});
    EXPECT_NE(unknown.result(), QDialog::Accepted);
    unknown.VREdit()->setText(QStringLiteral("lo"));
    unknown.accept();
    // A valid VR may be typed in lower case; accept() writes it back in capitals.
    EXPECT_EQ(unknown.VREdit()->text(), QStringLiteral("LO"));
    EXPECT_EQ(unknown.result(), QDialog::Accepted);
    EXPECT_EQ(unknown.m_nGroup, 0x0009);
    EXPECT_EQ(unknown.m_nElement, 0x1010);
    unknown.VREdit()->clear();
    unknown.accept();
    // An empty VR has its own message, different from the one for an invalid VR. The result was
    // already Accepted before this call, so the message is what shows the refusal.
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Please insert a VR    "));
}

TEST(TagInsert, FromListTakesTheBrowsersTag)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    MCDlgTagInsert dialog(0);
    ASSERT_TRUE(dialog.InitDialog());
    QTest::keyClicks(dialog.GroupEdit(), QStringLiteral("0028"));
    QTest::keyClicks(dialog.ElementEdit(), QStringLiteral("0010"));
    prompter.modal = [](QDialog& opened) {
        auto& browser = dynamic_cast<MCDlgTagDictionary&>(opened);
        // The browser is handed the tag typed so far, so it can open on that row. The handler then
        // sets another tag, as choosing a different row would.
        EXPECT_EQ(browser.m_nGroup, 0x0028);
        EXPECT_EQ(browser.m_nElement, 0x0010);
        browser.m_nGroup = 0x0008;
        browser.m_nElement = 0x0060;
        return IDOK;
    };
    dialog.OnBnClickedFromList();
    EXPECT_EQ(dialog.GroupEdit()->text(), QStringLiteral("0008"));
    EXPECT_EQ(dialog.ElementEdit()->text(), QStringLiteral("0060"));
    // The VR was never typed or passed back: it comes from looking up the new tag (0008,0060) once
    // the browser has returned.
    EXPECT_EQ(dialog.VREdit()->text(), QStringLiteral("CS"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST(TagDictionary, ListsEveryRowAndSelectsThePreset)
{
    MCDlgTagDictionary dialog(0, 0);
    dialog.m_nGroup = 0x0002;
    dialog.m_nElement = 0x0001;
    ASSERT_TRUE(dialog.InitDialog());
    ASSERT_EQ(uint32_t(dialog.TagList()->topLevelItemCount()), g_DicomDictionary.m_nRowCount);
    // Duplicate rows stand twice; the preset selects the last of them.
    QSet<QString> tags;
    int duplicates = 0;
    for (int row = 0; row < dialog.TagList()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.TagList()->topLevelItem(row);
        // Group and element texts joined make the key, as in "00020001". A key counts as a
        // duplicate if it is already in the set, so the check has to come before the insert.
        duplicates += tags.contains(item->text(0) + item->text(1)) ? 1 : 0;
        tags.insert(item->text(0) + item->text(1));
    }
    EXPECT_GT(duplicates, 0);
    const QList<QTreeWidgetItem*> selected = dialog.TagList()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0]->text(0) + selected[0]->text(1), QStringLiteral("00020001"));
    // The loop runs on past the first match, so lastRow ends at the last row with this tag, the
    // one the preset is expected to select.
    int lastRow = -1;
    for (int row = 0; row < dialog.TagList()->topLevelItemCount(); ++row)
        if (dialog.TagList()->topLevelItem(row)->text(0) + dialog.TagList()->topLevelItem(row)->text(1) == QLatin1String("00020001"))
            lastRow = row;
    EXPECT_EQ(dialog.TagList()->indexOfTopLevelItem(selected[0]), lastRow);
    EXPECT_TRUE(dialog.Button(IDOK)->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Without a preset no row is selected, and OK stays disabled until there is something to
    // return.
    MCDlgTagDictionary none(0, 0);
    ASSERT_TRUE(none.InitDialog());
    EXPECT_TRUE(none.TagList()->selectedItems().isEmpty());
    EXPECT_FALSE(none.Button(IDOK)->isEnabled());
    none.accept(); // nothing selected: stays open
    EXPECT_NE(none.result(), QDialog::Accepted);
}

TEST(TagDictionary, SearchesIgnoreCaseDoNotWrapAndTheGroupFilter)
{
    MCDlgTagDictionary dialog(0, 0);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_FALSE(dialog.Button(MCDlgTagDictionary::kFindNextId)->isEnabled());
    dialog.SearchEdit()->setText(QStringLiteral("patient"));
    EXPECT_TRUE(dialog.Button(MCDlgTagDictionary::kFindNextId)->isEnabled());
    dialog.OnBnClickedFindPrevious(); // nothing selected: not found at once
    // The dialog is never shown, so isVisible() would be false for its label in any case.
    // isHidden() reads the label's own state.
    EXPECT_FALSE(dialog.NotFound()->isHidden());
    dialog.OnBnClickedFindNext();
    EXPECT_TRUE(dialog.NotFound()->isHidden());
    const QList<QTreeWidgetItem*> first = dialog.TagList()->selectedItems();
    ASSERT_EQ(first.size(), 1);
    // The search text is in lower case and the match has a capital, which shows that case is
    // ignored.
    EXPECT_TRUE(first[0]->text(2).contains(QStringLiteral("Patient"), Qt::CaseSensitive));
    const int firstRow = dialog.TagList()->indexOfTopLevelItem(first[0]);
    // No earlier row may match, so a search without a selection starts at the top and stops at the
    // first hit.
    for (int row = 0; row < firstRow; ++row)
        EXPECT_FALSE(dialog.TagList()->topLevelItem(row)->text(2).contains(QStringLiteral("patient"), Qt::CaseInsensitive));
    // There is no match above the first one. The search reports that instead of going round to the
    // end of the list, and the selection stays put.
    dialog.OnBnClickedFindPrevious();
    EXPECT_FALSE(dialog.NotFound()->isHidden());
    EXPECT_EQ(dialog.TagList()->indexOfTopLevelItem(dialog.TagList()->selectedItems().value(0)), firstRow);

    // A search that reaches the end keeps the selection.
    dialog.SearchEdit()->setText(QStringLiteral("no description holds this"));
    dialog.OnBnClickedFindNext();
    EXPECT_FALSE(dialog.NotFound()->isHidden());
    // value(0) gives null for an empty list, so a lost selection fails the comparison instead of
    // reading past the end.
    EXPECT_EQ(dialog.TagList()->indexOfTopLevelItem(dialog.TagList()->selectedItems().value(0)), firstRow);
    // A click on the list drops the search text, and with no text there is nothing to search for,
    // so the button is disabled too.
    dialog.OnClickTagList();
    EXPECT_TRUE(dialog.SearchEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.Button(MCDlgTagDictionary::kFindNextId)->isEnabled());

    // click() toggles the box and sends its signals as the mouse would, so the filter is applied
    // at once.
    dialog.ShowOnlyGroup()->click();
    EXPECT_TRUE(dialog.GroupCombo()->isEnabled());
    const QString group = dialog.GroupCombo()->currentText();
    ASSERT_FALSE(group.isEmpty());
    // The combo box starts on the group of the dictionary's first row, in four upper-case
    // hexadecimal digits, the form the list's first column uses as well.
    EXPECT_EQ(group, QString::asprintf("%04X", g_DicomDictionary.m_pRows[0].group));
    for (int row = 0; row < dialog.TagList()->topLevelItemCount(); ++row)
        EXPECT_EQ(dialog.TagList()->topLevelItem(row)->text(0), group);
    dialog.ShowOnlyGroup()->click();
    // Clearing the box must bring back every row, including the duplicates.
    EXPECT_EQ(uint32_t(dialog.TagList()->topLevelItemCount()), g_DicomDictionary.m_nRowCount);
}
