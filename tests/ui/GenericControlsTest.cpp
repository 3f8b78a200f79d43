// The controls the dialogs share: the colour picker's shared custom colours, the swatch, the
// lists edited in place and reordered by dragging, the tag-number reading, the slider edit
// and the palette menu items.
#include "RecordingPrompter.h"

#include "dicom/TagEditRules.h"
#include "pixel/BuiltinPalettes.h"
#include "ui/AppServices.h"
#include "ui/MCColorButton.h"
#include "ui/MCColorDialog.h"
#include "ui/MCDragDropListCtrl.h"
#include "ui/MCListDetails.h"
#include "ui/MCPaletteMenuItem.h"
#include "ui/MCSliderButton.h"

#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Drives the shared controls with real widgets and hand-made mouse, key and wheel events, while a
// recording prompter takes the place of the colour picker's modal loop. Row dragging and the
// slider are checked twice: first as plain functions on numbers, then through the widget that
// applies them. Cell edits follow one order: set the edit row and column, call EditCell, fill the
// editor, then commit. The custom colours live in settings and in process-wide state, so that test
// resets both before and after itself.
const QString kSection = QStringLiteral("Custom Colors");
// Passed as the default when reading, so that an absent key can be told from a stored black, which
// is 0. Colours are stored as 0x00BBGGRR and are not negative, so none equals this.
constexpr int kMissing = -12345;

// The keys of the section that hold a value.
std::vector<int> StoredKeys()
{
    // The keys are the decimal numbers 0 to 15, one for each custom colour slot, collected in
    // ascending order so that the result can be compared directly.
    std::vector<int> keys;
    for (int i = 0; i < 16; ++i)
        if (AppServices().GetProfileInt(kSection, QString::number(i), kMissing) != kMissing)
            keys.push_back(i);
    return keys;
}

// Brings the custom colours back to the state of a fresh run. Writing a null string removes a key,
// and raising the flag makes the next picker load the settings again; without it the colours
// already held in memory would be kept.
void ForgetCustomColors()
{
    for (int i = 0; i < 16; ++i)
        AppServices().WriteProfileString(kSection, QString::number(i), QString());
    g_bLoadCustomColors = true;
}

TEST(CustomColors, OnlyChangedEntriesAreWrittenAndWhiteRemovesItsKey)
{
    ForgetCustomColors();
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    bool nativeOff = false;
    prompter.modal = [&](QDialog& dialog) {
        // The cast relies on the picker handing its QColorDialog to the prompter.
        nativeOff = static_cast<QColorDialog&>(dialog).testOption(QColorDialog::DontUseNativeDialog);
        return IDCANCEL;
    };
    // Cancel yields an empty optional and not the initial blue.
    EXPECT_FALSE(MCColorDialog().DoModal(nullptr, Qt::blue).has_value());
    EXPECT_TRUE(nativeOff);
    EXPECT_TRUE(StoredKeys().empty()) << "sixteen white entries write nothing";

    prompter.modal = [](QDialog& dialog) {
        // Custom colours are static in QColorDialog and shared by its instances, so this stands
        // for the user filling slot 3. The colour picked on the next line is a separate value and
        // is what DoModal returns.
        QColorDialog::setCustomColor(3, QColor(255, 0, 0));
        static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(1, 2, 3));
        return IDOK;
    };
    EXPECT_EQ(MCColorDialog().DoModal(nullptr, Qt::blue), QColor(1, 2, 3));
    EXPECT_EQ(StoredKeys(), std::vector<int>{3});
    // Red is the lowest byte, so QColor(255, 0, 0) is stored as 0x0000FF, the reverse of the usual
    // RGB order.
    EXPECT_EQ(AppServices().GetProfileInt(kSection, QStringLiteral("3"), kMissing), 0x0000FF) << "0x00BBGGRR";

    // A second picker of the run offers the colour without reading the settings again.
    AppServices().WriteProfileInt(kSection, QStringLiteral("5"), 0x00FF00);
    // Filled inside the lambda, because what the picker offers has to be read while it is running.
    QColor offered3, offered5;
    prompter.modal = [&](QDialog&) {
        offered3 = QColorDialog::customColor(3);
        offered5 = QColorDialog::customColor(5);
        QColorDialog::setCustomColor(3, Qt::white);
        // The picker is cancelled, yet the change to slot 3 is still saved below: Cancel drops the
        // picked colour, not the edited custom colours.
        return IDCANCEL;
    };
    MCColorDialog().DoModal(nullptr, Qt::blue);
    EXPECT_EQ(offered3, QColor(255, 0, 0));
    EXPECT_EQ(offered5, QColor(Qt::white)) << "the settings are read once per run";
    EXPECT_EQ(AppServices().GetProfileInt(kSection, QStringLiteral("3"), kMissing), kMissing) << "white removes the key";
    EXPECT_EQ(AppServices().GetProfileInt(kSection, QStringLiteral("5"), kMissing), 0x00FF00) << "unchanged entries untouched";
    // Leaves no stored colour and no loaded state behind for other tests.
    ForgetCustomColors();
}

TEST(ColorButton, IsOnlyASwatchOfItsColour)
{
    MCColorButton button;
    button.resize(30, 14);
    button.setText(QStringLiteral("text is never drawn"));
    button.SetColor(QColor(10, 200, 30));
    const QImage picture = button.grab().toImage();
    // Two opposite corners and the centre of the 30 x 14 button: the corners would show a frame,
    // the centre any drawn text.
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 7), QPoint(29, 13)})
        EXPECT_EQ(picture.pixelColor(p), QColor(10, 200, 30)) << p.x() << "," << p.y();
}

// The arguments are the row count, the dragged rows and the drop row; the result lists the old row
// numbers in their new order. In the first case the rows without 1 and 3 are 0 2 4 5 6 7 8 9, and
// the dragged pair goes in after 6. Each existing row appears once, whatever the drop row is.
TEST(DraggedRows, LandInOrderAfterTheDropRow)
{
    EXPECT_EQ(DraggedRowOrder(10, {1, 3}, 6), (std::vector<int>{0, 2, 4, 5, 6, 1, 3, 7, 8, 9}));
    EXPECT_EQ(DraggedRowOrder(10, {1, 3}, 9), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9, 1, 3})) << "onto the last row: the end";
    EXPECT_EQ(DraggedRowOrder(10, {7, 8}, 1), (std::vector<int>{0, 1, 7, 8, 2, 3, 4, 5, 6, 9})) << "upwards";
    EXPECT_EQ(DraggedRowOrder(5, {1, 4}, -1), (std::vector<int>{1, 4, 0, 2, 3})) << "no drop row yet: the front";
    EXPECT_EQ(DraggedRowOrder(5, {0, 1}, 12), (std::vector<int>{2, 3, 4, 0, 1})) << "beyond the last row: the end";
    EXPECT_EQ(DraggedRowOrder(6, {3, 5}, 2), (std::vector<int>{0, 1, 2, 3, 5, 4})) << "a row already after the drop row stays first";
    EXPECT_EQ(DraggedRowOrder(4, {2, 9}, 0), (std::vector<int>{0, 2, 1, 3})) << "rows that do not exist are skipped";
}

MCDragDropListCtrl* MakePresetList(QWidget& parent, int rows)
{
    // Owned by the parent widget, so the returned pointer is valid as long as the caller's parent
    // is.
    auto* list = new MCDragDropListCtrl(&parent);
    list->setColumnCount(3);
    for (int i = 0; i < rows; ++i)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("row%1").arg(i), QString::number(i), QStringLiteral("7")}));
    list->resize(300, 400);
    return list;
}

TEST(DragDropList, MovedRowsKeepTheirTextsAndSelection)
{
    QWidget parent;
    MCDragDropListCtrl* list = MakePresetList(parent, 10);
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    list->MoveRows({1, 3}, 6);
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << list->CellText(i, 0);
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("row0 row2 row4 row5 row6 row1 row3 row7 row8 row9"));
    // The second column still says 1, so the whole row moved and not just its name.
    EXPECT_EQ(list->CellText(5, 1), QStringLiteral("1"));
    EXPECT_TRUE(list->topLevelItem(5)->isSelected());
    EXPECT_TRUE(list->topLevelItem(6)->isSelected());
    // A count of two shows that nothing at the old positions 1 and 3 stayed selected.
    EXPECT_EQ(list->selectedItems().size(), 2);
}

TEST(DragDropList, DraggingWithTheMouseDropsAfterTheRowUnderTheCursor)
{
    QWidget parent;
    MCDragDropListCtrl* list = MakePresetList(parent, 4);
    parent.show();
    QSignalSpy begun(list, &MCDragDropListCtrl::DragBegun);
    // The row is selected before the press, since the selected rows are what the drag is to carry.
    list->topLevelItem(0)->setSelected(true);
    QWidget* viewport = list->viewport();
    const QPoint from = list->visualItemRect(list->topLevelItem(0)).center();
    const QPoint to = list->visualItemRect(list->topLevelItem(2)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // A move is caused by no button, hence NoButton, but reports the left one as held, which marks
    // it as part of a drag. This move leaves the starting point by 20 pixels; the next one reaches
    // row 2.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 20)), viewport->mapToGlobal(QPointF(from + QPoint(0, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent over(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &over);
    EXPECT_TRUE(list->IsDragging());
    EXPECT_EQ(list->DropRow(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(list->IsDragging());
    // Two moves were sent, but the start of the drag is announced once.
    EXPECT_EQ(begun.count(), 1);
    // Row 0 dropped on row 2 goes after it, giving row1, row2, row0, row3.
    EXPECT_EQ(list->CellText(2, 0), QStringLiteral("row0"));
    EXPECT_EQ(list->CellText(0, 0), QStringLiteral("row1"));
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());
    EXPECT_FALSE(list->topLevelItem(1)->isSelected()) << "the drop row's highlight is undone";
}

// Opens an edit on the cell, types the text and commits with Enter.
void EditAndCommit(MCInPlaceEditList& list, int row, int column, const QString& text)
{
    // EditCell takes its cell from these two fields, so they must be set before the call.
    list.m_nEditRow = row;
    list.m_nEditColumn = column;
    list.EditCell();
    // A failed ASSERT leaves this helper and not the calling test, but it does keep the lines
    // below from using a null editor.
    ASSERT_NE(list.Editor(), nullptr) << row << "," << column;
    list.Editor()->setText(text);
    // Commits by a direct call without a key event; the handling of the Enter keys has its own
    // test.
    list.Commit();
    EXPECT_EQ(list.Editor(), nullptr);
}

TEST(DragDropList, EditedCellsAreNamesOrWholeNumbers)
{
    QWidget parent;
    MCDragDropListCtrl* list = MakePresetList(parent, 3);
    parent.show();
    // Number columns keep the leading integer, so 12abc becomes 12; an empty cell or one without a
    // number becomes 0. Column 0 holds the name and is not converted.
    EditAndCommit(*list, 0, 1, QStringLiteral("12abc"));
    EXPECT_EQ(list->CellText(0, 1), QStringLiteral("12"));
    EditAndCommit(*list, 0, 2, QString());
    EXPECT_EQ(list->CellText(0, 2), QStringLiteral("0"));
    EditAndCommit(*list, 1, 2, QStringLiteral("abc"));
    EXPECT_EQ(list->CellText(1, 2), QStringLiteral("0"));
    EditAndCommit(*list, 0, 0, QStringLiteral(" Lung % "));
    EXPECT_EQ(list->CellText(0, 0), QStringLiteral(" Lung % ")) << "names are kept as typed";
    EditAndCommit(*list, 1, 0, QString());
    EXPECT_EQ(list->topLevelItemCount(), 2) << "clearing a name deletes its row";
    // The former row 2 has moved up to index 1, which shows that the cleared row was the one
    // removed.
    EXPECT_EQ(list->CellText(1, 0), QStringLiteral("row2"));
}

// Enter in a cell's edit box commits the cell and leaves the dialog open: the default button
// of the dialog around the list does not fire.
TEST(InPlaceEditList, EnterCommitsTheCellWithoutClosingTheDialog)
{
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // As the default button, OK would be clicked by an Enter key that reached the dialog, and the
    // click would close it through accept.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* list = new MCListDetails(&dialog);
    list->setColumnCount(5);
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("1"), QString(), QString(), QString(), QString()}));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Covers the main Enter key and the one on the keypad. In the second pass the cell already
    // holds the text of the first, so the equal result also shows that typing replaces the old
    // content instead of adding to it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        list->m_nEditRow = 0;
        list->m_nEditColumn = 1;
        list->EditCell();
        ASSERT_NE(list->Editor(), nullptr);
        QTest::keyClicks(list->Editor(), QStringLiteral("kV: "));
        QTest::keyClick(list->Editor(), key);
        EXPECT_EQ(list->Editor(), nullptr);
        EXPECT_EQ(list->CellText(0, 1), QStringLiteral("kV: "));
    }
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(DragDropList, TheWheelEndsAnOpenEditFirst)
{
    QWidget parent;
    MCDragDropListCtrl* list = MakePresetList(parent, 40);
    parent.show();
    list->m_nEditRow = 0;
    list->m_nEditColumn = 1;
    list->EditCell();
    ASSERT_NE(list->Editor(), nullptr);
    // An angle delta of -120 is one notch of a common wheel, turned towards the user. It goes to
    // the viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_EQ(list->Editor(), nullptr);
    // EndEdit also returns true when no edit is open, so callers need not check for an editor
    // first.
    EXPECT_TRUE(list->EndEdit()) << "nothing left to end";
}

TEST(ListDetails, TagColumnsShowFourHexDigitsOtherColumnsAsTyped)
{
    // Columns 2 and 3 hold tag numbers: prefix and suffix are dropped, short input is padded to
    // four digits and letters become capitals. Text without hex digits is stored as empty and not
    // as 0000. Columns 1 and 4 keep percent signs and blanks untouched.
    const struct {
        int column;
        const char* typed;
        const char* shown;
    } cases[] = {
        {2, "0x0028", "0028"}, {2, "28", "0028"}, {3, "7fe0H", "7FE0"}, {2, "0x", ""}, {3, "", ""},
        {3, "zz", ""}, {1, "%d mm", "%d mm"}, {4, " % ", " % "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCListDetails::StoredText(c.column, QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown))
            << c.column << " " << c.typed;

    QWidget parent;
    auto* list = new MCListDetails(&parent);
    list->setColumnCount(5);
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("1"), QString(), QString(), QString(), QString()}));
    parent.show();
    list->m_nEditRow = 0;
    list->m_nEditColumn = 0;
    list->EditCell();
    EXPECT_EQ(list->Editor(), nullptr) << "column 0 is not edited";
    EditAndCommit(*list, 0, 2, QStringLiteral("0x0028"));
    EXPECT_EQ(list->CellText(0, 2), QStringLiteral("0028"));
}

TEST(TagNumberText, ReadsThePlainPrefixedAndSuffixedForms)
{
    // The digits are hexadecimal even without a prefix, so 0010 is 16. Four digits are required
    // here: 0x10 is refused with -1, although a list cell would pad such short input.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"0010", 16}, {"0x0010", 16}, {"0010H", 16}, {"0x10", -1}, {"", -1}, {"0x", -1},
        {"7FE0", 0x7FE0}, {"7fe0h", 0x7FE0}, {"G1", -1}, {"0xFFFF", 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTagNumberText(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(SliderArithmetic, FollowsTheTrackOfOneHundredPixels)
{
    using namespace SliderArithmetic;
    // The thumb is the value's share of the range in pixels: (9 - 0) x 100 / (9 - 0) = 100.
    EXPECT_EQ(Thumb(9, 0, 9), 100);
    // The track begins 12 pixels into the popup, so x = 12 is thumb 0 and x = 62 is thumb 50.
    // Positions outside the track are clamped to 0 and 100.
    EXPECT_EQ(ValueAtThumb(ThumbAt(12), 0, 9), 0);
    EXPECT_EQ(ValueAtThumb(ThumbAt(62), 0, 9), 4) << "9 x 50 / 100 = 4.5, truncated";
    EXPECT_EQ(ThumbAt(500), 100);
    EXPECT_EQ(ThumbAt(-5), 0);
    // With equal limits the share would be a division by zero, so the thumb stays at the start.
    EXPECT_EQ(Thumb(3, 5, 5), 0) << "an empty range";
    EXPECT_EQ(ButtonWidth(20), 16);
    // Text without a number opens at 0, not at the lower limit -5. A leading number is used but
    // clamped: 42x reads as 42 and becomes 9.
    EXPECT_EQ(OpeningValue(QStringLiteral("abc"), -5, 5), 0);
    EXPECT_EQ(OpeningValue(QStringLiteral("42x"), 0, 9), 9);
    // The results are 0 for a number in range, 1 for one out of range, 2 for text that is no
    // number and 3 for a lone sign, which may be the start of a number. A trailing blank is
    // tolerated.
    const struct {
        const char* text;
        int result;
    } texts[] = {{"5", 0}, {"12", 1}, {"-", 3}, {"+", 3}, {"7a", 2}, {"7 ", 0}, {"", 2}, {"--", 2}};
    for (const auto& t : texts)
        EXPECT_EQ(ValidateText(QString::fromLatin1(t.text), 0, 9), t.result) << t.text;
    // Red grows by a tenth of itself and is capped: 240 + 24 = 264 becomes 255. For 100 it is 110,
    // and the other two get 100 + 110 / 10 = 111.
    EXPECT_EQ(Background(QColor(240, 240, 240)), QColor(255, 255, 255));
    EXPECT_EQ(Background(QColor(100, 100, 100)), QColor(110, 111, 111)) << "green and blue add a tenth of the new red";
}

TEST(SliderButton, TypingOutOfRangeSelectsTheTextAndALoneSignIsKept)
{
    QWidget parent;
    auto* slider = new MCSliderButton(&parent);
    slider->m_nMax = 9;
    parent.show();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_1);
    EXPECT_TRUE(slider->selectedText().isEmpty());
    // The text 12 is above the maximum of 9, so it is selected as a whole and the next key
    // overwrites it.
    QTest::keyClick(slider, Qt::Key_2);
    EXPECT_EQ(slider->selectedText(), QStringLiteral("12"));
    QTest::keyClick(slider, Qt::Key_Minus);
    EXPECT_EQ(slider->text(), QStringLiteral("-")) << "the next key replaced the selected text";
    EXPECT_TRUE(slider->selectedText().isEmpty());
    QTest::keyClick(slider, Qt::Key_Space);
    EXPECT_EQ(slider->text(), QStringLiteral("-")) << "a space is ignored";
}

TEST(SliderButton, ThePopupSendsValuesAndItsClosingWithTheControlId)
{
    QWidget parent;
    auto* slider = new MCSliderButton(&parent);
    // The id sent with the signals is the number in the object name, so 33120 is expected below.
    slider->setObjectName(QStringLiteral("id33120"));
    slider->m_nMax = 9;
    slider->setText(QStringLiteral("9"));
    parent.show();
    QSignalSpy values(slider, &MCSliderButton::SliderValue);
    QSignalSpy closings(slider, &MCSliderButton::SliderClosed);

    QTest::keyClick(slider, Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier);
    MCSliderPopup* popup = slider->Popup();
    ASSERT_NE(popup, nullptr) << "Ctrl and the keypad's period open the slider";
    // The width is the track of 100 pixels plus 12 on either side.
    EXPECT_EQ(popup->size(), QSize(124, 20));
    EXPECT_EQ(popup->m_nThumb, 100);
    EXPECT_TRUE(slider->DropButton()->isDown());
    QTest::mouseMove(popup, QPoint(62, 10));
    // Built by hand so that the left button is reported as held. At x = 62 the thumb is 50, and 9
    // x 50 / 100 = 4.5 truncates to 4.
    QMouseEvent drag(QEvent::MouseMove, QPointF(62, 10), popup->mapToGlobal(QPointF(62, 10)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(popup, &drag);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 4);
    EXPECT_EQ(values[0][1].toInt(), 33120);
    EXPECT_EQ(slider->m_nValue, 4);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_EQ(slider->m_nValue, 6) << "one unit per arrow";
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_EQ(closings.count(), 1);
    // Escape closes with the value reached, 6, and does not go back to the 9 the slider was opened
    // with.
    EXPECT_EQ(closings[0][0].toInt(), 6);
    EXPECT_FALSE(slider->DropButton()->isDown());
}

TEST(SliderButton, SwitchingToAnotherApplicationClosesThePopupWithItsValue)
{
    QWidget parent;
    auto* slider = new MCSliderButton(&parent);
    slider->m_nMax = 50;
    slider->setText(QStringLiteral("20"));
    parent.show();
    QSignalSpy closings(slider, &MCSliderButton::SliderClosed);
    slider->OpenSlider();
    ASSERT_NE(slider->Popup(), nullptr);
    // Emitted directly, so the test needs no second application to take the focus.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    ASSERT_EQ(closings.count(), 1);
    // Nothing was moved, so the closing reports the value read from the text on opening.
    EXPECT_EQ(closings[0][0].toInt(), 20);
}

TEST(PaletteMenuItem, ShowsTheStripOfItsPalette)
{
    QMenu menu;
    auto* command = menu.addAction(QStringLiteral("&Hotiron"));
    // The palette index is the distance from the first palette command, here 8. The second
    // action's name lies outside the palette commands and must keep its place.
    command->setObjectName(QStringLiteral("cmd%1").arg(kFirstPaletteCommand + 8));
    auto* other = menu.addAction(QStringLiteral("Other"));
    other->setObjectName(QStringLiteral("cmd32800"));
    EXPECT_EQ(ReplacePaletteCommands(menu), 1);
    ASSERT_EQ(menu.actions().size(), 2);
    // The new item takes the position of the old action, so the order of the menu is unchanged.
    auto* item = qobject_cast<MCPaletteMenuItem*>(menu.actions()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menu.actions()[1], other);
    EXPECT_EQ(item->Palette(), g_BuiltinPalettes[8].table);

    QWidget holder;
    QWidget* widget = item->requestWidget(&holder);
    ASSERT_NE(widget, nullptr);
    // One pixel column for each of the 256 palette entries, with 3 x 16 + 17 = 65 more for the
    // space around the strip.
    EXPECT_EQ(widget->size(), QSize(3 * 16 + 256 + 17, 32));
    const QImage picture = widget->grab().toImage();
    // The strip starts at x = 59, so entry 0 is drawn there and entry 255 at x = 314.
    const int left = 1 + 5 + 3 * 16 + 5;
    for (int i : {0, 100, 255}) {
        // Each entry takes four bytes, of which the first three are red, green and blue, so entry
        // 100 begins at byte 400.
        const uint8_t* entry = &g_BuiltinPalettes[8].table[4 * i];
        EXPECT_EQ(picture.pixelColor(left + i, 16), QColor(entry[0], entry[1], entry[2])) << "entry " << i;
        EXPECT_EQ(picture.pixelColor(left + i, 4), QColor(entry[0], entry[1], entry[2])) << "24 high, centred";
    }
    // A strip 24 high, centred in 32, covers rows 4 to 27; row 2 lies above it and shows the
    // menu's background.
    EXPECT_NE(picture.pixelColor(left + 10, 2), picture.pixelColor(left + 10, 16));
    // The spy watches the original action: although replaced in the menu, it must stay alive and
    // fire when the strip is clicked, so existing connections keep working.
    QSignalSpy triggered(command, &QAction::triggered);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 16));
    EXPECT_EQ(triggered.count(), 1);

    QMenu plain;
    plain.addAction(QStringLiteral("Nothing"))->setObjectName(QStringLiteral("cmd32800"));
    // The return value counts the replaced actions; a menu without palette commands gives 0 and
    // stays as it was.
    EXPECT_EQ(ReplacePaletteCommands(plain), 0);
    EXPECT_EQ(plain.actions().size(), 1);
}

}  // namespace
