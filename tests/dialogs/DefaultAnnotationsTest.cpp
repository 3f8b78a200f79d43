// Default Annotations: the built-in CT and MR lines, the stored "%s|%d|%d|%s" values read back
// by the same rules the corner texts use, in-place edits (a prefix never takes '|'), tags from
// the dictionary, moves, Clear, the tooltip of a row, and what is saved when: OK saves the
// modality shown, a modality change asks only when the list really differs, Cancel saves nothing.
#include "MemoryProfile.h"
#include "../common/gui/RecordingPrompter.h"
#include "dialogs/CDlgDefaultAnnotations.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/HeaderViewers.h"
#include "ui/MCListDetails.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

using RowMove = MCInPlaceEditList::RowMove;

// The thirteen stored values of a section ("<none>" for a missing key).
QStringList StoredSection(const MemoryProfile& profile, const QString& section)
{
    // Looks in the map directly: GetProfileString would give its default for a missing key, and a
    // key that was never written could then pass for a stored value.
    QStringList keys;
    for (int n = 1; n <= 13; ++n) {
        const auto found = profile.values.find(section + QLatin1Char('/') + QString::number(n));
        keys << (found == profile.values.end() ? QStringLiteral("<none>") : found->second);
    }
    return keys;
}

// Each test gets a fresh, empty profile and its own prompter. The header hooks are shared by the
// process, so they are saved and put back around each test.
class DefaultAnnotationsTest : public testing::Test {
protected:
    void SetUp() override { m_Saved = GetHeaderViewers(); }
    void TearDown() override { GetHeaderViewers() = m_Saved; }

    // The five cells of a row.
    static QStringList Row(const CDlgDefaultAnnotations& dialog, int row)
    {
        // The columns are number, prefix, group, element and suffix, with the tag in four hex
        // digits: "kV: |24|96|" in slot 5 shows as 5, "kV: ", 0018, 0060 and an empty suffix.
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << dialog.SlotList()->CellText(row, column);
        return cells;
    }
    static void Select(CDlgDefaultAnnotations& dialog, int row)
    {
        // Cleared first so that exactly one row ends up selected, whatever an earlier step chose.
        dialog.SlotList()->clearSelection();
        dialog.SlotList()->topLevelItem(row)->setSelected(true);
        dialog.SlotList()->setCurrentItem(dialog.SlotList()->topLevelItem(row));
    }
    // Types into a cell through the in-place edit box, as the user does, and commits.
    static void Type(CDlgDefaultAnnotations& dialog, int row, int column, const QString& keys)
    {
        MCListDetails* list = dialog.SlotList();
        // EditCell takes no arguments; the cell to edit is set through these two fields
        // beforehand.
        list->m_nEditRow = row;
        list->m_nEditColumn = column;
        list->EditCell();
        // A failing ASSERT in a helper leaves only the helper: the calling test goes on with the
        // cell unedited.
        ASSERT_NE(list->Editor(), nullptr);
        list->Editor()->clear();
        // Real key events, so the edit box can refuse single characters as it would for a user;
        // setText would get round that.
        QTest::keyClicks(list->Editor(), keys);
        list->Commit();
    }
    static void ChooseModality(CDlgDefaultAnnotations& dialog, const QString& code)
    {
        const int index = CDlgDefaultAnnotations::Modalities().indexOf(code);
        dialog.ModalityCombo()->setCurrentIndex(index);
        // Qt emits activated only when the user picks an entry, not for setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT dialog.ModalityCombo()->activated(index);
    }

    MemoryProfile profile;
    RecordingPrompter prompter;
    // Declared after prompter, so it is constructed later and destroyed earlier: the prompter
    // outlives its installation.
    ScopedPrompter installed{prompter};
    HeaderViewers m_Saved;
};

// Prefix, group, element and suffix, with the tag in decimal: |24|4433| is (0018, 1151). |0|0| is
// an empty slot, which the list shows with blank cells.
const QStringList kCtDefaults{"|8|128|",        "|8|144|",          "|8|112|",        "|0|0|",
                              "kV: |24|96|",    "mA: |24|4433|",    "|24|80| mm",     "Tilt: |24|4384|",
                              "|24|4432| ms",   "DFOV: |24|4352| mm", "|0|0|",        "|0|0|",
                              "|0|0|"};

} // namespace

TEST_F(DefaultAnnotationsTest, OkOnTheCtDefaultsWritesTheThirteenKeys)
{
    CDlgDefaultAnnotations dialog(profile);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Default Annotations"));
    EXPECT_EQ(dialog.ModalityCombo()->currentText(), QStringLiteral("CT"));
    EXPECT_EQ(CDlgDefaultAnnotations::Modalities(),
              (QStringList{"CT", "MR", "US", "NM", "CR", "DX", "MG", "OT", "RF", "DR", "SC", "XA"}));
    EXPECT_EQ(Row(dialog, 4), (QStringList{"5", "kV: ", "0018", "0060", ""}));
    EXPECT_EQ(Row(dialog, 3), (QStringList{"4", "", "", "", ""}));
    EXPECT_FALSE(dialog.Button(CDlgDefaultAnnotations::kTagListId)->isEnabled());
    // No row is selected yet, so there is nothing to clear.
    EXPECT_FALSE(dialog.Button(CDlgDefaultAnnotations::kClearId)->isEnabled());
    EXPECT_TRUE(profile.values.empty()) << "reading writes no defaults";
    // OK is taken without running the dialog. It writes the whole section although nothing was
    // edited, empty slots included, as |0|0|.
    dialog.accept();
    EXPECT_EQ(StoredSection(profile, QStringLiteral("CTDetails")), kCtDefaults);
}

// Which rows each modality shows when its section holds nothing usable.
TEST_F(DefaultAnnotationsTest, EachModalityShowsItsBuiltInLines)
{
    const QString degree(QChar(0x00B0));
    // rows lists the rows that must show a tag. When it is left empty only the cells of the one
    // given row are compared, as in the second MR case.
    const struct {
        const char* modality;
        std::vector<int> rows;
        int row;
        QStringList cells;
    } cases[] = {
        {"MR", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 7, {"8", "Flip Angle: ", "0018", "1314", degree}},
        {"MR", {}, 3, {"4", "", "0018", "1030", ""}},
        {"US", {0, 1, 2}, 0, {"1", "", "0008", "0080", ""}},
        {"XA", {0, 1, 2}, 2, {"3", "", "0008", "0070", ""}},
    };
    // Only prefixes stored for US: counts as nothing set.
    profile.values["USDetails/1"] = QStringLiteral("Only a prefix|0|0|");
    CDlgDefaultAnnotations dialog(profile);
    for (const auto& c : cases) {
        ChooseModality(dialog, QString::fromLatin1(c.modality));
        EXPECT_EQ(Row(dialog, c.row), c.cells) << c.modality;
        if (c.rows.empty())
            continue;
        // An empty slot leaves its group cell blank, so column 2 tells which rows are in use.
        std::vector<int> shown;
        for (int row = 0; row < 13; ++row)
            if (!dialog.SlotList()->CellText(row, 2).isEmpty())
                shown.push_back(row);
        EXPECT_EQ(shown, c.rows) << c.modality;
    }
    // The same dialog went through several modalities without an edit, so no switch had a reason
    // to ask.
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Stored values read back as the corner texts read them.
TEST_F(DefaultAnnotationsTest, StoredValuesReadBackByTheSlotRules)
{
    // The text is cut at its first three bars and the rest is the suffix. "a|b|24|96|" gives
    // prefix "a", group "b", which reads as 0, element 24, which is 0018, and suffix "96|". A
    // negative number wraps to 16 bits: 65536 - 28537 = 36999, which is 9087 in hex.
    const struct {
        const char* stored;
        QStringList cells;  // columns 1 to 4
    } cases[] = {
        {"Slice |24|80| mm", {"Slice ", "0018", "0050", " mm"}},
        {"a|24|96|x|y", {"a", "0018", "0060", "x|y"}},           // a suffix keeps its bars
        {"a|b|24|96|", {"a", "0000", "0018", "96|"}},            // a prefix with a bar does not come back
        {"|-28537|-28537|", {"", "9087", "9087", ""}},
        {"| 24abc|96|", {"", "0018", "0060", ""}},               // a leading number reads
        {"|0|0|fixed", {"", "0000", "0000", "fixed"}},
        {"kV: |24|96", {"", "", "", ""}},                        // three fields only
        {"x||96|", {"", "", "", ""}},                            // no group text
        {"p|0|0|", {"", "", "", ""}},                            // nothing to show: the prefix goes too
    };
    // Keys count from 1 and rows from 0, so case i is stored under key i + 1 and shows in row i.
    int key = 1;
    for (const auto& c : cases)
        profile.values["CTDetails/" + QString::number(key++)] = QString::fromUtf8(c.stored);
    CDlgDefaultAnnotations dialog(profile);
    for (int row = 0; row < int(std::size(cases)); ++row)
        EXPECT_EQ(Row(dialog, row).mid(1), cases[row].cells) << cases[row].stored;
}

// An edited slot goes out and comes back unchanged; an element above 7FFF is stored negative.
TEST_F(DefaultAnnotationsTest, AnEditedSlotRoundTripsThroughTheSettings)
{
    {
        CDlgDefaultAnnotations dialog(profile);
        ChooseModality(dialog, QStringLiteral("NM"));
        Type(dialog, 5, 1, QStringLiteral("Seq: "));
        Type(dialog, 5, 2, QStringLiteral("0019"));
        Type(dialog, 5, 3, QStringLiteral("9087"));
        Type(dialog, 5, 4, QStringLiteral(" |end"));
        dialog.accept();
    }
    // Row 5 is key 6. 0019 is 25 in decimal, and 9087 is 36999, stored as 36999 - 65536 = -28537.
    // The bar in the suffix needs no escape, because nothing is cut after the third bar.
    EXPECT_EQ(profile.values["NMDetails/6"], QStringLiteral("Seq: |25|-28537| |end"));
    // The slots that were not touched are saved along with the edited one, here with their
    // built-in values.
    EXPECT_EQ(profile.values["NMDetails/1"], QStringLiteral("|8|128|"));
    // A new dialog, so what it shows comes from the profile and not from the edited list.
    CDlgDefaultAnnotations again(profile);
    ChooseModality(again, QStringLiteral("NM"));
    EXPECT_EQ(Row(again, 5), (QStringList{"6", "Seq: ", "0019", "9087", " |end"}));
    // Reads the same section through the loader of the corner texts, which must agree with the
    // dialog. The element comes back as the unsigned 0x9087.
    CornerTextSlots slots;
    LoadCornerTextSlots(QStringLiteral("NMDetails"), [&](const QString& s, const QString& k) {
        return profile.GetProfileString(s, k, QString());
    }, slots);
    EXPECT_EQ(slots[5], (CornerTextSlot{QStringLiteral("Seq: "), 0x0019, 0x9087, QStringLiteral(" |end")}));
}

// A bar in a prefix would end the prefix in the stored value: it is refused.
TEST_F(DefaultAnnotationsTest, APrefixRefusesTheBar)
{
    CDlgDefaultAnnotations dialog(profile);
    // Only the bar is dropped; the characters typed before and after it go in, so "k|V: " ends as
    // "kV: ".
    Type(dialog, 4, 1, QStringLiteral("k|V: "));
    EXPECT_EQ(dialog.SlotList()->CellText(4, 1), QStringLiteral("kV: "));
    // Pasted text loses its bars too.
    MCListDetails* list = dialog.SlotList();
    list->m_nEditRow = 4;
    list->m_nEditColumn = 1;
    list->EditCell();
    ASSERT_NE(list->Editor(), nullptr);
    // setText sends no key events, so a bar gets into the box this way and has to be gone once the
    // edit is committed.
    list->Editor()->setText(QStringLiteral("a|b"));
    list->Commit();
    EXPECT_EQ(list->CellText(4, 1), QStringLiteral("ab"));
    dialog.accept();
    EXPECT_EQ(profile.values["CTDetails/5"], QStringLiteral("ab|24|96|"));
}

TEST_F(DefaultAnnotationsTest, MovedSlotsAreSavedUnderTheirNewNumbers)
{
    CDlgDefaultAnnotations dialog(profile);
    Select(dialog, 4);
    EXPECT_TRUE(dialog.Button(CDlgDefaultAnnotations::kClearId)->isEnabled());
    dialog.findChild<QPushButton*>(ControlName(8032))->click();  // First
    EXPECT_EQ(dialog.SlotList()->FirstSelectedRow(), 0);
    // The number cell travels with its row and still says 5, while saving goes by position: the
    // row is written under key 1.
    EXPECT_EQ(Row(dialog, 0), (QStringList{"5", "kV: ", "0018", "0060", ""}));
    dialog.MoveSlot(RowMove::Previous);  // already at the top
    EXPECT_EQ(dialog.SlotList()->FirstSelectedRow(), 0);
    // Rows 10 to 12 are all empty CT slots, so moves among them leave the saved text alike. Only
    // the selected row can show that Last did nothing and Previous went up one.
    Select(dialog, 12);
    dialog.MoveSlot(RowMove::Last);      // already at the end
    dialog.MoveSlot(RowMove::Previous);
    EXPECT_EQ(dialog.SlotList()->FirstSelectedRow(), 11);
    dialog.accept();
    const QStringList saved = StoredSection(profile, QStringLiteral("CTDetails"));
    // Row 4 went to the top and the four rows above it moved down by one, so key 2 holds the old
    // first line and key 5 the empty slot that was fourth.
    EXPECT_EQ(saved[0], QStringLiteral("kV: |24|96|"));
    EXPECT_EQ(saved[1], QStringLiteral("|8|128|"));
    EXPECT_EQ(saved[4], QStringLiteral("|0|0|"));
}

// A modality change asks to save only when the list says something else than was read.
TEST_F(DefaultAnnotationsTest, AModalityChangeAsksOnlyAfterARealChange)
{
    // Always answers (0018, 1151), the tag row 5 already has in the CT defaults (24|4433). The
    // same pick is therefore a change for row 0 and none for row 5.
    GetHeaderViewers().pickFromDictionary = [](std::optional<HeaderTag>, QWidget*) {
        return std::optional<HeaderTag>(HeaderTag{0x0018, 0x1151});
    };
    const struct {
        const char* what;
        std::function<void(CDlgDefaultAnnotations&)> action;
        bool asks;
    } cases[] = {
        {"double click without typing", [](CDlgDefaultAnnotations& d) { Type(d, 4, 1, QStringLiteral("kV: ")); }, false},
        {"typed prefix", [](CDlgDefaultAnnotations& d) { Type(d, 4, 1, QStringLiteral("Tube: ")); }, true},
        {"tag pick", [](CDlgDefaultAnnotations& d) { Select(d, 0); d.OnBnClickedTagList(); }, true},
        {"same tag picked", [](CDlgDefaultAnnotations& d) { Select(d, 5); d.OnBnClickedTagList(); }, false},
        {"move", [](CDlgDefaultAnnotations& d) { Select(d, 4); d.MoveSlot(RowMove::Next); }, true},
        {"move and back", [](CDlgDefaultAnnotations& d) {
             // The two moves cancel out. The list is compared with what was read, so having been
             // edited is not enough to make the dialog ask.
             Select(d, 4);
             d.MoveSlot(RowMove::Next);
             d.MoveSlot(RowMove::Previous);
         }, false},
        {"clear", [](CDlgDefaultAnnotations& d) { Select(d, 0); d.OnBnClickedClear(); }, true},
        {"clear an empty slot", [](CDlgDefaultAnnotations& d) { Select(d, 3); d.OnBnClickedClear(); }, false},
    };
    for (const auto& c : cases) {
        prompter.messages.clear();
        // No discards the edits, so the profile stays empty and each case starts from the same
        // built-in lines.
        prompter.answer = IDNO;
        CDlgDefaultAnnotations dialog(profile);
        c.action(dialog);
        ChooseModality(dialog, QStringLiteral("MR"));
        EXPECT_EQ(prompter.messages.size(), c.asks ? 1 : 0) << c.what;
        if (c.asks) {
            EXPECT_EQ(prompter.messages.value(0), QStringLiteral("Do you wish to save the changes?   "));
            EXPECT_EQ(prompter.icons.back(), MessageIcon::Question);
        }
        // "TR: " is a built-in MR prefix: the switch goes ahead whether or not the question was
        // asked.
        EXPECT_EQ(Row(dialog, 4)[1], QStringLiteral("TR: ")) << c.what;
    }
    // Checked after all the cases, so it also shows that a switch without a question writes
    // nothing.
    EXPECT_TRUE(profile.values.empty()) << "No saves nothing";
}

// Nothing reaches the settings before OK, except a save confirmed at a modality change, which
// Cancel keeps.
TEST_F(DefaultAnnotationsTest, TheSettingsChangeOnlyOnOkOrAConfirmedSave)
{
    {
        CDlgDefaultAnnotations dialog(profile);
        Type(dialog, 4, 1, QStringLiteral("Tube: "));
        Select(dialog, 0);
        dialog.OnBnClickedClear();
        dialog.reject();
    }
    EXPECT_TRUE(profile.values.empty());
    {
        // Yes at the modality change saves the CT edit at once. The MR edit made after it is then
        // dropped by Cancel.
        prompter.answer = IDYES;
        CDlgDefaultAnnotations dialog(profile);
        Type(dialog, 4, 1, QStringLiteral("Tube: "));
        ChooseModality(dialog, QStringLiteral("MR"));
        Type(dialog, 4, 1, QStringLiteral("Repetition: "));
        dialog.reject();
    }
    EXPECT_EQ(profile.values["CTDetails/5"], QStringLiteral("Tube: |24|96|"));
    // count is used because operator[] would add the missing key to the profile it is checking.
    EXPECT_EQ(profile.values.count("MRDetails/5"), 0u);
    {
        // The CT lines now come from the stored section and are not edited, so only the MR edit is
        // left for OK to save.
        CDlgDefaultAnnotations dialog(profile);
        ChooseModality(dialog, QStringLiteral("MR"));
        Type(dialog, 4, 1, QStringLiteral("Repetition: "));
        dialog.accept();
    }
    // Just the prefix was typed; the tag (0018, 0080), 24|128 in decimal, and the suffix " ms" are
    // the built-in ones of that row.
    EXPECT_EQ(profile.values["MRDetails/5"], QStringLiteral("Repetition: |24|128| ms"));
}

TEST_F(DefaultAnnotationsTest, TagListStartsOnTheRowsTagAndWritesTheChosenOne)
{
    CDlgDefaultAnnotations dialog(profile);
    Select(dialog, 4);
    EXPECT_FALSE(dialog.Button(CDlgDefaultAnnotations::kTagListId)->isEnabled()) << "no dictionary to reach";

    std::vector<std::optional<HeaderTag>> presets;
    std::optional<HeaderTag> answer = HeaderTag{0x0028, 0x0030};
    // Holds presets and answer by reference, so a later change of answer alters what the next pick
    // returns.
    GetHeaderViewers().pickFromDictionary = [&](std::optional<HeaderTag> preset, QWidget*) {
        presets.push_back(preset);
        return answer;
    };
    // Row 4 is already selected, so another row is chosen first to give the dialog a selection
    // change now that the dictionary can be reached.
    Select(dialog, 3);
    Select(dialog, 4);
    ASSERT_TRUE(dialog.Button(CDlgDefaultAnnotations::kTagListId)->isEnabled());
    dialog.Button(CDlgDefaultAnnotations::kTagListId)->click();
    EXPECT_EQ(Row(dialog, 4), (QStringList{"5", "kV: ", "0028", "0030", ""}));
    Select(dialog, 3);
    answer = std::nullopt;  // cancelled: the row stays
    dialog.OnBnClickedTagList();
    EXPECT_EQ(Row(dialog, 3), (QStringList{"4", "", "", "", ""}));
    // The first pick started on the tag row 4 had before it was replaced. An empty slot passes no
    // preset rather than (0000, 0000).
    EXPECT_EQ(presets, (std::vector<std::optional<HeaderTag>>{HeaderTag{0x0018, 0x0060}, std::nullopt}));
}

TEST_F(DefaultAnnotationsTest, ARowsToolTipNamesItsTag)
{
    CDlgDefaultAnnotations dialog(profile);
    EXPECT_EQ(dialog.SlotToolTip(4), QStringLiteral("(0018, 0060), DS, KVP"));
    EXPECT_EQ(dialog.SlotToolTip(0), QStringLiteral("(0008, 0080), LO, Institution Name"));
    EXPECT_EQ(dialog.SlotToolTip(3), QString());   // an empty slot
    // Rows run from 0 to 12, so 13 is the first one past the end and gives an empty tooltip.
    EXPECT_EQ(dialog.SlotToolTip(13), QString());  // no row
}
