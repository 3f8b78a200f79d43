// The simple mask dialog: the kernel read from the cells (negative values, a sign being typed,
// the divider that follows the cells), the grid acting on the image as it reads, the sizes and
// the preview protocol shared with the other filter dialogs.
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "TestSupport.h"

#include "dialogs/CDlgSimpleMask.h"
#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Builds a 16-bit grey frame with values from 100 to 1099. Horizontal neighbours differ by 37
// modulo 1000 and vertical ones by 91, so two adjacent pixels are never equal and a shift by one
// pixel cannot go unnoticed. Pixel (1, 1) holds 128 + 100 = 228.
std::unique_ptr<CDicomSeries> RampSeries(int width, int height)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x * 37 + y * 91) % 1000 + 100;
            // The low byte goes first, the order in which Pixel puts the value together again: 470
            // is stored as D6 01.
            pixels.push_back(uint8_t(v & 0xFF));
            pixels.push_back(uint8_t(v >> 8));
        }
    MCImage image(pixels.data(), width, height, 16, false, 0, 1100, 550, 1100);
    auto series = std::make_unique<CDicomSeries>();
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this helper returns
    // the series.
    EXPECT_TRUE(series->CreateFromBitmap(&image, QStringLiteral("/tmp/mask.png")));
    return series;
}

// Expects two bytes per pixel, low byte first, and rows that follow each other without padding. It
// checks no bounds, so the caller must keep x and y inside the image.
int Pixel(const MCImage* image, int x, int y)
{
    const uint8_t* p = image->GetPixels() + 2 * (y * image->GetWidth() + x);
    return p[0] | (p[1] << 8);
}

QLineEdit* Field(QDialog& dialog, int id)
{
    return Control<QLineEdit>(dialog, id);
}

// Types the 3 x 3 block row by row (rows and columns 3 to 5 of the grid).
void Type3x3(CDlgSimpleMask& dialog, const std::vector<const char*>& cells)
{
    // Cell counts from 0, so the offset 2 leads to grid row and column 3; i = 5 goes to Cell(3,
    // 4). Each setText signals a text change, so the divider can follow cell by cell. The list
    // must hold at least nine texts.
    for (int i = 0; i < 9; ++i)
        dialog.Cell(2 + i / 3, 2 + i % 3)->setText(QString::fromLatin1(cells[size_t(i)]));
}

TEST(SimpleMask, StartsOnThreeByThreeWithZerosDividerOneOffsetZero)
{
    CDlgSimpleMask dialog(0, nullptr, nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simple Mask"));
    EXPECT_EQ(dialog.m_nHelpId, 0x10000 + 33272);
    EXPECT_EQ(Control<QComboBox>(dialog, 5018)->currentIndex(), 1);
    EXPECT_EQ(Field(dialog, 7044)->text(), QStringLiteral("1"));
    EXPECT_EQ(Field(dialog, 7041)->text(), QStringLiteral("0"));
    int enabled = 0;
    // The 49 ids run row by row through the 7 x 7 grid: id = 7045 + 7 * row + column, counted from
    // 0. Row 2, column 2 gives 7061, and row 4, column 4 gives 7077.
    for (int id = 7045; id <= 7093; ++id) {
        EXPECT_EQ(Field(dialog, id)->text(), QStringLiteral("0"));
        enabled += Field(dialog, id)->isEnabled();
    }
    EXPECT_EQ(enabled, 9);
    EXPECT_TRUE(Field(dialog, 7061)->isEnabled()) << "row 3, column 3";
    EXPECT_TRUE(Field(dialog, 7077)->isEnabled()) << "row 5, column 5";
    EXPECT_FALSE(Field(dialog, 7078)->isEnabled()) << "row 5, column 6";
}

TEST(SimpleMask, DividerFollowsTheCellsAndTheKernelTakesSignedValues)
{
    // The expected divider is the magnitude of the sum of the cells, with 1 in place of a zero
    // sum. The first row sums to 16; the next two sum to 0 and give 1; 3 - 5 = -2 gives 2; "2x"
    // counts 2 and with the 1 gives 3.
    const struct {
        std::vector<const char*> cells;
        const char* offset;
        int divider, offsetTaken;
    } cases[] = {
        {{"1", "2", "1", "2", "4", "2", "1", "2", "1"}, "0", 16, 0},
        {{"-1", "-1", "-1", "-1", "8", "-1", "-1", "-1", "-1"}, "0", 1, 0},
        {{"-1", "-2", "-1", "0", "0", "0", "1", "2", "1"}, "-10", 1, -10},
        {{"-", "3", "0", "0", "-5", "0", "0", "0", "0"}, "7", 2, 7},  // a lone sign counts 0
        {{"2x", "0", "0", "0", "1", "0", "0", "0", "0"}, "0", 3, 0},  // the leading number counts
    };
    for (const auto& c : cases) {
        // The centre cell differs in each row of the table, so it is enough to name the failing
        // case.
        SCOPED_TRACE(c.cells[4]);
        // A new prompter for each case keeps the prompt of one case from showing up in the check
        // of another. It is declared before the dialog and so outlives it.
        RecordingPrompter prompter;
        const ScopedPrompter installed(prompter);
        CDlgSimpleMask dialog(0, nullptr, nullptr);
        ASSERT_TRUE(dialog.InitDialog());
        Type3x3(dialog, c.cells);
        EXPECT_EQ(Field(dialog, 7044)->text(), QString::number(c.divider));
        EXPECT_EQ(dialog.Cell(2, 2)->text(), QString::fromLatin1(c.cells[0])) << "what is typed stays";
        Field(dialog, 7041)->setText(QString::fromLatin1(c.offset));
        // The kernel is looked at only after this press, which reads the cells, divider and
        // offset; it does so without a series too.
        Click(dialog, 8001);
        const ConvolutionKernel& k = dialog.m_Kernel;
        EXPECT_EQ(k.m_nRadius, 1);
        EXPECT_EQ(k.m_nCount, 1);
        EXPECT_EQ(k.m_nCombine, 0u);
        EXPECT_EQ(k.m_nThresholdMode, 0u);
        // Fatal, because the loop below reads through this pointer.
        ASSERT_NE(k.m_pCells, nullptr);
        for (int i = 0; i < 9; ++i) {
            // Turns the list position into an offset from the centre: i = 5 gives dx 1, dy 0, the
            // cell to the right.
            const int dx = i % 3 - 1, dy = i / 3 - 1;
            // atoi gives 0 for a lone sign and 2 for "2x", the same reading the dialog is expected
            // to make of unfinished text.
            const int typed = std::atoi(c.cells[size_t(i)]);
            EXPECT_EQ(k.m_pCells[ConvolutionKernel::CellIndex(dx, dy)], typed) << "dx " << dx << " dy " << dy;
        }
        EXPECT_EQ(*k.m_pDivisors, c.divider);
        EXPECT_EQ(*k.m_pOffsets, c.offsetTaken) << "a negative offset is taken";
        // A lone sign is accepted silently; trailing letters bring a prompt, although the kernel
        // has still taken the leading number.
        EXPECT_EQ(prompter.messages.isEmpty(), c.cells[0] != std::string("2x"));
    }
}

TEST(SimpleMask, TypedDividerIsTakenSignedAndZeroBecomesOne)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    CDlgSimpleMask dialog(0, nullptr, nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    // The zero is replaced as soon as the text changes, before a button is pressed, so the kernel
    // never has to divide by it.
    Field(dialog, 7044)->setText(QStringLiteral("0"));
    EXPECT_EQ(Field(dialog, 7044)->text(), QStringLiteral("1"));
    // Goes through the state a user passes while typing -4. The sign must raise no prompt, and the
    // typed divider keeps its sign, unlike the one computed from the cells.
    Field(dialog, 7044)->setText(QStringLiteral("-"));
    Field(dialog, 7044)->setText(QStringLiteral("-4"));
    Click(dialog, 8001);
    EXPECT_EQ(*dialog.m_Kernel.m_pDivisors, -4);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST(SimpleMask, SizesEnableTheirBlockAndClearTheWeights)
{
    CDlgSimpleMask dialog(0, nullptr, nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    Type3x3(dialog, {"1", "1", "1", "1", "1", "1", "1", "1", "1"});
    ASSERT_EQ(Field(dialog, 7044)->text(), QStringLiteral("9"));
    auto* size = Control<QComboBox>(dialog, 5018);
    // The combo index stands for 2, 3, 5 and 7 cells a side in rising order. The 5 x 5 block
    // starts one row and column in, at 7045 + 8 = 7053; the two smaller blocks both start at 7061.
    const struct {
        int index, enabled, firstId;
    } sizes[] = {{3, 49, 7045}, {2, 25, 7053}, {0, 4, 7061}, {1, 9, 7061}};
    for (const auto& s : sizes) {
        size->setCurrentIndex(s.index);
        // Setting the index in code does not emit the signal Qt keeps for a choice by the user, so
        // the handler is called directly.
        dialog.OnSelChangeSize();
        int enabled = 0, first = 0;
        for (int id = 7045; id <= 7093; ++id) {
            EXPECT_EQ(Field(dialog, id)->text(), QStringLiteral("0"));
            if (Field(dialog, id)->isEnabled()) {
                ++enabled;
                first = first ? first : id;
            }
        }
        EXPECT_EQ(enabled, s.enabled) << s.index;
        EXPECT_EQ(first, s.firstId) << s.index;
        EXPECT_EQ(Field(dialog, 7044)->text(), QStringLiteral("1"));
    }
    // The 2 x 2 block is rows and columns 3 and 4.
    size->setCurrentIndex(0);
    // A count of four starting at 7061 would also fit four cells in one row; the ids 7 higher
    // prove the second row.
    dialog.OnSelChangeSize();
    for (int id : {7061, 7062, 7068, 7069})
        EXPECT_TRUE(Field(dialog, id)->isEnabled()) << id;
}

TEST(SimpleMask, TheGridActsAsItReads)
{
    // One weight right of the centre: every pixel takes its right neighbour.
    auto series = RampSeries(20, 12);
    // Fetched before the first preview, because afterwards the frame shows the preview image and
    // this pointer is the way to the unfiltered pixels.
    const MCImage* own = series->GetCurrentFrame()->GetImage();
    CDlgSimpleMask dialog(0, series.get(), nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    // The centre is Cell(3, 3), so this weight has dx = 1. The kernel is applied without
    // mirroring; a mirrored one would fetch the left neighbour. The single weight also makes the
    // divider 1, which leaves values unscaled.
    dialog.Cell(3, 4)->setText(QStringLiteral("1"));
    Click(dialog, 8001);
    const MCImage* shown = series->GetCurrentFrame()->m_pImage;
    ASSERT_EQ(shown, dialog.PreviewImage());
    // The last column is left out because it has no right neighbour.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x + 1 < 20; ++x)
            ASSERT_EQ(Pixel(shown, x, y), Pixel(own, x + 1, y)) << x << "," << y;
    // One weight below the centre: every pixel takes the one under it.
    dialog.Cell(3, 4)->setText(QStringLiteral("0"));
    // The second preview must start again from the frame's own image. Filtering the first preview
    // would move the pixels right and down together.
    dialog.Cell(4, 3)->setText(QStringLiteral("1"));
    Click(dialog, 8001);
    // Fetched again, since the press may have put another image in the frame.
    shown = series->GetCurrentFrame()->m_pImage;
    for (int y = 0; y + 1 < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Pixel(shown, x, y), Pixel(own, x, y + 1)) << x << "," << y;
    Click(dialog, 2);
}

TEST(SimpleMask, PreviewInsideTheSelectionThenTheFrameGetsItsOwnImageBack)
{
    auto series = RampSeries(30, 20);
    CDicomFrame* frame = series->GetCurrentFrame();
    MCImage* own = frame->GetImage();
    RegionRect rect{4, 3, 18, 15};
    frame->m_Region.NewRect(rect);
    const QByteArray ownBytes = testsupport::PixelBytes(own);
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    CDlgSimpleMask dialog(0, series.get(), nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    // The cells sum to 12 - 8 = 4, so the divider is 4 and the filter changes the picture.
    Type3x3(dialog, {"-1", "-1", "-1", "-1", "12", "-1", "-1", "-1", "-1"});
    Field(dialog, 7041)->setText(QStringLiteral("-20"));
    Click(dialog, 8001);
    // Computed after the press, when m_Kernel is filled, with the same image and region. This
    // checks what the dialog passes to the filter, not the filter's arithmetic.
    const auto expected = ImageFilter::ImageFilterMasked(own, &frame->m_Region).ApplyKernels(dialog.m_Kernel);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(frame->m_pImage, dialog.PreviewImage());
    EXPECT_EQ(testsupport::PixelBytes(frame->m_pImage), testsupport::PixelBytes(expected.get()));
    // Without this, a filter that changed nothing would pass the comparison above.
    EXPECT_NE(testsupport::PixelBytes(frame->m_pImage), ownBytes);
    EXPECT_EQ(Pixel(frame->m_pImage, 0, 0), Pixel(own, 0, 0)) << "outside the selection";

    // OK with a cell holding letters: the prompt, the dialog stays open, the frame unfiltered.
    dialog.Cell(3, 3)->setText(QStringLiteral("abc"));
    // A refused OK still takes the preview off the frame. The single message also proves that the
    // valid preview before it raised none.
    Click(dialog, 1);
    EXPECT_EQ(prompter.messages, QStringList(QStringLiteral("Enter an integer.")));
    EXPECT_EQ(dialog.result(), 0) << "still open";
    EXPECT_EQ(frame->m_pImage, own);
    Click(dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(frame->m_pImage, own);
    EXPECT_EQ(testsupport::PixelBytes(own), ownBytes);
    // Neither the preview, the refused OK nor the cancel may leave an extra history entry.
    EXPECT_EQ(frame->GetHistoryCount(), 1);
}

} // namespace
