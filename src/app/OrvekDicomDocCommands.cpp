// The document's image commands: the processing switch, turns and mirrors, inversion, frame
// order, palettes, undo and redo, and the filters without parameters. Each changes the current
// series through its whole-series operations and then refreshes the views: pixel changes
// redraw, size changes re-lay out with a fit, a palette only redraws.
#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "ui/UserOptions.h"
#include "ui/WaitCursor.h"
#include "ui/MCPrompter.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <QSize>

namespace {

const QString kOutOfRange = QStringLiteral("This frame is out of frame range    ");

// The buffer of the current frame's image (decoded on first use); null when there is none.
const ImageBuffer* CurrentBuffer(const CDicomSeries* series)
{
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    const MCImage* image = frame ? frame->GetImage() : nullptr;
    return image ? image->m_pBuffer : nullptr;
}

// The current frame's display bitmap size (built when missing); empty when there is none.
QSize CurrentBitmapSize(CDicomSeries& series, bool withOverlays)
{
    const QImage* bitmap = series.GetFrameBitmap(series.GetCurrentIndex(), withOverlays);
    return bitmap ? bitmap->size() : QSize(0, 0);
}

} // namespace

bool COrvekDicomDoc::CheckProcessingRange(const CDicomSeries& series) const
{
    if (!m_bApplyProcessingToRange || series.GetFrameCount() <= 1)
        return true;
    const int current = series.GetCurrentIndex();
    if (current >= series.GetRangeFirst() && current <= series.GetRangeLast())
        return true;
    ShowStopMessage(m_pMainFrame, kOutOfRange);
    return false;
}

void COrvekDicomDoc::OnEditProcessingActions()
{
    m_bApplyProcessingToRange = !m_bApplyProcessingToRange;
    if (g_pOptions)
        g_pOptions->m_bApplyProcessingToRange = m_bApplyProcessingToRange;
    CDicomSeries* series = GetCurrentSeries();
    if (m_bApplyProcessingToRange || !series || series->GetFrameCount() <= 1)
        return;
    // Frames edited together no longer step together: each keeps only what it shows now.
    for (int i = 0; i < series->GetFrameCount(); ++i)
        if (CDicomFrame* frame = series->GetFrame(i)) {
            frame->ResetHistory();
            frame->m_pZoomedRegion.reset();
            frame->m_Region.Clear();
        }
}

void COrvekDicomDoc::ApplyGeometry(void (CDicomSeries::*operation)(), bool clearRegionsFirst)
{
    CDicomSeries* series = GetCurrentSeries();
    if (!series)
        return;
    CWaitCursor wait;
    if (clearRegionsFirst)
        series->ClearRegions(SelectionScope());
    (series->*operation)();
    BuildMprVolumes(true);
    RelayoutAllViews();
    Q_EMIT ImageEdited();
}

// A quarter turn would leave a selection lying across other pixels: it goes first.
void COrvekDicomDoc::OnImageRotate90Left()
{
    ApplyGeometry(&CDicomSeries::RotateLeft, true);
}

void COrvekDicomDoc::OnImageRotate90Right()
{
    ApplyGeometry(&CDicomSeries::RotateRight, true);
}

void COrvekDicomDoc::OnImageRotate180()
{
    ApplyGeometry(&CDicomSeries::Rotate180, false);
}

void COrvekDicomDoc::OnImageFlipHorizontal()
{
    ApplyGeometry(&CDicomSeries::FlipHorizontal, false);
}

void COrvekDicomDoc::OnImageFlipVertical()
{
    ApplyGeometry(&CDicomSeries::FlipVertical, false);
}

void COrvekDicomDoc::OnImageInvertIntensity()
{
    RunFilter(&CDicomSeries::InvertIntensity);
}

void COrvekDicomDoc::RunFilter(void (CDicomSeries::*filter)(FrameScope))
{
    CDicomSeries* series = GetCurrentSeries();
    // The filters leave an on-demand series alone; the inversion changes its frames in place.
    if (!series || (series->m_bOnDemand && filter != &CDicomSeries::InvertIntensity))
        return;
    if (!CheckProcessingRange(*series))
        return;
    {
        CWaitCursor wait;
        (series->*filter)(ProcessingScope());
        BuildMprVolumes(true);
    }
    RedrawAllViews();
    Q_EMIT ImageEdited();
}

void COrvekDicomDoc::OnImageInvertFrameOrder()
{
    if (CDicomSeries* series = GetCurrentSeries()) {
        series->InvertFrameOrder();
        BuildMprVolumes(true);
    }
    RedrawAllViews();
    Q_EMIT ImageEdited();
}

void COrvekDicomDoc::OnImagePalette(int palette)
{
    CDicomSeries* series = GetCurrentSeries();
    if (!series)
        return;
    series->SetPalette(palette);
    RedrawAllViews();
    Q_EMIT ImageEdited();
}

void COrvekDicomDoc::StepHistory(bool back)
{
    CDicomSeries* series = GetCurrentSeries();
    if (!series)
        return;
    CWaitCursor wait;
    const bool withOverlays = g_pApp && g_pApp->m_bShowOverlays;
    const QSize before = CurrentBitmapSize(*series, withOverlays);
    if (back)
        series->Undo();
    else
        series->Redo();
    BuildMprVolumes(true);
    DropDisplayBitmaps();
    // Undoing a quarter turn gives the frames their old size back: the tiles fit it again.
    const QSize after = CurrentBitmapSize(*series, withOverlays);
    if (!after.isEmpty() && after != before)
        RelayoutAllViews();
    RedrawAllViews();
    UpdateMainFrameStatus(false);
    Q_EMIT ImageEdited();
}

void COrvekDicomDoc::OnEditUndo()
{
    StepHistory(true);
}

void COrvekDicomDoc::OnEditRedo()
{
    StepHistory(false);
}

bool COrvekDicomDoc::CanFilter() const
{
    const CDicomSeries* series = GetCurrentSeries();
    if (!series || series->m_bOnDemand)
        return false;
    const ImageBuffer* buffer = CurrentBuffer(series);
    if (!buffer)
        return false;
    // Pixels that index a colour table cannot be filtered.
    if (buffer->bits == 8)
        return !MCImage::IsColorBuffer(buffer);
    return buffer->kind != kImageKindIndexed8 && buffer->kind != kImageKindIndexed16;
}

bool COrvekDicomDoc::CanApplyPalette() const
{
    const ImageBuffer* buffer = CurrentBuffer(GetCurrentSeries());
    return buffer && !MCImage::IsColorBuffer(buffer);
}

bool COrvekDicomDoc::CanUndo() const
{
    const CDicomSeries* series = GetCurrentSeries();
    const CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    return frame && !frame->m_bOnDemand && frame->GetHistoryPosition() >= 1;
}

bool COrvekDicomDoc::CanRedo() const
{
    const CDicomSeries* series = GetCurrentSeries();
    const CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    return frame && !frame->m_bOnDemand && frame->GetHistoryCount() != 0 &&
           frame->GetHistoryPosition() < frame->GetHistoryCount() - 1;
}
