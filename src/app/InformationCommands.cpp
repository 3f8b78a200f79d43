/*
 * Registers commands that mostly show or set facts about the open series: palette, file
 * information, movie pace, pixel spacing, ultrasound regions, and the current frame or volume. The
 * small lookup functions at the top return null as soon as a link is missing, and both the update
 * rules and the handlers use them. The handlers check again for themselves, so they do nothing
 * when their subject is gone. After a change they refresh the views or the status through the
 * document and the frame.
 */
#include "app/InformationCommands.h"

#include "app/ApplicationCommands.h"
#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/MCDlgFileInformation.h"
#include "dialogs/MCDlgMovieOptions.h"
#include "dialogs/MCDlgPalette.h"
#include "dialogs/MCDlgPixelSpacingSliceThickness.h"
#include "dialogs/MCDlgSelectFrame.h"
#include "dialogs/MCDlgUSRegionDetails.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "series/FileInformationText.h"
#include "series/HeaderGeometryRewrite.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "views/ImageView.h"

namespace {

// Given to the movie options dialog as the default, next to the file's own frame time.
constexpr double kDefaultMovieFrameTime = 66.7;

// Starts from GetCurrentSeries, whereas CurrentIndexFile starts from GetSeriesAtCurrentIndex.
MCImage* CurrentImage(const COrvekDicomDoc& document)
{
    CDicomSeries* series = document.GetCurrentSeries();
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    return frame ? frame->GetImage() : nullptr;
}

// The file of the current frame of the series at the current index.
CDicomFile* CurrentIndexFile(const COrvekDicomDoc& document)
{
    CDicomSeries* series = document.GetSeriesAtCurrentIndex();
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    return frame ? frame->m_pFile : nullptr;
}

// The ultrasound file whose regions US Region's Details shows, or null.
CDicomFile* UltrasoundFile(const COrvekDicomDoc& document)
{
    CDicomSeries* series = document.GetSeriesAtCurrentIndex();
    if (!series || !series->IsUS())
        return nullptr;
    CDicomFile* file = CurrentIndexFile(document);
    // A file without regions counts as no file, which also keeps Region Details disabled for it.
    return file && file->m_UltrasoundRegions.GetCount() > 0 ? file : nullptr;
}

enum class VolumeStep { First, Previous, Next, Last };

void StepVolume(COrvekDicomDoc& document, CMainFrame& frame, VolumeStep step)
{
    CDicomSeries* series = document.GetCurrentSeries();
    if (!series)
        return;
    const int count = int(series->m_Stacks.size());
    // A reference, so the steps below change the series itself.
    int& k = series->m_nCurrentStack;
    switch (step) {
    case VolumeStep::First:
        if (count >= 1)
            k = 0;
        break;
    case VolumeStep::Previous:
        // At the first volume there is nothing to step to, and the return also saves a needless
        // redraw. Next does the same at the end: with three volumes, it stops at k = 2.
        if (k <= 0)
            return;
        --k;
        break;
    case VolumeStep::Next:
        if (k >= count - 1)
            return;
        ++k;
        break;
    case VolumeStep::Last:
        if (count >= 1)
            k = count - 1;
        break;
    }
    // Catches a series without volumes, where First and Last leave k as it was, and any other k
    // outside the list before it is used as an index.
    if (k < 0 || k >= count)
        return;
    const StackRange& stack = series->m_Stacks[size_t(k)];
    // The current frame stays if it already lies in the chosen volume. With a volume of frames 10
    // to 19, index 15 is kept and index 4 becomes 10.
    if (series->m_nCurrentIndex < stack.first || series->m_nCurrentIndex > stack.last)
        series->m_nCurrentIndex = stack.first;
    document.RefreshImageViews();
    frame.UpdateStatus(true);
}

CommandState VolumeState(const COrvekDicomDoc& document, bool forward)
{
    const CDicomSeries* series = document.GetCurrentSeries();
    if (!series || series->m_Stacks.empty())
        return {false, false};
    const int k = series->m_nCurrentStack;
    // With three volumes and k = 0 the forward commands are enabled and the backward ones are not;
    // at k = 2 it is the reverse. The result is never checked.
    return {forward ? k < int(series->m_Stacks.size()) - 1 : k > 0, false};
}

void RunMovieOptions(COrvekDicomDoc& document, CMainFrame& frame)
{
    CDicomSeries* series = document.GetSeriesAtCurrentIndex();
    CDicomFile* file = CurrentIndexFile(document);
    if (!series || !file)
        return;
    MCDlgMovieOptions dialog(&frame);
    dialog.m_dFrameTime = file->m_dFrameTime;
    dialog.m_dDefaultFrameTime = kDefaultMovieFrameTime;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The next movie runs at the new pace; the data sets keep their Frame Time element.
    file->m_dFrameTime = dialog.m_dFrameTime;
    // The new pace goes to the other files of the series too, so it does not depend on which frame
    // is current when the movie starts. Null entries are skipped.
    for (int k = 0; k < series->GetFileCount(); ++k)
        if (CDicomFile* distinct = series->GetDistinctFile(k))
            distinct->m_dFrameTime = dialog.m_dFrameTime;
}

void RunPixelSpacing(COrvekDicomDoc& document, CMainFrame& frame)
{
    CDicomSeries* series = document.GetSeriesAtCurrentIndex();
    if (!series)
        return;
    MCDlgPixelSpacingSliceThickness dialog(&frame);
    // The spacing falls back to 1 both when there is no first file and when a stored value is 0,
    // so the dialog does not start with a zero spacing.
    double first = 1, second = 1;
    if (const CDicomFile* file = series->GetFrameFile(0)) {
        file->GetPixelSpacing(0, first, second);
        first = first == 0 ? 1 : first;
        second = second == 0 ? 1 : second;
    }
    double thickness = 0.5;
    series->GetSliceThickness(thickness);
    // Starts at 0 so that a missing value can be told apart; the dialog is then given 1 in its
    // place.
    double storedFirst = 0, storedSecond = 0;
    series->GetStoredPixelSpacing(storedFirst, storedSecond);
    dialog.m_dSpacingX = first;
    dialog.m_dSpacingY = second;
    dialog.m_dThickness = thickness;
    dialog.m_dHeaderSpacingX = storedFirst == 0 ? 1 : storedFirst;
    dialog.m_dHeaderSpacingY = storedSecond == 0 ? 1 : storedSecond;
    // The header thickness is the same value as the current one, unlike the spacings, which come
    // from two separate calls.
    dialog.m_dHeaderThickness = thickness;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The values are written to all the distinct files, not just the one whose spacing was shown
    // in the dialog.
    for (int k = 0; k < series->GetFileCount(); ++k)
        if (CDicomFile* file = series->GetDistinctFile(k)) {
            SetPixelSpacing(*file, dialog.m_dSpacingX, dialog.m_dSpacingY);
            SetSliceThickness(*file, dialog.m_dThickness);
        }
    document.RedrawAllViews();
}

void RunRegionDetails(COrvekDicomApp& app, COrvekDicomDoc& document, CMainFrame& frame)
{
    CDicomFile* file = UltrasoundFile(document);
    if (!file)
        return;
    MCDlgUSRegionDetails dialog(file, frame.ActiveView(), &frame);
    // While the dialog runs the view draws the region frames (the distance tool shows them).
    const int previous = app.m_nMouseTool;
    app.m_nMouseTool = ToolMeasureDistance;
    ShowToolLayer(app, ToolMeasureDistance - 3);
    document.RedrawAllViews();
    dialog.DoModal();
    app.m_nMouseTool = previous;
    // Tool numbers 3 to 17 correspond to layers 0 to 14, hence the subtraction. For a tool outside
    // that range only the tool itself is restored and no layer is switched.
    if (previous >= 3 && previous <= 17)
        ShowToolLayer(app, previous - 3);
    document.RedrawAllViews();
}

void RunSelectFrame(COrvekDicomDoc& document, CMainFrame& frame)
{
    CDicomSeries* series = document.GetCurrentSeries();
    if (!series)
        return;
    MCDlgSelectFrame dialog(series->GetFrameCount(), series->GetCurrentIndex(), &frame);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    document.SetCurrentFrame(dialog.m_nFrame);
    // The views are refreshed without the status, and the frame position is then updated on its
    // own, after the new frame has been set.
    document.RefreshImageViewsNoStatus();
    frame.UpdateFramePosition();
}

}  // namespace

bool HasViewablePalette(const MCImage* image)
{
    const ImageBuffer* buffer = image ? image->m_pBuffer : nullptr;
    if (!buffer)
        return false;
    // For 8-bit buffers the answer comes from IsColorBuffer and the kind is not looked at. Other
    // depths qualify only by an indexed kind. No image or no buffer gives false.
    if (buffer->bits == 8)
        return MCImage::IsColorBuffer(buffer);
    return buffer->kind == kImageKindIndexed8 || buffer->kind == kImageKindIndexed16;
}

// The lambdas capture the application, document and frame by reference, so all three must outlive
// the use of the table.
void RegisterInformationCommands(CCommandTable& table, COrvekDicomApp& app, COrvekDicomDoc& document, CMainFrame& frame)
{
    table.SetHandler(cmd::ImageViewPalette, [&document, &frame] {
        MCImage* image = CurrentImage(document);
        if (!HasViewablePalette(image))
            return;
        MCDlgPalette dialog(image, &frame);
        dialog.DoModal();
    }, [&document] { return CommandState{HasViewablePalette(CurrentImage(document)), false}; });

    table.SetHandler(cmd::ViewFileInformation, [&document, &frame] {
        const CDicomSeries* series = document.GetCurrentSeries();
        if (!series)
            return;
        MCDlgFileInformation dialog(&frame);
        dialog.m_strText = FileInformationText(*series);
        dialog.DoModal();
    }, [&document] { return CommandState{document.GetCurrentSeries() != nullptr, false}; });

    const struct {
        int id;
        VolumeStep step;
        // Puts First with Previous and Last with Next, so First is disabled when the first volume
        // is already shown.
        bool forward;
    } volumes[] = {{cmd::ViewFirstVolume, VolumeStep::First, false}, {cmd::ViewPreviousVolume, VolumeStep::Previous, false},
                   {cmd::ViewNextVolume, VolumeStep::Next, true}, {cmd::ViewLastVolume, VolumeStep::Last, true}};
    for (const auto& v : volumes)
        table.SetHandler(v.id, [&document, &frame, step = v.step] { StepVolume(document, frame, step); },
                         [&document, forward = v.forward] { return VolumeState(document, forward); });

    table.SetHandler(cmd::MovieOptions, [&document, &frame] { RunMovieOptions(document, frame); },
                     [&document] { return CommandState{CurrentIndexFile(document) != nullptr, false}; });
    // Ultrasound series are excluded by the rule; RunPixelSpacing itself checks only that there is
    // a series.
    table.SetHandler(cmd::OptionsPixelSpacingSetup, [&document, &frame] { RunPixelSpacing(document, frame); }, [&document] {
        const CDicomSeries* series = document.GetCurrentSeries();
        return CommandState{series && !series->IsUS(), false};
    });
    table.SetHandler(cmd::ViewRegionDetails, [&app, &document, &frame] { RunRegionDetails(app, document, frame); },
                     [&document] { return CommandState{UltrasoundFile(document) != nullptr, false}; });
    // Offered only when there is more than one frame to choose from.
    table.SetHandler(cmd::FrameNumber, [&document, &frame] { RunSelectFrame(document, frame); }, [&document] {
        const CDicomSeries* series = document.GetCurrentSeries();
        return CommandState{series && series->GetFrameCount() > 1, false};
    });
}
