// The document's commands on the series at the current index: File > Revert, the measurement
// units, the ultrasound region shown, and the field-of-view synchronisation of a view's tiles.
#include "app/OrvekDicomDoc.h"
#include "ui/WaitCursor.h"
#include "pixel/DicomFile.h"
#include "render/ViewportLayout.h"
#include "series/DicomSeries.h"
#include "views/ImageView.h"

#include <algorithm>

namespace {

// The current file of an ultrasound series, which holds its region list; null otherwise.
CDicomFile* UltrasoundFile(const CDicomSeries* series)
{
    // Both the enabling test and the step command get their file here, so a series of another kind
    // is refused in one place.
    if (!series || !series->IsUS())
        return nullptr;
    return series->GetCurrentFile();
}

} // namespace

// Reloads the series into the same object from the directory indices it remembers, so pointers to
// the series stay valid. The volumes are rebuilt after the reload because they derive from its
// frames, and the views are laid out last, over the final state.
void COrvekDicomDoc::OnFileRevert()
{
    CDicomSeries* series = GetSeriesAtCurrentIndex();
    if (!series)
        return;
    {
        CWaitCursor wait;
        // Every change since loading is dropped; a series whose files are gone stays as the
        // reload leaves it.
        series->LoadFromDicomDir(series->m_nDicomDirPatient, series->m_nDicomDirStudy, series->m_nDicomDirSeries);
        BuildMprVolumes(true);
    }
    RelayoutAllViews();
}

bool COrvekDicomDoc::CanSetMeasurementUnit(int unit) const
{
    const CDicomSeries* series = GetSeriesAtCurrentIndex();
    if (!series)
        return false;
    // Unit 0 needs nothing but a series, units 1 and 2 need pixel spacing, and unit 3 needs
    // ultrasound regions. Unknown numbers are refused.
    switch (unit) {
    case 0: return true;
    case 1:
    case 2: return series->HasPixelSpacing();
    case 3: return series->HasUltrasoundRegions();
    default: return false;
    }
}

void COrvekDicomDoc::OnOptionsMeasurementUnit(int unit)
{
    if (!CanSetMeasurementUnit(unit))
        return;
    // The series needs no null test here, since CanSetMeasurementUnit has already refused a
    // missing one.
    GetSeriesAtCurrentIndex()->m_nMeasurementUnit = unit;
    RedrawAllViews();
}

bool COrvekDicomDoc::CanStepUltrasoundRegion(RegionStep step) const
{
    const CDicomFile* file = UltrasoundFile(GetSeriesAtCurrentIndex());
    if (!file || file->m_UltrasoundRegions.GetCount() < 2)
        return false;
    // With three regions and region 2 current, First and Previous are possible while Next and Last
    // are not. With region 1 current, all four are.
    const uint32_t current = file->m_nCurrentUltrasoundRegion;
    if (step == RegionStep::First || step == RegionStep::Previous)
        return current != 0;
    return current + 1 < file->m_UltrasoundRegions.GetCount();
}

void COrvekDicomDoc::OnViewUltrasoundRegion(RegionStep step)
{
    CDicomFile* file = UltrasoundFile(GetSeriesAtCurrentIndex());
    if (!file)
        return;
    const uint32_t count = file->m_UltrasoundRegions.GetCount();
    // A reference into the file, so the steps below change the stored region directly. Each step
    // checks its own bounds and doesn't rely on CanStepUltrasoundRegion having been asked.
    uint32_t& current = file->m_nCurrentUltrasoundRegion;
    switch (step) {
    case RegionStep::First:
        if (count > 0)
            current = 0;
        break;
    case RegionStep::Previous:
        if (current > 0)
            --current;
        break;
    case RegionStep::Next:
        if (current + 1 < count)
            ++current;
        break;
    case RegionStep::Last:
        // With no regions, the unsigned count - 1 would wrap to 4294967295.
        if (count > 0)
            current = count - 1;
        break;
    }
    RedrawAllViews();
}

// Carries the active tile's zoom over to the view's other tiles so that they show a comparable
// field. Without an active tile nothing changes.
void COrvekDicomDoc::SynchronizeFieldOfView(CImageView& view)
{
    const int active = view.GetActiveTile();
    const TileState* source = active >= 0 ? view.GetTile(active) : nullptr;
    if (!source)
        return;
    // The smaller axis zoom is used for both axes of the other tiles.
    const double zoom = std::min(source->m_dZoomX, source->m_dZoomY);
    const double fit = view.FitZoom(active);
    for (int t = 0; t < view.Layout().TileCount(); ++t) {
        TileState* tile = view.GetTile(t);
        if (!tile || t == active)
            continue;
        // Images of equal size can take over the zoom and the source rectangle unchanged. A fit of
        // zero also goes this way, which keeps the division below from being reached.
        if (fit == 0 || (tile->m_nImageWidth == source->m_nImageWidth && tile->m_nImageHeight == source->m_nImageHeight)) {
            tile->m_dZoomX = tile->m_dZoomY = zoom;
            tile->SetZoom(zoom, zoom);
            tile->m_rcSource = source->m_rcSource;
        } else {
            // Keeps the ratio of zoom to fit. If the active tile fits at 0.5 and is shown at 1.0,
            // a tile that fits at 0.25 gets 0.25 / 0.5 * 1.0 = 0.5.
            const double scaled = view.FitZoom(t) / fit * zoom;
            tile->m_dZoomX = tile->m_dZoomY = scaled;
            tile->SetZoom(scaled, scaled);
        }
    }
    view.Redraw(false);
}
