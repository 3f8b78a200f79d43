// The Filter commands with a parameter dialog, driven through the command table: each opens its
// dialog with its caption, mode and help topic, the frame shows its own image again after the
// dialog, and OK filters the frames of the range with the values chosen (against the filter
// library's output on each frame); Cancel filters nothing; the range check comes first.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "dialogs/CDlgFilterParameters.h"
#include "dialogs/CDlgSimpleMask.h"
#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "ui/CommandIds.h"

#include <QLineEdit>
#include <QSlider>
#include <functional>

namespace {

// Copies the pixels out, so a result taken now still holds after the image is changed or replaced.
// A null image or one without a buffer gives an empty array, which means two missing images
// compare as equal.
QByteArray PixelBytes(const MCImage* image)
{
    return image && image->m_pBuffer
               ? QByteArray(reinterpret_cast<const char*>(image->GetPixels()), int(image->m_pBuffer->pixelBytes))
               : QByteArray();
}

// One row of the table test: what the dialog must show when it opens, what is set on it, and how
// the same result is computed without it.
struct CommandCase {
    int id;
    const char* caption;
    int mode;
    int helpId;
    std::vector<std::pair<int, int>> sliders;  // slider id, value
    // Runs the filter library directly on one frame's image and hands the caller a new image to
    // own.
    std::function<std::unique_ptr<MCImage>(const ImageFilter&)> expected;
};

class FilterDialogCommandsTest : public AppFixture {};

TEST_F(FilterDialogCommandsTest, OkFiltersTheRangeWithTheValuesChosenAndCancelNothing)
{
    // The slider values appear again as literals in each lambda, so the two must be changed
    // together. For the unsharp mask, sliders 5807, 5809 and 5808 get 2, 150 and 5, and the lambda
    // calls ApplyUnsharpMask(2, 150, 5). A mode does not identify a filter by itself: Min Mask and
    // Dust And Scratches both expect 1.
    const CommandCase cases[] = {
        {cmd::FilterSmoothing, "Smoothing", 0, 98764, {{5807, 2}}, [](const ImageFilter& f) { return f.ApplyMean(2); }},
        {cmd::FilterMinMask, "Min Mask", 1, 98801, {{5807, 1}}, [](const ImageFilter& f) { return f.ApplyMinimum(1); }},
        {cmd::FilterMedianMask, "Median Mask", 3, 98802, {{5807, 2}}, [](const ImageFilter& f) { return f.ApplyMedian(2); }},
        {cmd::FilterMaxMask, "Max Mask", 2, 98803, {{5807, 1}}, [](const ImageFilter& f) { return f.ApplyMaximum(1); }},
        {cmd::FilterLocalAveraging, "Local Averaging", 0, 98765, {{5807, 1}, {5808, 300}},
         [](const ImageFilter& f) { return f.ApplyLocalAveraging(1, 300); }},
        {cmd::FilterDustAndScratches, "Dust And Scratches", 1, 98807, {{5807, 1}, {5808, 20}},
         [](const ImageFilter& f) { return f.ApplyDustAndScratches(1, 20); }},
        {cmd::FilterUnsharpMask, "Unsharp Mask", 0, 98773, {{5807, 2}, {5809, 150}, {5808, 5}},
         [](const ImageFilter& f) { return f.ApplyUnsharpMask(2, 150, 5); }},
        {cmd::FilterAdjustEdgeEnhancement, "Adjust Edge Enhancement", 0, 98797, {{5809, 60}},
         [](const ImageFilter& f) { return f.ApplyEdgeEnhance(60); }},
    };
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    // Set once for all the cases. With the switch off a filter would touch the current frame alone
    // and the range checks below would fail.
    Doc().m_bApplyProcessingToRange = true;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.caption);
        // A fresh series for each case keeps the frames filtered by the previous case out of this
        // one. Of its five frames, 1 to 3 are in the range, both ends included, and 0 and 4 stay
        // outside as controls. The current frame, 2, has to lie in the range or the command would
        // stop at its message.
        CDicomSeries& series = AddSeries(5, 40, 30);
        series.m_FrameList.m_nRangeFirst = 1;
        series.m_FrameList.m_nRangeLast = 3;
        Doc().SetCurrentFrame(2);
        ASSERT_EQ(Doc().GetCurrentSeries(), &series);
        EXPECT_TRUE(Commands().State(c.id).enabled);
        // The expected images are computed before any command runs, from the untouched frames. The
        // raw pointers in own do not own anything; they serve to tell whether a frame still holds
        // the same image object.
        std::vector<MCImage*> own;
        std::vector<std::unique_ptr<MCImage>> expected;
        for (int i = 0; i < 5; ++i) {
            own.push_back(series.GetFrame(i)->GetImage());
            expected.push_back(c.expected(ImageFilter(own.back())));
        }
        const QByteArray currentBefore = PixelBytes(own[2]);

        // Cancel after a preview: the frame's own image, nothing filtered, no history entry.
        int opened = 0;
        // Stands in for the user while the dialog is modal. The cast is unchecked, so a command
        // may join the table only if its dialog derives from CDlgFilterPreviewBase. InitDialog is
        // called by hand and has to come before the controls are read or set.
        prompter.modal = [&](QDialog& d) {
            ++opened;
            auto& dialog = static_cast<CDlgFilterPreviewBase&>(d);
            EXPECT_TRUE(dialog.InitDialog());
            EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.caption));
            EXPECT_EQ(dialog.m_nMode, c.mode);
            EXPECT_EQ(dialog.m_nHelpId, c.helpId);
            EXPECT_EQ(dialog.m_pSeries, &series);
            for (const auto& [id, value] : c.sliders)
                Control<QSlider>(d, id)->setValue(value);
            // Button 8001 makes the preview. While it shows, the frame's m_pImage points at the
            // dialog's preview image, which is why the dialog must give the frame its own image
            // back on either way out.
            Click(d, 8001);
            EXPECT_EQ(series.GetFrame(2)->m_pImage, dialog.PreviewImage());
            Click(d, 2);
            return d.result();
        };
        // Run reports that the command was carried out, not that the user agreed: it is true after
        // Cancel as well.
        ASSERT_TRUE(Commands().Run(c.id));
        EXPECT_EQ(opened, 1);
        // Comparing pointers is stricter than comparing pixels, since an equal copy would not
        // pass. The byte comparison after the loop adds the other half: the original was not
        // altered in place.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(series.GetFrame(i)->m_pImage, own[size_t(i)]) << "frame " << i;
            EXPECT_EQ(series.GetFrame(i)->GetHistoryCount(), 1) << "frame " << i;
        }
        EXPECT_EQ(PixelBytes(own[2]), currentBefore);

        // OK: the range is filtered with the values chosen, each frame from its own image.
        prompter.modal = [&](QDialog& d) {
            auto& dialog = static_cast<CDlgFilterPreviewBase&>(d);
            EXPECT_TRUE(dialog.InitDialog());
            for (const auto& [id, value] : c.sliders)
                Control<QSlider>(d, id)->setValue(value);
            // Previewing again before OK makes the frame hold the preview at the moment of
            // acceptance. If the filter started from that image, frame 2 would be filtered twice
            // and would differ from its expected pixels.
            Click(d, 8001);
            Click(d, 1);
            // Checked inside the callback, before the command gets control back and starts on the
            // range.
            EXPECT_EQ(series.GetFrame(2)->m_pImage, own[2]) << "given back before the range is filtered";
            EXPECT_EQ(PixelBytes(own[2]), currentBefore);
            return d.result();
        };
        ASSERT_TRUE(Commands().Run(c.id));
        // Frames 1 to 3 must hold a new image with the expected pixels, frames 0 and 4 the old
        // object with the old pixels. For a frame in the range the old pointer is only compared
        // here, never read.
        for (int i = 0; i < 5; ++i) {
            const bool inRange = i >= 1 && i <= 3;
            EXPECT_EQ(series.GetFrame(i)->m_pImage != own[size_t(i)], inRange) << "frame " << i;
            EXPECT_EQ(PixelBytes(series.GetFrame(i)->m_pImage),
                      inRange ? PixelBytes(expected[size_t(i)].get()) : PixelBytes(own[size_t(i)]))
                << "frame " << i;
        }
        // The prompter is shared by all the cases, so a message from an earlier one would show up
        // here too.
        EXPECT_TRUE(prompter.messages.isEmpty());
    }
}

TEST_F(FilterDialogCommandsTest, SimpleMaskFiltersTheRangeWithTheKernelTyped)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    Doc().m_bApplyProcessingToRange = true;
    CDicomSeries& series = AddSeries(4, 40, 30);
    // Frames 0 to 2 are filtered and frame 3 is the control.
    series.m_FrameList.m_nRangeFirst = 0;
    series.m_FrameList.m_nRangeLast = 2;
    Doc().SetCurrentFrame(1);
    ASSERT_TRUE(Commands().State(cmd::FilterSimpleMask).enabled);
    std::vector<MCImage*> own;
    for (int i = 0; i < 4; ++i)
        own.push_back(series.GetFrame(i)->GetImage());
    // The kernel typed: an edge mask with a negative offset, whose cells sum to 4.
    const char* cells[] = {"0", "-1", "0", "-1", "8", "-1", "0", "-1", "0"};
    // Filled in the callback and read after the command has returned.
    int cellsSum = 0, divider = 0, offset = 0;
    std::vector<int> weights;
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgSimpleMask&>(d);
        EXPECT_TRUE(dialog.InitDialog());
        EXPECT_EQ(dialog.m_pSeries, &series);
        // The nine values go into the middle of a 7 by 7 grid, rows and columns 2 to 4. For i = 5
        // that is Cell(3, 4), and the 8 at i = 4 lands on the centre, Cell(3, 3).
        for (int i = 0; i < 9; ++i)
            dialog.Cell(2 + i / 3, 2 + i % 3)->setText(QString::fromLatin1(cells[i]));
        Control<QLineEdit>(d, 7041)->setText(QStringLiteral("-30"));
        Click(d, 8001);
        Click(d, 1);
        EXPECT_EQ(series.GetFrame(1)->m_pImage, own[1]);
        // The kernel is reached through pointers held by the dialog, so all 49 cells, the divisor
        // and the offset are copied out while the dialog still exists.
        weights.assign(dialog.m_Kernel.m_pCells, dialog.m_Kernel.m_pCells + 49);
        divider = *dialog.m_Kernel.m_pDivisors;
        offset = *dialog.m_Kernel.m_pOffsets;
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FilterSimpleMask));
    // The typed cells give 8 - 4 = 4, so the 40 cells around them must add up to nothing. The
    // divisor was not typed: the dialog arrived at 4, the sum of the cells.
    for (int w : weights)
        cellsSum += w;
    EXPECT_EQ(cellsSum, 4);
    EXPECT_EQ(divider, 4);
    EXPECT_EQ(offset, -30);
    // Rebuilds the kernel for the reference run. It points into the local variables, which must
    // outlive the ApplyKernels calls. Radius 1 covers the 3 by 3 block that was typed.
    ConvolutionKernel kernel;
    kernel.m_nRadius = 1;
    kernel.m_nCount = 1;
    kernel.m_pCells = weights.data();
    kernel.m_pDivisors = &divider;
    kernel.m_pOffsets = &offset;
    for (int i = 0; i < 4; ++i) {
        const auto expected = ImageFilter(own[size_t(i)]).ApplyKernels(kernel);
        EXPECT_EQ(PixelBytes(series.GetFrame(i)->m_pImage), i <= 2 ? PixelBytes(expected.get()) : PixelBytes(own[size_t(i)]))
            << "frame " << i;
    }
}

TEST_F(FilterDialogCommandsTest, OutsideTheRangeTheMessageComesBeforeAnyDialog)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    int opened = 0;
    // Counts the dialogs and answers OK without touching their controls.
    prompter.modal = [&](QDialog&) { ++opened; return IDOK; };
    CDicomSeries& series = AddSeries(8, 40, 30);
    series.m_FrameList.m_nRangeFirst = 2;
    series.m_FrameList.m_nRangeLast = 5;
    Doc().m_bApplyProcessingToRange = true;
    Doc().SetCurrentFrame(7);
    // Frame 7 lies outside 2 to 5, so each of these nine commands must stop with one message. A
    // command added here raises both counts of 9 below. Run still returns true for a command that
    // stopped this way.
    const int ids[] = {cmd::FilterSmoothing, cmd::FilterLocalAveraging, cmd::FilterUnsharpMask,
                       cmd::FilterAdjustEdgeEnhancement, cmd::FilterMinMask, cmd::FilterMedianMask,
                       cmd::FilterMaxMask, cmd::FilterDustAndScratches, cmd::FilterSimpleMask};
    for (int id : ids)
        ASSERT_TRUE(Commands().Run(id));
    EXPECT_EQ(opened, 0);
    // The trailing spaces belong to the message text.
    EXPECT_EQ(prompter.messages, QStringList(9, QStringLiteral("This frame is out of frame range    ")));
    EXPECT_EQ(prompter.icons, std::vector<MessageIcon>(9, MessageIcon::Stop));

    // One frame: no range check.
    prompter.messages.clear();
    // The new series becomes the current one while the range switch stays on. The count goes from
    // 0 to 1, which shows that the dialog opened.
    AddSeries(1, 40, 30);
    ASSERT_TRUE(Commands().Run(cmd::FilterSmoothing));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

} // namespace
