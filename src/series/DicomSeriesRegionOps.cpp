// The selection-region members of a series: a shape, magic wand or colour pick combined with the
// region of the current frame, or of every frame of the range when the document applies
// selections to it (frame after frame on the calling thread, behind a progress box).
#include "series/DicomSeries.h"

#include "pixel/MCImage.h"
#include "series/SeriesHooks.h"

#include <QString>

namespace {

// Gives a series its New, Add, Intersect and Subtract selection commands by funnelling them into
// two shared routines. Shape commands wrap one region call in a lambda and pass it to ApplyShape;
// wand and colour commands pass a flag to ApplyPick, which looks the frame operation up in a
// table. Both routines choose between the current frame and the range, and refuse a range that
// does not contain the current frame. Clearing takes its own, silent path through the same two
// tests. SetPickMode touches no region; it only records or resets the series' pick fields.
const QString kOutOfRange = QStringLiteral("This frame is out of frame range    ");

// The order matters: the values index the caption verbs and both pick tables, so a new or moved
// enumerator needs the same change in all three.
enum class Combine { New, Add, Intersect, Subtract };

// The progress captions by combination.
QString Caption(Combine combine, const char* shape)
{
    // Indexed by Combine: Intersect is 2, so with the shape "Region" the caption reads "Intersect
    // Region".
    static const char* const verbs[] = {"New", "Add", "Intersect", "Subtract"};
    return QString::fromLatin1(verbs[int(combine)]) + QLatin1Char(' ') + QLatin1String(shape);
}

// A series of one frame counts as a current-frame command even under range scope, so its range
// bounds are never consulted.
bool SelectionAppliesToRange(const CDicomSeries& series, FrameScope scope)
{
    return scope == FrameScope::FrameRange && series.GetFrameCount() > 1;
}

// Both bounds belong to the range: with a range of 3 to 7, current index 7 passes and 8 is
// outside.
bool CurrentOutsideRange(const CDicomSeries& series)
{
    return series.GetCurrentIndex() < series.GetRangeFirst() || series.GetCurrentIndex() > series.GetRangeLast();
}

// Runs step(frame) for every frame of the range behind the progress box, its bar at low..high
// and moved to i + 1 before frame i.
template <typename Step>
void ForRangeWithProgress(const CDicomSeries& series, const QString& caption, int low, int high, Step step)
{
    const SeriesHooks& hooks = GetSeriesHooks();
    hooks.beginProgress(caption, low, high);
    // The bounds are read from the series again on each pass, so a step must not alter the range.
    // An index without a frame still moves the bar but runs no step.
    for (int i = series.GetRangeFirst(); i <= series.GetRangeLast(); ++i) {
        hooks.setProgress(i + 1);
        if (CDicomFrame* frame = series.GetFrame(i))
            step(*frame);
    }
    hooks.endProgress();
}

// A shape combined with the selection: apply(region) on the current frame or on the range.
template <typename Apply>
void ApplyShape(CDicomSeries& series, FrameScope scope, Combine combine, Apply apply)
{
    // Shared by the single-frame and range paths, so m_pZoomedRegion is dropped before m_Region
    // changes on either. Capturing apply by reference is enough because every call happens before
    // ApplyShape returns.
    const auto onFrame = [&apply](CDicomFrame& frame) {
        frame.m_pZoomedRegion.reset();
        apply(frame.m_Region);
    };
    if (!SelectionAppliesToRange(series, scope)) {
        if (CDicomFrame* frame = series.GetCurrentFrame())
            onFrame(*frame);
        return;
    }
    // Tested before the progress box opens and before the first frame is touched, so a refused
    // command leaves all regions as they were.
    if (CurrentOutsideRange(series)) {
        GetSeriesHooks().showStopMessage(kOutOfRange);
        return;
    }
    ForRangeWithProgress(series, Caption(combine, "Region"), series.GetRangeFirst(), series.GetRangeLast(), onFrame);
}

// The frame operations of a pick, by combination.
struct PickOperations {
    // similar starts from a position in the frame it is called on; colourRange starts from a pixel
    // value read beforehand and needs no position.
    void (CDicomFrame::*similar)(int column, int row, int tolerance);
    void (CDicomFrame::*colourRange)(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance);
};

// Rows follow the order of Combine. The second pointer is null because the wand uses similar on a
// range too; ApplyPick must not call colourRange for it.
constexpr PickOperations kMagicWand[] = {
    {&CDicomFrame::NewMagicWandRegion, nullptr},
    {&CDicomFrame::AddMagicWandRegion, nullptr},
    {&CDicomFrame::IntersectMagicWandRegion, nullptr},
    {&CDicomFrame::SubtractMagicWandRegion, nullptr},
};
// A pick on the current frame alone goes through the first column, a pick over a range through the
// second.
constexpr PickOperations kColourPicker[] = {
    {&CDicomFrame::NewColorPickerRegion, &CDicomFrame::NewColorRangeRegion},
    {&CDicomFrame::AddColorPickerRegion, &CDicomFrame::AddColorRangeRegion},
    {&CDicomFrame::IntersectColorPickerRegion, &CDicomFrame::IntersectColorRangeRegion},
    {&CDicomFrame::SubtractColorPickerRegion, &CDicomFrame::SubtractColorRangeRegion},
};

// The magic wand grows each frame's own area around the point; the colour picker selects, on
// every frame of a range, the pixels near the current frame's value at the point.
void ApplyPick(CDicomSeries& series, FrameScope scope, Combine combine, bool magicWand, int column, int row)
{
    CDicomFrame* current = series.GetCurrentFrame();
    MCImage* image = current ? current->GetImage() : nullptr;
    // Leaves before the wait cursor starts, so its begin and end calls stay paired. It also proves
    // current non-null for the single-frame call below.
    if (!image || !image->m_pBuffer)
        return;
    int value = 0;
    uint8_t red = 0, green = 0, blue = 0;
    // Sampled once, before any region changes, so every frame of a colour range is compared with
    // the same value.
    image->GetPixelValue(image->m_pBuffer, column, row, &value, &red, &green, &blue);
    // Subtract with the colour picker, for example, takes row 3 of kColourPicker.
    const PickOperations& operations = (magicWand ? kMagicWand : kColourPicker)[int(combine)];
    const int tolerance = series.m_nRegionTolerance;
    const SeriesHooks& hooks = GetSeriesHooks();
    hooks.beginWaitCursor();
    if (!SelectionAppliesToRange(series, scope)) {
        (current->*operations.similar)(column, row, tolerance);
    } else if (CurrentOutsideRange(series)) {
        hooks.showStopMessage(kOutOfRange);
    } else {
        // Only a new wand selection shows its progress against the whole series. With 20 frames
        // and a range of indices 4 to 9, the bar spans 1 to 20 and moves from 5 to 10; the other
        // picks span the range bounds.
        const bool wholeSeriesBar = magicWand && combine == Combine::New;
        const int low = wholeSeriesBar ? 1 : series.GetRangeFirst();
        const int high = wholeSeriesBar ? series.GetFrameCount() : series.GetRangeLast();
        ForRangeWithProgress(series, Caption(combine, magicWand ? "Magic Wand" : "Color Picker"), low, high,
                             [&](CDicomFrame& frame) {
                                 if (magicWand)
                                     (frame.*operations.similar)(column, row, tolerance);
                                 else
                                     (frame.*operations.colourRange)(value, red, green, blue, tolerance);
                             });
    }
    hooks.endWaitCursor();
}

} // namespace

// Unlike the rectangles below, one outline object is handed by reference to each frame in turn, so
// a change made to it during one frame would be seen by the next.
void CDicomSeries::NewRegionOutline(FrameScope scope, MCRegion& outline)
{
    ApplyShape(*this, scope, Combine::New, [&](MCRegion& region) { region.NewOutline(outline); });
}
void CDicomSeries::AddRegionOutline(FrameScope scope, MCRegion& outline)
{
    ApplyShape(*this, scope, Combine::Add, [&](MCRegion& region) { region.AddOutline(outline); });
}
void CDicomSeries::IntersectRegionOutline(FrameScope scope, MCRegion& outline)
{
    ApplyShape(*this, scope, Combine::Intersect, [&](MCRegion& region) { region.IntersectOutline(outline); });
}
void CDicomSeries::SubtractRegionOutline(FrameScope scope, MCRegion& outline)
{
    ApplyShape(*this, scope, Combine::Subtract, [&](MCRegion& region) { region.SubtractOutline(outline); });
}

// Each frame gets its own copy of the rectangle: the region clamps the one it is given.
void CDicomSeries::NewRegionRect(FrameScope scope, RegionRect* rect)
{
    // A null rectangle ends the command here, before any message or progress box can appear.
    if (rect)
        ApplyShape(*this, scope, Combine::New, [rect](MCRegion& region) { RegionRect r = *rect; region.NewRect(r); });
}
void CDicomSeries::AddRegionRect(FrameScope scope, RegionRect* rect)
{
    if (rect)
        ApplyShape(*this, scope, Combine::Add, [rect](MCRegion& region) { RegionRect r = *rect; region.AddRect(r); });
}
void CDicomSeries::IntersectRegionRect(FrameScope scope, RegionRect* rect)
{
    if (rect)
        ApplyShape(*this, scope, Combine::Intersect, [rect](MCRegion& region) { RegionRect r = *rect; region.IntersectRect(r); });
}
void CDicomSeries::SubtractRegionRect(FrameScope scope, RegionRect* rect)
{
    if (rect)
        ApplyShape(*this, scope, Combine::Subtract, [rect](MCRegion& region) { RegionRect r = *rect; region.SubtractRect(r); });
}

void CDicomSeries::NewRegionCircle(FrameScope scope, int x, int y, int radius)
{
    ApplyShape(*this, scope, Combine::New, [=](MCRegion& region) { region.NewCircle(x, y, radius); });
}
void CDicomSeries::AddRegionCircle(FrameScope scope, int x, int y, int radius)
{
    ApplyShape(*this, scope, Combine::Add, [=](MCRegion& region) { region.AddCircle(x, y, radius); });
}
void CDicomSeries::IntersectRegionCircle(FrameScope scope, int x, int y, int radius)
{
    ApplyShape(*this, scope, Combine::Intersect, [=](MCRegion& region) { region.IntersectCircle(x, y, radius); });
}
void CDicomSeries::SubtractRegionCircle(FrameScope scope, int x, int y, int radius)
{
    ApplyShape(*this, scope, Combine::Subtract, [=](MCRegion& region) { region.SubtractCircle(x, y, radius); });
}

void CDicomSeries::NewRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY)
{
    ApplyShape(*this, scope, Combine::New, [=](MCRegion& region) { region.NewEllipse(x, y, radiusX, radiusY); });
}
void CDicomSeries::AddRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY)
{
    ApplyShape(*this, scope, Combine::Add, [=](MCRegion& region) { region.AddEllipse(x, y, radiusX, radiusY); });
}
void CDicomSeries::IntersectRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY)
{
    ApplyShape(*this, scope, Combine::Intersect, [=](MCRegion& region) { region.IntersectEllipse(x, y, radiusX, radiusY); });
}
void CDicomSeries::SubtractRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY)
{
    ApplyShape(*this, scope, Combine::Subtract, [=](MCRegion& region) { region.SubtractEllipse(x, y, radiusX, radiusY); });
}

// The true argument selects the wand table, false in the colour commands below the picker table.
void CDicomSeries::NewRegionMagicWand(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::New, true, column, row); }
void CDicomSeries::AddRegionMagicWand(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Add, true, column, row); }
void CDicomSeries::IntersectRegionMagicWand(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Intersect, true, column, row); }
void CDicomSeries::SubtractRegionMagicWand(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Subtract, true, column, row); }
void CDicomSeries::NewRegionColorPicker(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::New, false, column, row); }
void CDicomSeries::AddRegionColorPicker(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Add, false, column, row); }
void CDicomSeries::IntersectRegionColorPicker(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Intersect, false, column, row); }
void CDicomSeries::SubtractRegionColorPicker(FrameScope scope, int column, int row) { ApplyPick(*this, scope, Combine::Subtract, false, column, row); }

void CDicomSeries::ClearRegions(FrameScope scope)
{
    const auto clear = [](CDicomFrame* frame) {
        if (!frame)
            return;
        frame->m_pZoomedRegion.reset();
        // Clearing replaces the region with one made from an all-zero rectangle. The rectangle is
        // a fresh local for each frame because NewRect may modify its argument.
        RegionRect none{0, 0, 0, 0};
        frame->m_Region.NewRect(none);
    };
    if (!SelectionAppliesToRange(*this, scope)) {
        clear(GetCurrentFrame());
        return;
    }
    // Unlike the shape and pick commands, clearing gives no message when the current frame lies
    // outside the range.
    if (CurrentOutsideRange(*this))
        return;
    for (int i = GetRangeFirst(); i <= GetRangeLast(); ++i)
        clear(GetFrame(i));
}

void CDicomSeries::SetPickMode(int tool, bool isNewPick, int column, int row)
{
    const MCImage* image = GetCurrentImage();
    // Only tools 8 and 9 on a pixel inside the current image are recorded: in an image 512 wide,
    // column 511 is accepted and 512 is not.
    if (isNewPick && image && (tool == 8 || tool == 9) && column >= 0 && column < image->GetWidth() && row >= 0
        && row < image->GetHeight()) {
        m_bPickValid = true;
        m_nPickKind = tool;
        m_nPickColumn = column;
        m_nPickRow = row;
        return;
    }
    // Every other call, including one with isNewPick false, wipes the earlier pick. Column 0 and
    // row 0 are also valid positions, so m_bPickValid has to be checked before they are used.
    m_bPickValid = false;
    m_nPickKind = m_nPickColumn = m_nPickRow = 0;
}
