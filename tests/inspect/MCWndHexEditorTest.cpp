// The hexadecimal window driven through its events: typing nibbles and characters, keys,
// mouse selection, deletion, the value readers, range selection and what it paints.
#include "HexWindowTestSupport.h"

#include <QImage>
#include <QResizeEvent>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using hextest::Window;

// Each byte holds its index plus the first value, so a test can tell bytes apart by content.
// Values wrap after 255: with a first value of 0, byte 256 holds 0 again.
std::vector<uint8_t> Bytes(size_t count, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(HexWindow, TypedDigitsChangeExactlyTheNibblesTyped)
{
    Window w(true);
    w.Give(std::vector<uint8_t>(20, 0x00));
    hextest::Click(w.window, 0, false);
    ASSERT_EQ(w.window.m_nCaret, 0u);
    // The first digit sets the high nibble and the second the low one. Only then does the caret
    // move on.
    hextest::Type(w.window, QStringLiteral("aB"));
    EXPECT_EQ(w.window.m_pData[0], 0xAB);
    EXPECT_EQ(w.window.m_nCaret, 1u);
    hextest::Type(w.window, QStringLiteral("7g"));  // g is no digit: only the high nibble changed
    EXPECT_EQ(w.window.m_pData[1], 0x70);
    EXPECT_EQ(w.window.m_nCaret, 1u);
    for (uint32_t i = 2; i < 20; ++i)
        EXPECT_EQ(w.window.m_pData[i], 0x00) << i;

    // Byte 1 was left half typed. The click starts afresh, so F goes into the high nibble of byte
    // 19.
    hextest::Click(w.window, 19, false);
    hextest::Type(w.window, QStringLiteral("F1"));
    EXPECT_EQ(w.window.m_pData[19], 0xF1);
    EXPECT_EQ(w.window.m_nCaret, 19u); // the last byte keeps the caret

    hextest::Click(w.window, 5, true);
    hextest::Type(w.window, QStringLiteral("{"));
    // The character pane refuses the brace, 0x7B, and leaves the caret in place, so the Q that
    // follows goes into the same byte.
    EXPECT_EQ(w.window.m_pData[5], 0x00);
    hextest::Type(w.window, QStringLiteral("Q"));
    EXPECT_EQ(w.window.m_pData[5], 0x51);
    EXPECT_EQ(w.window.m_nCaret, 6u);
}

TEST(HexWindow, AfterALayoutChangeTheNextDigitIsAHighNibble)
{
    Window w(true);
    w.Give(std::vector<uint8_t>(32, 0x00));
    hextest::Click(w.window, 3, false);
    // Leaves byte 3 half typed: without the resize, the next digit would go into its low nibble.
    hextest::Type(w.window, QStringLiteral("1"));
    EXPECT_EQ(w.window.m_pData[3], 0x10);
    w.window.resize(w.window.width() + 40, w.window.height());
    // Sent by hand with the new size and one 40 pixels narrower as the old size, so the handler
    // surely sees a change of width.
    QResizeEvent resize(w.window.size(), w.window.size() - QSize(40, 0));
    QApplication::sendEvent(&w.window, &resize);
    hextest::Type(w.window, QStringLiteral("2"));
    // The 2 replaces the high nibble, turning 0x10 into 0x20 and not 0x12. The caret stays, since
    // this byte is half typed again.
    EXPECT_EQ(w.window.m_pData[3], 0x20);
    EXPECT_EQ(w.window.m_nCaret, 3u);

    // Right after creation, with only the keyboard, the first digit is a high nibble too.
    Window fresh(true);
    fresh.Give(std::vector<uint8_t>(4, 0x00));
    // Home places the caret without any click, so no mouse handler has set up the nibble state.
    hextest::Key(fresh.window, Qt::Key_Home);
    hextest::Type(fresh.window, QStringLiteral("9"));
    EXPECT_EQ(fresh.window.m_pData[0], 0x90);
}

TEST(HexWindow, KeysMoveTheCaretWithinTheBytes)
{
    Window w(true);
    // Seventeen bytes make one full row, 0 to 15, and a second row that holds byte 16 alone.
    w.Give(Bytes(17));
    hextest::Click(w.window, 3, false);
    hextest::Key(w.window, Qt::Key_Down);
    // One row below byte 3 would be byte 19, which does not exist, so the caret stops at the last
    // byte.
    EXPECT_EQ(w.window.m_nCaret, 16u);
    EXPECT_EQ(w.window.m_nCaretRow, 1u);
    hextest::Key(w.window, Qt::Key_Right);
    EXPECT_EQ(w.window.m_nCaret, 16u);
    hextest::Key(w.window, Qt::Key_Left);
    // Moving left from the start of row 1 goes to the end of row 0, and the caret row has to
    // follow.
    EXPECT_EQ(w.window.m_nCaret, 15u);
    EXPECT_EQ(w.window.m_nCaretRow, 0u);
    hextest::Key(w.window, Qt::Key_End);
    EXPECT_EQ(w.window.m_nCaret, 16u);
    hextest::Key(w.window, Qt::Key_Home);
    EXPECT_EQ(w.window.m_nCaret, 0u);
    hextest::Key(w.window, Qt::Key_Up);
    EXPECT_EQ(w.window.m_nCaret, 0u);
}

TEST(HexWindow, SelectAllDeleteAndDeletingAtTheCaret)
{
    Window w(true);
    w.Give(Bytes(100));
    // With Ctrl held, a keyboard delivers A as the control character 0x01, so the event carries
    // that text.
    hextest::Key(w.window, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    EXPECT_EQ(w.window.m_nSelStart, 0u);
    EXPECT_EQ(w.window.m_nSelEnd, 99u);
    // Selecting everything takes the caret away, so the deletion below works on the selection.
    EXPECT_EQ(w.window.m_nCaret, kNoIndex);
    w.window.DeleteSelection();
    EXPECT_EQ(w.window.m_nSize, 0u);
    // With no bytes left the window holds no buffer, and the free call in the helper's destructor
    // gets a null pointer, which does nothing.
    EXPECT_EQ(w.window.m_pData, nullptr);

    Window twenty(true);
    twenty.Give(Bytes(20));
    hextest::Click(twenty.window, 19, false);
    // Nothing is selected beyond the clicked byte, so only byte 19 goes.
    twenty.window.DeleteSelection();
    EXPECT_EQ(twenty.window.m_nSize, 19u);
    EXPECT_EQ(twenty.window.m_nCaret, 19u); // no longer a valid byte
    // The caret still says 19 while the valid bytes are now 0 to 18, so the position reader has to
    // give an empty text.
    EXPECT_TRUE(twenty.window.GetCaretPosition().isEmpty());
    // Brings back the deleted byte with its old value.
    twenty.window.Reload();
    EXPECT_EQ(twenty.window.m_nSize, 20u);
    EXPECT_EQ(twenty.window.m_pData[19], 19);
}

TEST(HexWindow, DraggingBackwardsKeepsTheAnchor)
{
    Window w(true);
    w.Give(Bytes(64));
    int finished = 0;
    // The comparison yields 0 or 1, so the counter grows only for the selection's end and not for
    // other commands.
    QObject::connect(&w.window, &MCWndHexEditor::Command, [&](int id) { finished += id == MCWndHexEditor::kSelectionFinished; });
    hextest::Mouse(w.window, QEvent::MouseButtonPress, hextest::CellCentre(w.window, 10, false));
    hextest::Mouse(w.window, QEvent::MouseMove, hextest::CellCentre(w.window, 3, false));
    hextest::Mouse(w.window, QEvent::MouseButtonRelease, hextest::CellCentre(w.window, 3, false));
    // A drag from 10 back to 3 does not turn the range round: start and end both stay on the
    // anchor.
    EXPECT_EQ(w.window.m_nSelStart, 10u);
    EXPECT_EQ(w.window.m_nSelEnd, 10u);
    EXPECT_EQ(finished, 1);
    hextest::Mouse(w.window, QEvent::MouseButtonPress, hextest::CellCentre(w.window, 4, true));
    // Going forwards the end follows the mouse, here from 4 to 40 across several rows of the
    // character pane.
    hextest::Mouse(w.window, QEvent::MouseMove, hextest::CellCentre(w.window, 40, true));
    hextest::Mouse(w.window, QEvent::MouseButtonRelease, hextest::CellCentre(w.window, 40, true));
    EXPECT_EQ(w.window.m_nSelStart, 4u);
    EXPECT_EQ(w.window.m_nSelEnd, 40u);
    EXPECT_TRUE(w.window.m_bCharPane);
}

TEST(HexWindow, TheSelectionTimerScrollsWhileTheCursorIsBelowTheWindow)
{
    Window w(true, QSize(640, 120));
    w.Give(Bytes(16 * 64));
    hextest::Mouse(w.window, QEvent::MouseButtonPress, hextest::CellCentre(w.window, 2, false));
    ASSERT_TRUE(w.window.m_bSelecting);
    // The step takes a global point. Its x lies in the column of byte 5 and its y is 3 pixels
    // below the window's lower edge.
    const QPoint below = w.window.mapToGlobal(QPoint(hextest::CellCentre(w.window, 5, false).x(), w.window.height() + 3));
    w.window.AutoScrollStep(below);
    // A single step moves the view three rows. The anchor stays at byte 2, and the end keeps the
    // cursor's column, 5, in a row further down.
    EXPECT_EQ(w.window.ScrollPosition(), 3u);
    EXPECT_EQ(w.window.m_nSelStart, 2u);
    EXPECT_EQ(w.window.m_nSelEnd % kBytesPerRow, 5u);
    EXPECT_GT(w.window.m_nSelEnd, 3 * kBytesPerRow);
    // Above the window at the top row nothing moves.
    w.window.SetScrollPosition(0);
    // Kept for comparison: a step above the window could otherwise shrink the selection without
    // scrolling.
    const uint32_t end = w.window.m_nSelEnd;
    w.window.AutoScrollStep(w.window.mapToGlobal(QPoint(100, -5)));
    EXPECT_EQ(w.window.ScrollPosition(), 0u);
    EXPECT_EQ(w.window.m_nSelEnd, end);
}

TEST(HexWindow, WithoutDataClicksPlaceNoCaretButStillNotify)
{
    Window w(false);
    int notifications = 0;
    QObject::connect(&w.window, &MCWndHexEditor::Command, [&](int) { ++notifications; });
    // The notification comes even though no byte was hit, so a listener must be ready for a caret
    // of kNoIndex.
    hextest::Mouse(w.window, QEvent::MouseButtonPress, QPoint(200, 40));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(w.window.m_nCaret, kNoIndex);
    const QImage shot = w.window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, w.window.HeaderHeight() + 5), QColor(224, 224, 224));
    EXPECT_EQ(shot.pixelColor(w.window.Geometry().HexCell(1).left + 3, w.window.HeaderHeight() + 5), QColor(255, 255, 255));
}

TEST(HexWindow, ValueReadersNeedTheirBytes)
{
    Window w(true);
    w.Give({0xFF, 0xFF, 0x00, 0x00, 'A', 'b', 'y', 'z', 0x7B});
    hextest::Click(w.window, 0, false);
    EXPECT_EQ(w.window.GetSignedShortAtCaret(), QStringLiteral("-1"));
    EXPECT_EQ(w.window.GetUnsignedShortAtCaret(), QStringLiteral("65535"));
    // Four bytes read little-endian: FF FF 00 00 is 0x0000FFFF, which is 65535. The same first two
    // bytes give -1 as a signed short.
    EXPECT_EQ(w.window.GetLongAtCaret(), QStringLiteral("65535"));
    EXPECT_EQ(w.window.GetSignedByteAtCaret(), QStringLiteral("-1"));
    EXPECT_EQ(w.window.GetCaretPosition(), QStringLiteral("0"));
    hextest::Click(w.window, 4, false);
    EXPECT_EQ(w.window.GetStringAtCaret(), QStringLiteral("Aby")); // stops before z
    hextest::Click(w.window, 7, false);
    // The string reader ends before z, yet the single character reader shows it.
    EXPECT_EQ(w.window.GetCharAtCaret(), QStringLiteral("z"));
    hextest::Click(w.window, 8, false);
    EXPECT_EQ(w.window.GetCharAtCaret(), QStringLiteral("."));
    // Byte 8 is the last one. These readers need two, four or eight bytes, so they give an empty
    // text and do not read past the buffer.
    for (const QString& text : {w.window.GetSignedShortAtCaret(), w.window.GetLongAtCaret(),
                                w.window.GetFloatAtCaret(), w.window.GetDoubleAtCaret()})
        EXPECT_TRUE(text.isEmpty());
}

TEST(HexWindow, FloatsAreFormattedInTheCLocale)
{
    Window w(true);
    // Little-endian, the first four bytes are 0x3FC00000, which is 1.5 as a float. The last eight
    // are 0x3FF8000000000000, 1.5 as a double, and end exactly at the last byte.
    w.Give({0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    hextest::Click(w.window, 0, false);
    EXPECT_EQ(w.window.GetFloatAtCaret(), QStringLiteral("1.500000e+00"));
    hextest::Click(w.window, 4, false);
    EXPECT_EQ(w.window.GetDoubleAtCaret(), QStringLiteral("1.500000e+00"));
}

// A range reaching past the bytes is clamped while no selection is shown and ignored while one
// is (anchor or end set), the highlight and the scroll position staying; both -1 clears.
TEST(HexWindow, SelectRangePastTheDataIsClampedOnlyWithoutASelection)
{
    Window w(false);
    // These are 1600 bytes, so the last valid index is 1599, the value that clamped ranges end on.
    w.Give(Bytes(100 * 16));
    struct Case {
        uint32_t anchor, end;   // before the call
        uint32_t first, last;   // the call
        uint32_t start, stop;   // after it
    };
    const Case cases[] = {
        {kNoIndex, kNoIndex, 5, 2000, 5, 1599},
        {kNoIndex, kNoIndex, 10, 5000, 10, 1599},
        {20, 30, 10, 5000, 20, 30},
        {20, 30, 5000, 5001, 20, 30},
        {20, kNoIndex, 10, 5000, 20, kNoIndex},  // only the anchor set
        {kNoIndex, 30, 10, 5000, kNoIndex, 30},  // only the end set
        {20, 30, 1500, 1520, 1500, 1520},        // inside the bytes: taken
        {20, 30, kNoIndex, kNoIndex, kNoIndex, kNoIndex},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left. The two fields are then set directly, because states
        // with only one of them set are part of the table.
        w.window.SelectRange(kNoIndex, kNoIndex);
        w.window.m_nSelStart = c.anchor;
        w.window.m_nSelEnd = c.end;
        // Row 3 is a marker: an ignored call has to leave it unchanged.
        w.window.SetScrollPosition(3);
        w.window.SelectRange(c.first, c.last);
        EXPECT_EQ(w.window.m_nSelStart, c.start) << c.first << ".." << c.last;
        EXPECT_EQ(w.window.m_nSelEnd, c.stop) << c.first << ".." << c.last;
        // A call counts as ignored when both fields keep their values and it was not the clearing
        // call. For 1500 to 1520 the start changes from 20, so the scroll position is not checked.
        const bool ignored = c.start == c.anchor && c.stop == c.end && c.first != kNoIndex;
        if (ignored) {
            EXPECT_EQ(w.window.ScrollPosition(), 3u) << c.first << ".." << c.last;
        }
    }
    w.window.SelectRange(kNoIndex, kNoIndex);
    // Clearing the selection also takes the view back to the top row.
    EXPECT_EQ(w.window.ScrollPosition(), 0u);
}

TEST(HexWindow, ReadOnlyClickReportsTheByteDuringTheNotificationOnly)
{
    Window w(false);
    w.Give(Bytes(40));
    uint32_t seen = kNoIndex;
    int notifications = 0;
    QObject::connect(&w.window, &MCWndHexEditor::Command, [&](int id) {
        if (id == MCWndHexEditor::kCaretChanged) {
            // The caret is read inside the handler, because in a read-only window it is back to
            // kNoIndex once the click is over.
            seen = w.window.m_nCaret;
            ++notifications;
        }
    });
    hextest::Click(w.window, 21, true);
    EXPECT_EQ(seen, 21u);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(w.window.m_nCaret, kNoIndex);
    hextest::Type(w.window, QStringLiteral("ff"));
    // Byte 21 held 21 from the start, so typing has changed nothing.
    EXPECT_EQ(w.window.m_pData[21], 21);
}

TEST(HexWindow, WheelAndBottomScrollByRows)
{
    Window w(false, QSize(640, 120));
    w.Give(Bytes(16 * 50));
    // An angle of -360 is three usual wheel notches of 120, yet the one event moves the view by a
    // single row.
    QWheelEvent down(QPointF(10, 40), QPointF(10, 40), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w.window, &down);
    EXPECT_EQ(w.window.ScrollPosition(), 1u);
    w.window.ScrollToBottom();
    // Fifty rows are numbered 0 to 49. The bottom position puts the last row at the top of the
    // window.
    EXPECT_EQ(w.window.FirstRow(), 49u);
}

TEST(HexWindow, PaintsTheCaretRowAndTheSelection)
{
    Window w(true, QSize(640, 200));
    w.Give(Bytes(64));
    hextest::Click(w.window, 18, false);
    const QImage caret = w.window.grab().toImage();
    // The geometry leaves out the header, so its height is added before a pixel of the grabbed
    // image is looked up. Byte 18 is in row 1.
    const QRect band = w.window.Geometry().RowBand(1, 0).translated(0, w.window.HeaderHeight());
    EXPECT_EQ(caret.pixelColor(band.left() + 2, band.top() + 1), QColor(224, 224, 64));
    const QRect otherRow = w.window.Geometry().RowBand(2, 0).translated(0, w.window.HeaderHeight());
    EXPECT_EQ(caret.pixelColor(otherRow.left() + 2, otherRow.top() + 1), QColor(255, 255, 255));
    EXPECT_EQ(caret.pixelColor(2, w.window.HeaderHeight() + 1), QColor(224, 224, 224));
    EXPECT_EQ(caret.pixelColor(2, 1), QColor(238, 216, 128)); // the header

    // Bytes 33 and 34 are both in row 2, in columns 1 and 2.
    w.window.SelectRange(33, 34);
    const QImage selected = w.window.grab().toImage();
    const QRect hexCell = w.window.Geometry().CellRect(33, false, 0).translated(0, w.window.HeaderHeight());
    const QRect charCell = w.window.Geometry().CellRect(34, true, 0).translated(0, w.window.HeaderHeight());
    // A selected byte is marked in both panes, each with its own colour: one byte is sampled in
    // the hexadecimal pane and the other in the character pane.
    EXPECT_EQ(selected.pixelColor(hexCell.left() + 1, hexCell.top() + 1), QColor(0, 0, 224));
    EXPECT_EQ(selected.pixelColor(charCell.left() + 1, charCell.top() + 1), QColor(164, 255, 255));
}

} // namespace
