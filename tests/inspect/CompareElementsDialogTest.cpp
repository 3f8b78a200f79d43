// The closer looks of the file comparison: the value comparison of number elements (rows,
// numbering, texts, colours) and the sequence comparison (caption, Block entries, item pairs),
// and the elements for which either ends before it shows.
#include "RecordingPrompter.h"

#include "../dicom/DataSetBuilder.h"
#include "dicom/DicomTag.h"
#include "inspect/MCDlgCompareNumbers.h"
#include "inspect/MCDlgCompareSQ.h"
#include "inspect/MCListTags.h"
#include "inspect/TagComparisonModel.h"

#include <QColor>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testdata::Element;
using testdata::Item;
using testdata::Numbers;
using testdata::Sequence;
using testdata::Text;

namespace {

using Owned = std::unique_ptr<CDicomTag>;

// rgb() carries the alpha in its top byte, so 0xFFC0FFC0 is cut to 0xC0FFC0 for comparison with
// the tables. A cell with no brush would give black, so an expected white means that white was
// really set. The cell's item must exist, as it is used without a check.
QRgb CellColour(const QTableWidget& list, int row, int column)
{
    return list.item(row, column)->background().color().rgb() & 0xFFFFFF;
}

// The tables fix three rules at once: numbering starts at 0 for FD and at 1 for UL, SS and US; the
// colour depends on whether the whole elements agree; and a side without a value shows an empty
// text.
TEST(CompareNumbers, RowsTextsAndColours)
{
    const double halves[] = {0.5, -2};
    // The table owns the elements through its unique pointers, while the dialogs get plain
    // pointers to them. An empty caption means that the title is not checked for that case.
    const struct {
        const char* what;
        Owned left;
        Owned right;
        QString caption;
        std::vector<std::array<const char*, 3>> rows;
        QRgb leftColour;
        QRgb rightColour;
    } cases[] = {
        {"FD counts from 0, left only", Owned(Element(0x0018, 0x9087, "FD", QByteArray(reinterpret_cast<const char*>(halves), 16))),
         nullptr, QStringLiteral("Diffusion b-value"), {{"0", "0.500000", ""}, {"1", "-2.000000", ""}}, 0xC0FFC0, 0xFFFFFF},
        {"UL with every bit set is unsigned; equal elements are white",
         Owned(Element(0x0028, 0x9001, "UL", Numbers<uint32_t>({0xFFFFFFFFu}))),
         Owned(Element(0x0028, 0x9001, "UL", Numbers<uint32_t>({0xFFFFFFFFu}))), QString(), {{"1", "4294967295", "4294967295"}},
         0xFFFFFF, 0xFFFFFF},
        {"SS right only", nullptr, Owned(Element(0x0028, 0x0106, "SS", Numbers<int16_t>({-2, 7}))),
         QStringLiteral("Smallest Image Pixel Value"), {{"1", "", "-2"}, {"2", "", "7"}}, 0xFFFFFF, 0xC0FFFF},
        {"differing elements are light red on every value, agreeing or not",
         Owned(Element(0x0018, 0x1310, "US", Numbers<uint16_t>({1, 2, 3}))),
         Owned(Element(0x0018, 0x1310, "US", Numbers<uint16_t>({1, 2}))), QStringLiteral("Acquisition Matrix"),
         {{"1", "1", "1"}, {"2", "2", "2"}, {"3", "3", ""}}, 0xFFC0C0, 0xFFC0C0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog must leave both elements to the table, which frees them at the end of the
        // test.
        MCDlgCompareNumbers dialog(c.left.get(), c.right.get());
        ASSERT_FALSE(dialog.EndedAtInit());
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(dialog.windowTitle(), c.caption);
        }
        const QTableWidget& list = *dialog.ValueList();
        // The count is asserted because the loop below indexes the expected rows by the list's row
        // number.
        ASSERT_EQ(list.rowCount(), int(c.rows.size()));
        for (int row = 0; row < list.rowCount(); ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(list.item(row, column)->text(), QLatin1String(c.rows[size_t(row)][size_t(column)]));
            // The numbering column stays white even where the values beside it are coloured.
            EXPECT_EQ(CellColour(list, row, 0), QRgb(0xFFFFFF));
            EXPECT_EQ(CellColour(list, row, 1), c.leftColour);
            EXPECT_EQ(CellColour(list, row, 2), c.rightColour);
        }
    }
}

// The four pairs are no element at all, one tag with two different number types, and a text
// element alone on either side.
TEST(CompareNumbers, UnsuitableElementsEndBeforeShowing)
{
    const Owned us(Element(0x0018, 0x1310, "US", Numbers<uint16_t>({1})));
    const Owned ss(Element(0x0018, 0x1310, "SS", Numbers<int16_t>({1})));
    const Owned text(Text(0x0010, 0x0010, "PN", "A^B"));
    const struct {
        const CDicomTag* left;
        const CDicomTag* right;
    } cases[] = {{nullptr, nullptr}, {us.get(), ss.get()}, {text.get(), nullptr}, {nullptr, text.get()}};
    for (const auto& c : cases) {
        MCDlgCompareNumbers dialog(c.left, c.right);
        EXPECT_TRUE(dialog.EndedAtInit());
        // An ended dialog returns -1 from exec() at once. If it ran its modal loop instead, the
        // test would hang here.
        EXPECT_EQ(dialog.exec(), -1);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The meaning is the same in every item, so two items made with different values differ in the
// first row and agree in the second.
CDicomTag* CodeItem(const char* value)
{
    return Item({Text(0x0008, 0x0100, "SH", value), Text(0x0008, 0x0104, "LO", "Meaning")});
}

// The colours come in row order with the alpha cut off. The tests pass column 2 for the left
// values and column 4 for the right ones.
std::vector<QRgb> ValueColours(const CTagComparisonModel& model, int column)
{
    std::vector<QRgb> colours;
    for (int row = 0; row < model.rowCount(); ++row)
        colours.push_back(model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF);
    return colours;
}

TEST(CompareSequence, OneSidedSequencesAreColouredAndNamed)
{
    const Owned left(Sequence(0x0040, 0xA170, {CodeItem("1"), CodeItem("2")}));
    {
        MCDlgCompareSQ dialog(left.get(), nullptr);
        ASSERT_FALSE(dialog.EndedAtInit());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Purpose of Reference Code Sequence"));
        EXPECT_EQ(dialog.BlockCombo()->count(), 2);
        EXPECT_EQ(dialog.BlockCombo()->currentIndex(), 0);
        // There are two rows because the chosen item has two elements, not because the sequence
        // has two items. The side that exists is light green on the left, light cyan on the right.
        EXPECT_EQ(ValueColours(dialog.Model(), 2), (std::vector<QRgb>{0xC0FFC0, 0xC0FFC0}));
        EXPECT_EQ(ValueColours(dialog.Model(), 4), (std::vector<QRgb>{0xFFFFFF, 0xFFFFFF}));
        EXPECT_EQ(dialog.Model().data(dialog.Model().index(0, 4), Qt::DisplayRole).toString(), QString());
        // A double-click with the right sequence missing opens nothing.
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        int opened = 0;
        // The hook takes the place of running a dialog: it counts the call and answers IDOK, so a
        // dialog opened by mistake shows up as a count above 0 and does not block.
        prompter.modal = [&opened](QDialog&) { return ++opened, IDOK; };
        dialog.resize(900, 500);
        dialog.show();
        MCListTags& list = *dialog.List();
        // The click position comes from the laid-out list, which is why the dialog is sized and
        // shown first. A single click goes before the double-click because the list acts on the
        // row it remembers from the click.
        const QPoint centre = list.visualRect(list.model()->index(0, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(opened, 0);
    }
    // The same sequence now serves as the right side, which works because the first dialog did not
    // take it over.
    MCDlgCompareSQ rightOnly(nullptr, left.get());
    EXPECT_EQ(rightOnly.windowTitle(), QStringLiteral("Purpose of Reference Code Sequence"));
    EXPECT_EQ(ValueColours(rightOnly.Model(), 4), (std::vector<QRgb>{0xC0FFFF, 0xC0FFFF}));
}

TEST(CompareSequence, BlockEntriesCoverTheLongerSequence)
{
    const Owned left(Sequence(0x0040, 0xA170, {CodeItem("1"), CodeItem("2")}));
    const Owned right(Sequence(0x0040, 0xA170, {CodeItem("1"), CodeItem("X"), CodeItem("3"), CodeItem("4"), CodeItem("5")}));
    MCDlgCompareSQ dialog(left.get(), right.get());
    QStringList entries;
    for (int i = 0; i < dialog.BlockCombo()->count(); ++i)
        entries << dialog.BlockCombo()->itemText(i);
    // The longer side sets the number of entries: 2 items against 5 give the entries 1 to 5.
    EXPECT_EQ(entries, (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ValueColours(dialog.Model(), 2), (std::vector<QRgb>{0xFFFFFF, 0xFFFFFF}));
    // The argument counts from 0, so 1 is the entry "2". There the codes are "2" and "X", which
    // colours the first row, while the equal meanings leave the second white.
    dialog.OnSelChangeBlock(1);
    EXPECT_EQ(ValueColours(dialog.Model(), 2), (std::vector<QRgb>{0xFFC0C0, 0xFFFFFF}));
    // Index 2 is the third pair, for which the left sequence has no item. Its cells are white and
    // without text, and the right ones take the one-sided colour.
    dialog.OnSelChangeBlock(2);
    EXPECT_EQ(ValueColours(dialog.Model(), 2), (std::vector<QRgb>{0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(ValueColours(dialog.Model(), 4), (std::vector<QRgb>{0xC0FFFF, 0xC0FFFF}));
    EXPECT_EQ(dialog.Model().data(dialog.Model().index(0, 1), Qt::DisplayRole).toString(), QString());

    // A sequence without items still suits the dialog: it does not end early, it just has no
    // entries and no rows.
    const Owned empty(Sequence(0x0040, 0xA170, {}));
    MCDlgCompareSQ none(empty.get(), empty.get());
    EXPECT_FALSE(none.EndedAtInit());
    EXPECT_EQ(none.BlockCombo()->count(), 0);
    EXPECT_EQ(none.Model().rowCount(), 0);
}

TEST(CompareSequence, UnsuitableElementsEndBeforeShowing)
{
    const Owned sequence(Sequence(0x0008, 0x1140, {Item({})}));
    const Owned text(Text(0x0008, 0x1140, "LO", "x"));
    // One proper sequence is not enough: beside a text element of the same tag it is refused as
    // well.
    const struct {
        const CDicomTag* left;
        const CDicomTag* right;
    } cases[] = {{nullptr, nullptr}, {text.get(), sequence.get()}, {text.get(), nullptr}, {nullptr, text.get()}};
    for (const auto& c : cases) {
        MCDlgCompareSQ dialog(c.left, c.right);
        EXPECT_TRUE(dialog.EndedAtInit());
        EXPECT_EQ(dialog.exec(), -1);
    }
    // A string element beside a sequence: the closer look opens the sequence comparison, which
    // ends at once, so nothing is run.
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    int opened = 0;
    prompter.modal = [&opened](QDialog&) { return ++opened, IDOK; };
    // The hook must not be called for either pair: text beside a sequence, then text on both
    // sides.
    MCDlgCompareSQ::OpenCloserLook(text.get(), sequence.get(), nullptr);
    MCDlgCompareSQ::OpenCloserLook(text.get(), text.get(), nullptr);
    EXPECT_EQ(opened, 0);
}

} // namespace
