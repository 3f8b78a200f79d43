// What the views, the document and the dialogs ask a series about what it shows: modality,
// calibration, windows in modality units, VOI LUT choice, the value under the mouse and the
// text of a measured length. Frames keep windows in stored values; this is the boundary.
#include "series/DicomSeries.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/UltrasoundRegion.h"
#include "pixel/MCImage.h"
#include "series/Polyline.h"
#include "series/SeriesHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int32_t TruncateToInt32(double value)
{
    // NaN needs its own branch: it compares false with both bounds, so clamp would pass it on, and
    // converting NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

// A stored slope of 0 counts as 1, which keeps the divisions in ToStoredWindow defined.
double SlopeOf(const CDicomFile& file)
{
    return file.m_dRescaleSlope == 0 ? 1.0 : file.m_dRescaleSlope;
}

} // namespace

QString UltrasoundUnitName(int code)
{
    static const char16_t* const kNames[13] = {u"None", u"%", u"dB", u"cm", u"sec", u"Hz", u"dB/sec",
                                               u"cm/sec", u"cm\u00B2", u"cm\u00B2/sec", u"cm\u00B3", u"cm\u00B3/sec",
                                               u"\u00B0"};
    // The code indexes the table directly, so the order of the names is the code order: 3 gives
    // cm, 8 gives cm².
    return code >= 0 && code < 13 ? QString::fromUtf16(kNames[code]) : QString();
}

// --- Modality and calibration

bool CDicomSeries::IsModality(const char* code) const
{
    // Once loaded, the current file decides, so the answer can change as the user moves through a
    // series of mixed files.
    if (m_bLoaded) {
        const CDicomFile* file = GetCurrentFile();
        return file && file->IsModality(code);
    }
    // A series known only from its DICOMDIR records has the modality text of the current series
    // record to go by.
    if (m_bFromRecords) {
        const CDicomDirSeries* record = m_DicomDir.GetCurrentSeries();
        const QString modality = record ? record->GetModality() : QString();
        const QString word = QString::fromLatin1(code);
        // The record's text matches with or without surrounding double quotes: both CT and "CT"
        // satisfy the code CT.
        return modality == word || modality == QLatin1Char('"') + word + QLatin1Char('"');
    }
    return false;
}

bool CDicomSeries::IsUS() const
{
    return IsModality("US");
}

bool CDicomSeries::IsCT() const
{
    return IsModality("CT");
}

bool CDicomSeries::IsMR() const
{
    return IsModality("MR");
}

bool CDicomSeries::IsUltrasoundVolume() const
{
    const CDicomFile* first = GetDistinctFile(0);
    return IsUS() && first && first->IsUltrasoundVolume();
}

bool CDicomSeries::HasPixelSpacing() const
{
    // A loaded series is judged by its current file, one known from records by its first distinct
    // file; in neither state is there a file, and the answer is false.
    const CDicomFile* file = m_bLoaded ? GetCurrentFile() : m_bFromRecords ? GetDistinctFile(0) : nullptr;
    double first = 0, second = 0;
    return file && file->GetPixelSpacing(0, first, second);
}

bool CDicomSeries::HasUltrasoundRegions() const
{
    const CDicomFile* file = m_bLoaded ? GetCurrentFile() : m_bFromRecords ? GetDistinctFile(0) : nullptr;
    return file && file->m_UltrasoundRegions.GetCount() > 0;
}

bool CDicomSeries::GetPixelSpacing(int index, double& first, double& second) const
{
    first = second = 0;
    bool known = false;
    if (m_bLoaded)
        if (const CDicomFile* file = GetFrameFile(index))
            known = file->GetPixelSpacing(uint32_t(index), first, second);
    if (first == 0)
        first = 1;
    if (second == 0)
        second = 1;
    return known;
}

// Reads the two spacing fields of the first frame's file directly, where GetPixelSpacing asks the
// file for the spacing of a given frame. There is no result flag: a missing file or a zero field
// shows up as 1.
void CDicomSeries::GetStoredPixelSpacing(double& first, double& second) const
{
    first = second = 1;
    const CDicomFile* file = m_bLoaded ? GetFrameFile(0) : nullptr;
    if (!file)
        return;
    first = file->m_dPixelSpacing[0] == 0 ? 1 : file->m_dPixelSpacing[0];
    second = file->m_dPixelSpacing[1] == 0 ? 1 : file->m_dPixelSpacing[1];
}

bool CDicomSeries::GetSliceThickness(double& thickness) const
{
    // The 0.5 remains in the output when the function returns false, so a caller that ignores the
    // result still gets a positive thickness.
    thickness = 0.5;
    const CDicomFile* file = m_bLoaded ? GetFrameFile(0) : nullptr;
    double stored = 0;
    // A thickness that is not a finite positive length counts as missing.
    if (!file || !file->GetSliceThickness(stored) || !std::isfinite(stored) || !(stored > 0))
        return false;
    thickness = stored;
    return true;
}

// --- Windows in modality units

void CDicomSeries::ToStoredWindow(const CDicomFrame* frame, int& centre, int& width) const
{
    const CDicomFile* file = frame ? frame->m_pFile : nullptr;
    // Without a rescale, stored values and modality values are the same numbers, so centre and
    // width are left as they came.
    if (!m_bLoaded || !file || !file->m_bHasRescale)
        return;
    const double slope = SlopeOf(*file);
    // A width is a difference of two values, so the intercept cancels and only the slope counts;
    // the absolute value keeps it positive under a negative slope.
    width = TruncateToInt32(std::abs(width / slope));
    // With slope 2 and intercept -1024, a window of centre 40 and width 400 becomes centre (40 +
    // 1024) / 2 = 532 and width 200.
    centre = TruncateToInt32((centre - file->m_dRescaleIntercept) / slope);
}

// Each frame converts with its own file's rescale: the files of a range may differ.
void CDicomSeries::SetWindowLevel(int centre, int width, FrameScope scope)
{
    SeriesHooks& hooks = GetSeriesHooks();
    // A one-frame series takes the current-frame path below even when the range was asked for.
    if (scope == FrameScope::FrameRange && GetFrameCount() > 1) {
        hooks.beginWaitCursor();
        for (int i = GetRangeFirst(); i <= GetRangeLast(); ++i) {
            CDicomFrame* frame = GetFrame(i);
            if (!frame)
                continue;
            // Fresh copies for each frame, because ToStoredWindow overwrites its arguments;
            // sharing them would convert the second frame's window from already converted numbers.
            int c = centre, w = width;
            ToStoredWindow(frame, c, w);
            frame->SetWindow(c, w);
        }
        hooks.endWaitCursor();
        return;
    }
    SetCurrentWindowLevel(centre, width);
}

void CDicomSeries::SetCurrentWindowLevel(int centre, int width)
{
    CDicomFrame* frame = GetCurrentFrame();
    if (!frame)
        return;
    ToStoredWindow(frame, centre, width);
    frame->SetWindow(centre, width);
}

namespace {

// The one test of whether values need converting for output: null means the stored number is
// already the one to show. The window getters and GetPixelValue all go through it.
const CDicomFile* RescaledFile(bool loaded, const CDicomFrame* frame)
{
    return loaded && frame && frame->m_pFile && frame->m_pFile->m_bHasRescale ? frame->m_pFile : nullptr;
}

int CentreOut(bool loaded, const CDicomFrame* frame, int32_t stored)
{
    const CDicomFile* file = RescaledFile(loaded, frame);
    return file ? file->RescaleValue(stored) : stored;
}

// Widths have their own conversion, separate from that of centres, since an offset must not be
// added to a difference.
int WidthOut(bool loaded, const CDicomFrame* frame, int32_t stored)
{
    const CDicomFile* file = RescaledFile(loaded, frame);
    return file ? file->RescaleWidth(stored) : stored;
}

} // namespace

int CDicomSeries::GetWindowCenter(int index) const
{
    const CDicomFrame* frame = GetFrame(index);
    return frame ? CentreOut(m_bLoaded, frame, frame->m_nCenter) : 0;
}

int CDicomSeries::GetDefaultWindowCenter() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? CentreOut(m_bLoaded, frame, frame->m_nDefaultCenter) : 0;
}

int CDicomSeries::GetWindowCenterMin() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? CentreOut(m_bLoaded, frame, frame->m_nCenterMin) : 0;
}

int CDicomSeries::GetWindowCenterMax() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? CentreOut(m_bLoaded, frame, frame->m_nCenterMax) : 0;
}

int CDicomSeries::GetWindowWidth(int index) const
{
    const CDicomFrame* frame = GetFrame(index);
    return frame ? WidthOut(m_bLoaded, frame, frame->m_nWidthValue) : 0;
}

int CDicomSeries::GetDefaultWindowWidth() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? WidthOut(m_bLoaded, frame, frame->m_nDefaultWidth) : 0;
}

int CDicomSeries::GetWindowWidthMin() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? WidthOut(m_bLoaded, frame, frame->m_nWidthMin) : 0;
}

int CDicomSeries::GetWindowWidthMax() const
{
    const CDicomFrame* frame = GetCurrentFrame();
    return frame ? WidthOut(m_bLoaded, frame, frame->m_nWidthMax) : 0;
}

// --- VOI LUT

bool CDicomSeries::HasVoiLut() const
{
    // The loop below would find nothing to object to in an empty series and report a LUT.
    if (m_Frames.empty())
        return false;
    for (const auto& frame : m_Frames)
        if (!frame->m_pFile || !frame->m_pFile->HasVoiLut())
            return false;
    return true;
}

int CDicomSeries::GetVoiLutCount() const
{
    if (!HasVoiLut())
        return 0;
    // The smallest count is the number of items that every frame can offer: counts of 3, 1 and 2
    // give 1. HasVoiLut has ruled out an empty frame list, so the starting value never gets
    // returned.
    int smallest = INT32_MAX;
    for (const auto& frame : m_Frames)
        smallest = std::min(smallest, frame->GetVoiLutCount());
    return smallest;
}

void CDicomSeries::SetUseVoiLut(bool on)
{
    // Switching on is refused unless every frame has a LUT; switching off goes through regardless.
    if (on && !HasVoiLut())
        return;
    m_bUseVoiLut = on;
    for (const auto& frame : m_Frames) {
        frame->m_bUseVoiLut = on;
        // The bitmap was made under the previous setting; dropping it makes GetFrameBitmap build a
        // new one.
        frame->DropDisplayBitmap();
    }
}

void CDicomSeries::SelectVoiLut(int index)
{
    for (const auto& frame : m_Frames) {
        // The choice is recorded even while the LUT is off, so it is in place when SetUseVoiLut
        // turns it on.
        frame->m_nVoiLutItem = index;
        // The bitmap shows the item it was made with.
        if (frame->m_bUseVoiLut)
            frame->DropDisplayBitmap();
    }
}

// --- Pixel read-out and pick

bool CDicomSeries::GetPixelValue(int index, int column, int row, int& value, uint8_t& red, uint8_t& green,
                                 uint8_t& blue) const
{
    // Without a frame or image the function returns false before touching any output.
    CDicomFrame* frame = GetFrame(index);
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image)
        return false;
    const bool read = image->GetPixelValue(image->m_pBuffer, column, row, &value, &red, &green, &blue);
    // The file of the frame read tells how its values are rescaled.
    if (const CDicomFile* file = RescaledFile(m_bLoaded, frame))
        value = TruncateToInt32(value * file->m_dRescaleSlope + file->m_dRescaleIntercept);
    return read;
}

// Builds the region again from the recorded anchor point with the present m_nRegionTolerance, on
// the current frame only.
void CDicomSeries::ApplyPickToCurrentFrame()
{
    CDicomFrame* frame = GetCurrentFrame();
    MCImage* image = frame ? frame->GetImage() : nullptr;
    if (!image || !image->m_pBuffer)
        return;
    const RegionPoint anchor = frame->m_Region.GetAnchor();
    // An anchor of (-1, -1) marks a region with no picked point to start from.
    if (anchor.x == -1 && anchor.y == -1)
        return;
    uint8_t* mask = MCImage::BuildSimilarValueMask(image->m_pBuffer, unsigned(anchor.x), unsigned(anchor.y), m_nRegionTolerance);
    // The magic wand also needs the anchor, the colour picker works from the mask alone. Any other
    // kind leaves the region unchanged.
    if (m_nPickKind == 8)
        frame->NewMagicWandRegionFromMask(mask, anchor.x, anchor.y);
    else if (m_nPickKind == 9)
        frame->NewColorPickerRegionFromMask(mask);
    // The mask belongs to this function and is released here with free, so the frame's region must
    // not keep a pointer to it.
    std::free(mask);
}

// --- Measurement text

QString CDicomSeries::GetMeasurementText(int index, const CPolyline* polyline) const
{
    if (!polyline)
        return QStringLiteral("0.0");
    const int unit = m_nMeasurementUnit;
    // Unit 3 counts only for ultrasound; with another modality it falls through to the pixel text
    // at the end.
    if (IsUS() && unit == 3) {
        const CDicomFile* file = GetCurrentFile();
        if (const UltrasoundRegion* region = file ? file->FindUltrasoundRegionInCm() : nullptr) {
            // A zero delta would reduce every length along that axis to nothing, so it is taken as
            // 1.
            const double sx = region->m_dPhysicalDeltaX == 0 ? 1 : region->m_dPhysicalDeltaX;
            const double sy = region->m_dPhysicalDeltaY == 0 ? 1 : region->m_dPhysicalDeltaY;
            return FormatPolylineMeasurement(polyline, MeasurementUnit::UltrasoundRegions, sx, sy,
                                             UltrasoundUnitName(region->m_nPhysicalUnitsXDirection));
        }
        // With no region in centimetres the length is still given, unscaled and labelled px.
        return FormatPolylineMeasurement(polyline, MeasurementUnit::UltrasoundRegions, 1, 1, QStringLiteral("px"));
    }
    // The setting is cast straight to MeasurementUnit, so that enumeration's millimetre and
    // centimetre values must stay 1 and 2.
    if (unit == 1 || unit == 2) {
        double sx = 1, sy = 1;
        if (GetPixelSpacing(index, sx, sy))
            return FormatPolylineMeasurement(polyline, MeasurementUnit(unit), sx, sy);
    }
    // Also reached for mm or cm when the frame has no known spacing, so that a pixel count is not
    // labelled as a physical length.
    return FormatPolylineMeasurement(polyline, MeasurementUnit::Pixels, 1, 1);
}
