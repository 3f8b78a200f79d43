// Options > Tiles Layout... on the frames' and the series' views: the grid applied at every
// click, the six keys of the view's own section after OK and after Cancel, a grid set elsewhere
// shown as the user's, and the tile selection dialog's entries and picks.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/CDlgTilesLayout.h"
#include "ui/AppServices.h"
#include "ui/CommandIds.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"
#include "views/ImageView.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <map>

namespace {

// Runs the tiles layout command while the prompter's callback plays the user: it fills the dialog,
// clicks controls by their numeric ids and returns the dialog's result. The tests then compare the
// grid the view holds with what the profile stores. These two section names keep the series view
// and the image view apart, so a change in one must not show up in the other.
const QString kSeriesSection = QStringLiteral("SeriesView Tiles Layout");
const QString kImageSection = QStringLiteral("ImageView Tiles Layout");

class TilesLayoutTest : public AppFixture {
protected:
    // Reads the six keys back through the application's profile. A key that was not stored comes
    // back as -99, which cannot be confused with -1, the value stored in Layout for a user-defined
    // grid.
    std::map<QString, int> Keys(const QString& section)
    {
        std::map<QString, int> keys;
        for (const char* key : {"Layout", "Rows", "Columns", "User Defined", "User Rows", "User Columns"})
            keys[QString::fromLatin1(key)] = AppServices().GetProfileInt(section, QString::fromLatin1(key), -99);
        return keys;
    }
    // The casts turn the layout's counts into ints, so that the pair compares directly with
    // literals such as std::pair{3, 2}, rows first.
    std::pair<int, int> Grid(const CImageView& view) { return {int(view.Layout().m_nRows), int(view.Layout().m_nColumns)}; }
    // Index 0 is the button with id 1521 and index 15 the one with id 1536. The order is not row
    // by row: 3 x 2 is index 7, while 2 x 4 is index 10.
    bool Pressed(QDialog& d, int index) { return Control<QPushButton>(d, 1521 + index)->isChecked(); }
    // The cast is unchecked and needs the frame's central widget, so call this after Start().
    COrvekDicomView& Tabs() { return *static_cast<COrvekDicomView*>(Frame().centralWidget()); }
};

TEST_F(TilesLayoutTest, SeriesViewGridAppliedAtOnceStoredOnOkRestoredOnCancel)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    CSeriesView& view = *Tabs().SeriesView();
    // The command acts on the current tab, so the series view has to be in front before its state
    // is read or it is run.
    Tabs().setCurrentWidget(&view);
    ASSERT_TRUE(Commands().State(cmd::OptionsTilesLayout).enabled);
    ASSERT_EQ(Grid(view), (std::pair{2, 4}));

    // No stored settings: 2 x 4 pressed, user grid off at 2 x 4. The 3 x 2 button applies at
    // once; OK stores it.
    prompter.modal = [&](QDialog& d) {
        // The callback receives a plain QDialog. The cast holds because the tiles layout command
        // is what runs while this callback is installed.
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        EXPECT_TRUE(Pressed(d, 10));
        EXPECT_FALSE(Control<QCheckBox>(d, 6503)->isChecked());
        EXPECT_EQ(Control<MCEditDisabled>(d, 7001)->text(), QStringLiteral("2"));
        EXPECT_EQ(Control<MCEditDisabled>(d, 7005)->text(), QStringLiteral("4"));
        EXPECT_EQ(Control<QPushButton>(d, 1528)->toolTip(), QStringLiteral("3x2"));
        Click(d, 1528);
        // Checked while the dialog is still open: the view has to change at the click, before OK.
        EXPECT_EQ(Grid(view), (std::pair{3, 2}));
        EXPECT_EQ(view.Layout().TileCount(), 6);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    // Layout holds the button's index: 1528 - 1521 = 7. A preset leaves the user's own grid alone,
    // so User Rows and User Columns keep 2 and 4.
    EXPECT_EQ(Keys(kSeriesSection), (std::map<QString, int>{{"Layout", 7}, {"Rows", 3}, {"Columns", 2}, {"User Defined", 0}, {"User Rows", 2}, {"User Columns", 4}}));
    EXPECT_EQ(Keys(kImageSection)["Layout"], -99) << "the other view's section is untouched";

    // Cancel after changes: the stored 3 x 2 comes back and nothing is written.
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        // The dialog opens on the stored choice, index 7, no longer on the initial 2 x 4.
        EXPECT_TRUE(Pressed(d, 7));
        Click(d, 1536);
        EXPECT_EQ(Grid(view), (std::pair{4, 4}));
        Click(d, 2);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    EXPECT_EQ(Grid(view), (std::pair{3, 2}));
    // The 4 x 4 button would have stored 15 here, so 7 shows that Cancel left the key as it was.
    EXPECT_EQ(Keys(kSeriesSection)["Layout"], 7);

    // User Defined releases every button, clearing it presses the remembered one; OK with the
    // box ticked stores the layout as -1.
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        // Each click on the check box toggles it: on here, off at the second click, on again at
        // the third, which leaves the user's grid active for the spin buttons below.
        Click(d, 6503);
        for (int i = 0; i < 16; ++i)
            EXPECT_FALSE(Pressed(d, i)) << i;
        Click(d, 6503);
        EXPECT_TRUE(Pressed(d, 7));
        Click(d, 6503);
        auto* rows = Control<MCSpinButton>(d, 6003);
        // Ten clicks are more than the range needs. The rows go from 2 to 8 in six steps and the
        // other four change nothing; the columns go from 4 to 1 in three.
        for (int i = 0; i < 10; ++i)
            rows->UpButton()->click();
        EXPECT_EQ(Control<MCEditDisabled>(d, 7001)->text(), QStringLiteral("8")) << "stops at 8";
        auto* columns = Control<MCSpinButton>(d, 6004);
        for (int i = 0; i < 10; ++i)
            columns->DownButton()->click();
        EXPECT_EQ(Control<MCEditDisabled>(d, 7005)->text(), QStringLiteral("1")) << "stops at 1";
        EXPECT_EQ(Grid(view), (std::pair{8, 1}));
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    Tabs().setCurrentIndex(2);
    EXPECT_FALSE(Commands().State(cmd::OptionsTilesLayout).enabled) << "the multiplanar view lays out its own tiles";
    // Rows and Columns still hold the last preset, 3 x 2, beside the user's 8 x 1. Layout -1 with
    // User Defined 1 marks the user's pair as the one in use.
    EXPECT_EQ(Keys(kSeriesSection), (std::map<QString, int>{{"Layout", -1}, {"Rows", 3}, {"Columns", 2}, {"User Defined", 1}, {"User Rows", 8}, {"User Columns", 1}}));
}

TEST_F(TilesLayoutTest, GridSetElsewhereOpensAsTheUsersAndCancelKeepsIt)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    CImageView& view = *Tabs().ImageView();
    Tabs().setCurrentWidget(&view);
    // Sets the grid directly on the view, without the dialog and without writing the profile keys,
    // so the view and the stored settings disagree when the dialog opens.
    view.SetTileGrid(3, 5, 1);
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        EXPECT_TRUE(Control<QCheckBox>(d, 6503)->isChecked());
        EXPECT_EQ(Control<MCEditDisabled>(d, 7001)->text(), QStringLiteral("3"));
        EXPECT_EQ(Control<MCEditDisabled>(d, 7005)->text(), QStringLiteral("5"));
        Click(d, 2);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    EXPECT_EQ(Grid(view), (std::pair{3, 5}));

    // The user's 3 x 2 stored in the image view's own section: the dialog opens on it, a
    // preset tried and cancelled gives the six tiles back.
    AppServices().WriteProfileInt(kImageSection, QStringLiteral("User Defined"), 1);
    AppServices().WriteProfileInt(kImageSection, QStringLiteral("User Rows"), 3);
    AppServices().WriteProfileInt(kImageSection, QStringLiteral("User Columns"), 2);
    // The view gets the same 3 x 2 as the keys just written, so the dialog does not start out of
    // step. A preset button exists for 3 x 2 too, yet User Defined being 1 makes the dialog open
    // with the box ticked.
    view.SetTileGrid(3, 2, 1);
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        EXPECT_FALSE(dialog.m_bStartedOutOfStep);
        EXPECT_TRUE(Control<QCheckBox>(d, 6503)->isChecked());
        EXPECT_EQ(Control<MCEditDisabled>(d, 7001)->text(), QStringLiteral("3"));
        EXPECT_EQ(Control<MCEditDisabled>(d, 7005)->text(), QStringLiteral("2"));
        Click(d, 1521);
        EXPECT_EQ(Grid(view), (std::pair{1, 1}));
        Click(d, 2);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    EXPECT_EQ(Grid(view), (std::pair{3, 2}));
    EXPECT_EQ(view.Layout().TileCount(), 6);

    // The spins: down lowers each by one.
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgTilesLayout&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        // One step takes the rows from 3 to 2. The columns get three steps from 2: the first
        // reaches 1 and the other two are held there, giving 2 x 1.
        Control<MCSpinButton>(d, 6003)->DownButton()->click();
        Control<MCSpinButton>(d, 6004)->DownButton()->click();
        Control<MCSpinButton>(d, 6004)->DownButton()->click();
        Control<MCSpinButton>(d, 6004)->DownButton()->click();
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsTilesLayout));
    EXPECT_EQ(Grid(view), (std::pair{2, 1}));
    EXPECT_EQ(Keys(kImageSection)["User Rows"], 2);
    EXPECT_EQ(Keys(kImageSection)["User Columns"], 1);
}

// Builds the dialog directly, without the application fixture; the callback collects the picked
// tiles.
TEST(SelectTile, EntriesArePaddedAndEachPickIsHandedOver)
{
    std::vector<int> picked;
    CDlgSelectTile dialog(6, [&](int tile) { picked.push_back(tile); });
    ASSERT_TRUE(dialog.InitDialog());
    QComboBox* tiles = Control<QComboBox>(dialog, 5004);
    ASSERT_EQ(tiles->count(), 6);
    // The labels count from 1 and are padded to four characters, while the indexes and the tile
    // handed over count from 0, so index 3 is the entry for tile 4.
    EXPECT_EQ(tiles->itemText(0), QStringLiteral("   1"));
    EXPECT_EQ(tiles->itemText(5), QStringLiteral("   6"));
    EXPECT_EQ(tiles->currentIndex(), 0);
    tiles->setCurrentIndex(3);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it
    // itself. The single 3 in the list shows that moving the index alone hands nothing over.
    Q_EMIT tiles->activated(3);
    EXPECT_EQ(picked, std::vector<int>{3});
    EXPECT_EQ(dialog.m_nTile, 3);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nTile, 3);
}

} // namespace
