#pragma once
// One loaded series: its files, a copy of each file's data set without pixel data, one frame
// per frame of the files, the display order, the current frame, the apply-to-range, the stacks,
// the scout series and the derived coronal and sagittal series. Every frame-indexed operation
// takes a display index, never a position in a file.
//
// Definitions: DicomSeries.cpp (lifetime, access, navigation, stacks, whole-series edits),
// DicomSeriesAttributes.cpp (modality, calibration, windows in modality units, VOI LUT, pixel
// read-out, measurement text), DicomSeriesLoad.cpp (the ways a series is filled, scouts) and
// DicomSeriesMpr.cpp (the reformatted series).
#include "series/DicomAnnotation.h"
#include "series/FrameScope.h"
#include "series/DicomDir.h"
#include "series/DicomFrame.h"
#include "series/FrameList.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDicomFile;
class CFilePrefetch;
class CDicomHeader;
class CDicomTag;
class CPolyline;
class MCImage;
struct ConvolutionKernel;

// The slices of one reformatted volume, one slot per slice in slice order (a slot stays empty
// when its slice could not be made).
using MprSliceList = std::vector<std::unique_ptr<CDicomFile>>;

// Whether an Image Type names a localizer: it holds "localizer", "scout", "scanogram" or
// "topogram" in any case.
bool ContainsLocalizerWord(const QString& imageType);

// The physical unit names of ultrasound regions by unit code (0..12); empty for other codes.
QString UltrasoundUnitName(int code);

// The row and the column through (x, y), clamped into the image: (0, y)-(width - 1, y) and
// (x, 0)-(x, height - 1).
void ComputeCrossLines(int width, int height, int x, int y, CLineSegment& row, CLineSegment& column);

// Final: the series is deleted as itself, never through its annotation base.
class CDicomSeries final : public CDicomAnnotation {
public:
    CDicomSeries();
    // A scout series of one loaded file (ownership passes; empty for null or a file without
    // frames).
    explicit CDicomSeries(CDicomFile* file);
    // A derived series of the slices (they pass to the series).
    explicit CDicomSeries(MprSliceList& slices);
    CDicomSeries(const CDicomSeries&) = delete;
    CDicomSeries& operator=(const CDicomSeries&) = delete;
    ~CDicomSeries();

    void Init();
    void ClearSeries();

    // --- The frame operations of the annotation commands.
    CDicomFrame* GetFrame(int index) const override;
    CDicomFrame* GetCurrentFrame() const override;
    int GetFrameCount() const override;
    int GetCurrentIndex() const override { return m_nCurrentIndex; }
    int GetRangeFirst() const override { return m_FrameList.m_nRangeFirst; }
    int GetRangeLast() const override { return m_FrameList.m_nRangeLast; }

    // --- Frames and files.
    CDicomFile* GetFrameFile(int index) const;
    CDicomFile* GetCurrentFile() const;
    MCImage* GetFrameImage(int index) const;
    MCImage* GetCurrentImage() const;
    int GetFileCount() const;
    CDicomFile* GetDistinctFile(int k) const;
    // Patient position of frame i, read for the frame's own number within its file; nothing
    // when the frame or its file is missing.
    void GetFramePosition(int index, double& x, double& y, double& z) const;
    QString GetSeriesInstanceUid() const;
    QString GetFolder() const;
    int GetFrameRegionCount(int index) const;
    bool GetFrameRegion(int index, int k, MCRegion& out) const;
    int GetRoiStatisticsCount(int index) const;
    const CRoiStatistics* GetRoiStatistics(int index, int k) const;
    void RemoveRoiStatistics(int index, const CRoiStatistics& record);
    void AddRoiStatistics(int x, int y, int a, int b, bool rectangle);
    // The display bitmap of frame i, built when missing, with overlays burned in when asked and
    // just built. The frame keeps it; null when the frame or the bitmap is missing.
    const QImage* GetFrameBitmap(int index, bool withOverlays);

    // --- Navigation (each then makes current the first stack holding the new index).
    void SetCurrentIndex(int index);
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();

    // --- Stacks.
    void BuildStacks();
    int GetStackFrameCount() const;
    int GetStackFirst() const;
    int GetStackLast() const;
    CDicomSeries* GetCoronalSeries() const;
    CDicomSeries* GetSagittalSeries() const;

    // --- Whole-series edits.
    void InvertFrameOrder();
    void ApplyTagToAllFiles(const CDicomTag* element, bool insert);
    CDicomFile* CopyFileWithEditsAt(int k) const;
    CDicomFile* CopyFileWithEdits(const CDicomFile* file) const;
    bool IsSameStudy(const CDicomSeries* other) const;
    bool HasSameOrientation(const CDicomSeries* other) const;

    // --- Attributes (DicomSeriesAttributes.cpp).
    bool IsUS() const;
    bool IsCT() const;
    bool IsMR() const;
    bool IsUltrasoundVolume() const;
    bool HasPixelSpacing() const;
    bool HasUltrasoundRegions() const;
    bool GetPixelSpacing(int index, double& first, double& second) const;
    void GetStoredPixelSpacing(double& first, double& second) const;
    bool GetSliceThickness(double& thickness) const;
    // Windows in modality units; each frame converts with its own file's rescale.
    void SetWindowLevel(int centre, int width, FrameScope scope);
    void SetCurrentWindowLevel(int centre, int width);
    int GetWindowCenter(int index) const;
    int GetDefaultWindowCenter() const;
    int GetWindowCenterMin() const;
    int GetWindowCenterMax() const;
    int GetWindowWidth(int index) const;
    int GetDefaultWindowWidth() const;
    int GetWindowWidthMin() const;
    int GetWindowWidthMax() const;
    bool HasVoiLut() const;
    int GetVoiLutCount() const;
    void SetUseVoiLut(bool on);
    void SelectVoiLut(int index);
    // The value under (column, row) of frame i, in modality units (32-bit) when its file is
    // rescaled.
    bool GetPixelValue(int index, int column, int row, int& value, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    void ApplyPickToCurrentFrame();
    QString GetMeasurementText(int index, const CPolyline* polyline) const;

    // --- Loading (DicomSeriesLoad.cpp).
    // The series (patient, study, series) of the embedded DICOMDIR, which the caller has
    // filled: its image files in record order, missing or unreadable ones skipped, then sorted
    // by Instance Number; true when at least one loaded. False, leaving files and frames as
    // they were, when the series does not exist or none of its files does.
    // Files the prefetch read ahead are taken from it.
    bool LoadFromDicomDir(int patient, int study, int series, CFilePrefetch* prefetch = nullptr);
    // The files in the given order, as LoadFromDicomDir reads them, without a DICOMDIR.
    bool LoadFiles(const QStringList& paths);
    bool LoadFile(const QString& path);
    bool BuildFromLoadedFile(CDicomFile* file, const QString& path);
    bool SetFromFile(CDicomFile* file);
    bool CreateFromBitmap(const MCImage* image, const QString& sourcePath);
    bool BuildFromMprSlices(MprSliceList& slices);
    void SortByInstanceNumber();
    // For a CT series that is not itself a localizer: the first other series of the record's
    // study that is one becomes the scout series.
    void FindScoutSeries(const CDicomDirSeries* record);
    // Loads the first image of the record whose Frame of Reference UID equals the current
    // file's as the scout series. False, keeping no scout, when nothing matches or the match
    // does not load into a series with frames.
    bool AttachScoutSeries(const CDicomDirSeries* record);
    bool AttachScoutFromSeries(const CDicomSeries* other);

    // --- Reformatted series (DicomSeriesMpr.cpp).
    void BuildMprSeries(bool force);
    // Builds one derived volume of stack s (line count n) and appends it to its list.
    void BuildMprVolume(int stack, int lineCount, bool coronal);
    MCImage* BuildReformattedImage(int stack, int line, bool coronal) const;
    bool GetSliceSpacing(double& spacing) const;
    bool IsSliceOrderAscending() const;

    // --- Whole-series image operations, undo and redo (DicomSeriesOperations.cpp: the common
    // frame; DicomSeriesFilterOps.cpp: filters, inversion, palette; DicomSeriesGeometryOps.cpp:
    // turns, mirrors, crop). Range operations act on the frames of the scope the caller chose
    // (the current frame of a one-frame series whatever it chose); geometry operations on
    // every frame. Each
    // appends one history entry to every decoded frame and drops the reformatted series.
    void Undo();
    void Redo();
    void InvertIntensity(FrameScope scope);
    void Blur(FrameScope scope);
    void BlurMore(FrameScope scope);
    void GaussianBlur(FrameScope scope);
    void Smooth(FrameScope scope, int radius);
    void LocalAverage(FrameScope scope, int radius, int threshold);
    void Sharpen(FrameScope scope);
    void SharpenMore(FrameScope scope);
    void UnsharpMask(FrameScope scope, int radius, int amountPercent, int threshold);
    void EnhanceFocus(FrameScope scope);
    void Laplacian(FrameScope scope);
    void LaplacianOfGaussian(FrameScope scope);
    void Prewitt(FrameScope scope);
    void Sobel(FrameScope scope);
    void Kirsch(FrameScope scope);
    void EnhanceEdgesLaplacian(FrameScope scope);
    void EnhanceEdgesPrewitt(FrameScope scope);
    void EnhanceEdgesSobel(FrameScope scope);
    void EnhanceEdgesKirsch(FrameScope scope);
    void AdjustEdgeEnhancement(FrameScope scope, int amountPercent);
    void MinMask(FrameScope scope, int radius);
    void MedianMask(FrameScope scope, int radius);
    void MaxMask(FrameScope scope, int radius);
    void DustAndScratches(FrameScope scope, int radius, int threshold);
    void SimpleMask(FrameScope scope, const ConvolutionKernel* kernel);
    void RotateLeft();
    void RotateRight();
    void Rotate180();
    void FlipHorizontal();
    void FlipVertical();
    // The inclusive rectangle in pixels of the current images.
    void CropFrames(RegionRect rect);
    // Columns and Rows of every file from the current frame's image (and pixel aspect ratio).
    void WriteFileImageSize();
    // The palette of every frame's image; no pixels change and no history is kept.
    void SetPalette(int palette);
    // Drops the coronal and sagittal series (they are derived from the pixels).
    void DropMprSeries();

    // --- Selection regions of the current frame or of the frame range, as the caller's scope
    // says (DicomSeriesRegionOps.cpp). No history is kept.
    void NewRegionOutline(FrameScope scope, MCRegion& outline);
    void AddRegionOutline(FrameScope scope, MCRegion& outline);
    void IntersectRegionOutline(FrameScope scope, MCRegion& outline);
    void SubtractRegionOutline(FrameScope scope, MCRegion& outline);
    void NewRegionRect(FrameScope scope, RegionRect* rect);
    void AddRegionRect(FrameScope scope, RegionRect* rect);
    void IntersectRegionRect(FrameScope scope, RegionRect* rect);
    void SubtractRegionRect(FrameScope scope, RegionRect* rect);
    void NewRegionCircle(FrameScope scope, int x, int y, int radius);
    void AddRegionCircle(FrameScope scope, int x, int y, int radius);
    void IntersectRegionCircle(FrameScope scope, int x, int y, int radius);
    void SubtractRegionCircle(FrameScope scope, int x, int y, int radius);
    void NewRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY);
    void AddRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY);
    void IntersectRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY);
    void SubtractRegionEllipse(FrameScope scope, int x, int y, int radiusX, int radiusY);
    void NewRegionMagicWand(FrameScope scope, int column, int row);
    void AddRegionMagicWand(FrameScope scope, int column, int row);
    void IntersectRegionMagicWand(FrameScope scope, int column, int row);
    void SubtractRegionMagicWand(FrameScope scope, int column, int row);
    void NewRegionColorPicker(FrameScope scope, int column, int row);
    void AddRegionColorPicker(FrameScope scope, int column, int row);
    void IntersectRegionColorPicker(FrameScope scope, int column, int row);
    void SubtractRegionColorPicker(FrameScope scope, int column, int row);
    void ClearRegions(FrameScope scope);
    // Records the point of a new magic-wand (8) or colour-picker (9) pick inside the current
    // image; anything else clears the record.
    void SetPickMode(int tool, bool isNewPick, int column, int row);

    // Read from DICOM files (a file or a DICOMDIR), not made from a picture.
    bool IsDicomSeries() const { return (m_bLoaded || m_bFromRecords) && !m_bFromPicture; }

    // --- State.
    QString m_strFolder;  // ends in '/' when not empty
    bool m_bLoaded = false;
    bool m_bFromRecords = false;
    bool m_bFromPicture = false;  // CreateFromBitmap made the series' one file in memory
    int32_t m_nDicomDirPatient = 0, m_nDicomDirStudy = 0, m_nDicomDirSeries = 0;
    CDicomDir m_DicomDir;  // the tree the series came from, or a one-file tree
    LineSegmentList m_CoronalLines;
    LineSegmentList m_SagittalLines;
    bool m_bOnDemand = false;
    bool m_bUseVoiLut = false;
    int32_t m_nRegionTolerance = 100;
    bool m_bPickValid = false;
    int32_t m_nPickKind = 0;  // 8 magic wand, 9 colour picker
    int32_t m_nPickColumn = 0, m_nPickRow = 0;
    int32_t m_nMeasurementUnit = 0;  // 0 pixels, 1 mm, 2 cm, 3 ultrasound units
    CFrameList m_FrameList;
    QString m_strLeft, m_strRight, m_strTop, m_strBottom;  // orientation labels
    int32_t m_nSerialNumber = 0;
    CDicomSeries* m_pParentSeries = nullptr;  // not owned
    std::unique_ptr<CDicomSeries> m_pScoutSeries;
    std::vector<std::unique_ptr<CDicomSeries>> m_CoronalSeries;
    std::vector<std::unique_ptr<CDicomSeries>> m_SagittalSeries;
    std::vector<std::unique_ptr<CDicomFile>> m_Files;
    std::vector<std::unique_ptr<CDicomHeader>> m_HeaderCopies;
    int32_t m_nCurrentIndex = 0;
    std::vector<std::unique_ptr<CDicomFrame>> m_Frames;
    int32_t m_nPalette = 0;
    std::vector<StackRange> m_Stacks;
    int32_t m_nCurrentStack = 0;
    std::unique_ptr<QImage> m_pThumbnail;

private:
    void SelectStackOfCurrentIndex();
    bool IsModality(const char* code) const;
    // Modality to stored window values with the frame's own file's rescale.
    void ToStoredWindow(const CDicomFrame* frame, int& centre, int& width) const;
    // Loading steps.
    // Reads the files (empty paths skipped) into the file list in order; loaded (k, file) runs
    // for each file that loads, k its position in paths. Then sorts and builds the frames.
    bool LoadPaths(const QStringList& paths, const std::function<void(int, CDicomFile&)>& loaded,
                   CFilePrefetch* prefetch = nullptr);
    bool AttachScoutFromPaths(const QStringList& paths);
    bool AppendFrames(size_t fileIndex, std::unique_ptr<CDicomHeader> headerCopy = nullptr);
    bool AppendOnDemandFrames(size_t fileIndex, const std::optional<FrameSizeAndWindow>& shape,
                              std::unique_ptr<CDicomHeader> headerCopy = nullptr);
    CDicomHeader* AppendHeaderCopy(const CDicomFile& file, std::unique_ptr<CDicomHeader> copy);
    void BuildFrameList();
    void SetMeasurementUnit();
    void SetUnitFromCurrentFile();
    void BuildThumbnail();
    void ReadOrientationLabels();
    // Reformatting steps.
    bool BringStackIntoMemory(const StackRange& stack) const;
    // Whether the derived slices of the stack stay within a small factor of its pixels.
    bool ReformattedVolumeIsBounded(const StackRange& stack, int lineCount, bool coronal) const;
    std::unique_ptr<CDicomFile> BuildMprSlice(int stack, int line, bool coronal, const QByteArray& seriesUid) const;
};
