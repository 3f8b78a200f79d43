#pragma once
// The state of one frame of a series: which file and frame it shows, its current image and
// the display bitmap made from it, its window with its limits, its edit history, its selection
// region, annotations, polylines and region statistics.
//
// A frame is decoded (its image exists from the start; edits stay in memory with undo) or
// on demand (the image is decoded on first use; edits are written back into the file's pixel
// data, without undo), fixed at construction.
#include "pixel/MCRegion.h"
#include "series/AnnotationList.h"
#include "series/Polyline.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDicomFile;
class CDicomHeader;
class MCBitmap;
class MCImage;

// One step of the edit history: the image after the operation (null when it did not change
// this frame's image) and a copy of the data set after it (null when the header was not
// changed). Entry 0 holds the image at load and the series' header copy (not owned by the
// frame); the headers of later entries are the frame's.
//
// An operation that deleted the frame's annotations keeps them here (keepsAnnotations): an undo
// over the entry gives them back and keeps the items shown until then in their place, a redo
// exchanges them again, so neither side's items are lost.
struct FrameHistoryEntry {
    FrameHistoryEntry() = default;
    FrameHistoryEntry(MCImage* shown, CDicomHeader* dataSet) : image(shown), header(dataSet) {}

    MCImage* image = nullptr;
    CDicomHeader* header = nullptr;
    bool keepsAnnotations = false;
    std::vector<std::unique_ptr<CAnnotationItem>> annotations;
};

// One region measurement.
struct CRoiStatistics {
    int32_t id = 0;
    int32_t rectangle = 0;  // 1 rectangle, 0 ellipse
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t reserved[2] = {0, 0};
    int32_t pixelCount = 0;
    double minimum = 0, maximum = 0, mean = 0, standardDeviation = 0;
    double area = 0;  // square centimetres
    friend bool operator==(const CRoiStatistics&, const CRoiStatistics&) = default;
};

// The next statistics id of the process (the first is 1000).
int32_t TakeRoiStatisticsId();

// What a new frame takes from an image: its size, window and value range.
struct FrameSizeAndWindow {
    int32_t width = 0, height = 0;
    int32_t centre = 0, windowWidth = 0;
    int32_t minimum = 0, maximum = 0;
};
// The size and window of the image; none without image or buffer.
std::optional<FrameSizeAndWindow> SizeAndWindowOf(const MCImage* image);

class CDicomFrame {
public:
    // An empty frame without a file. With a file: the frame shows frameNumber of it; decoded
    // frames take image as their current image (history entry 0: image and header snapshot);
    // on-demand frames only take their size and window from it.
    CDicomFrame(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot, MCImage* image,
                int32_t frameNumber, bool onDemand);
    // An on-demand frame whose size and window are those taken from an image earlier (none: the
    // defaults), so its file's first image need not be kept until the frame is made.
    CDicomFrame(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot,
                const std::optional<FrameSizeAndWindow>& shape, int32_t frameNumber);
    CDicomFrame(const CDicomFrame&) = delete;
    CDicomFrame& operator=(const CDicomFrame&) = delete;
    ~CDicomFrame();

    // The current image; an on-demand frame decodes it on first use (one decode at a time).
    MCImage* GetImage();
    // Installs a new current image (false for null); see the folder README for its upkeep.
    bool SetImage(MCImage* image);
    // Takes each value that lies within its limits; drops the display bitmap on a change.
    void SetWindow(int32_t centre, int32_t width);

    bool BuildDisplayBitmap();
    void BuildBitmapFromImage(MCImage* image, bool inverted);
    // Burns the graphics overlays of the frame numbered frameNumber into the display bitmap in
    // the colour (0x00BBGGRR).
    void BuildBitmapWithOverlays(int32_t frameNumber, uint32_t colour);
    void DropDisplayBitmap() { m_pDisplayBitmap.reset(); }
    const QImage* GetDisplayBitmap() const { return m_pDisplayBitmap.get(); }
    // A 32-bit packed bitmap of the current image (the caller owns it), null without image.
    MCBitmap* CreateDib();

    MCRegion* GetZoomedRegion(double zoom);

    // Region operations; see the folder README.
    void NewMagicWandRegion(int col, int row, int tolerance);
    void NewColorPickerRegion(int col, int row, int tolerance);
    void NewColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance);
    void AddMagicWandRegion(int col, int row, int tolerance);
    void AddColorPickerRegion(int col, int row, int tolerance);
    void AddColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance);
    void IntersectMagicWandRegion(int col, int row, int tolerance);
    void IntersectColorPickerRegion(int col, int row, int tolerance);
    void IntersectColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance);
    void SubtractMagicWandRegion(int col, int row, int tolerance);
    void SubtractColorPickerRegion(int col, int row, int tolerance);
    void SubtractColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance);
    void NewMagicWandRegionFromMask(const uint8_t* mask, int col, int row);
    void NewColorPickerRegionFromMask(const uint8_t* mask);
    void ClearRegions();

    void AddAnnotationCopy(const CAnnotationItem* item);
    // Colour as blue, green, red bytes.
    void SetSelectedAnnotationsColor(uint32_t colour);

    // Edit history (decoded frames only; on-demand frames ignore these).
    void PushHistory(MCImage* image, CDicomHeader* header);
    void PushHistory(FrameHistoryEntry entry);
    void Undo();
    void Redo();
    void TruncateHistory();
    void ResetHistory();
    int GetHistoryCount() const { return int(m_History.size()); }
    int GetHistoryPosition() const { return m_nHistoryPosition; }

    int GetVoiLutCount() const;
    void AddRoiStatistics(int x, int y, int a, int b, bool rectangle);
    void RemoveRoiStatistics(const CRoiStatistics& record);
    CPolyline* GetPolyline(int index) const;

    bool m_bOnDemand = false;
    int32_t m_nFileIndex = 0;
    int32_t m_nFrameNumber = 0;
    CDicomFile* m_pFile = nullptr;              // not owned
    CDicomHeader* m_pHeaderSnapshot = nullptr;  // the series' copy; not owned
    MCRegion m_Region;
    std::unique_ptr<MCRegion> m_pZoomedRegion;
    CAnnotationList m_Annotations;
    MCImage* m_pImage = nullptr;  // owned through the history, or by the frame alone
    std::unique_ptr<QImage> m_pDisplayBitmap;
    bool m_bInverted = false;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPalette = 0;
    // Window in stored values: centre, initial centre, lowest and highest centre, width,
    // initial width, smallest and largest width.
    int32_t m_nCenter = 128, m_nDefaultCenter = 128, m_nCenterMin = 0, m_nCenterMax = 255;
    int32_t m_nWidthValue = 256, m_nDefaultWidth = 256, m_nWidthMin = 0, m_nWidthMax = 256;
    bool m_bUseVoiLut = false;
    int32_t m_nVoiLutItem = 0;
    std::vector<std::unique_ptr<MCRegion>> m_KeptRegions;
    std::vector<CRoiStatistics> m_Statistics;
    CPolylineList m_Polylines;

private:
    void Attach(CDicomFile* file, int32_t fileIndex, CDicomHeader* headerSnapshot, int32_t frameNumber);
    void TakeSizeAndWindow(const FrameSizeAndWindow& shape);
    enum class Combine { New, Add, Intersect, Subtract };
    void ApplyMask(const uint8_t* mask, Combine combine, bool magicWand, int col, int row);
    void SimilarValueRegion(int col, int row, int tolerance, Combine combine, bool magicWand);
    void ColorRangeRegion(int value, uint8_t red, uint8_t green, uint8_t blue, int tolerance, Combine combine);
    bool IsHeldByHistory(const MCImage* image, size_t fromEntry = 0) const;
    // Installs the image shown at the position; over an entry that keeps annotations, exchanges
    // them with the frame's items (see FrameHistoryEntry).
    void StepOver(FrameHistoryEntry& entry, int position);
    void DeleteEntryImage(size_t entry);
    void RestoreHeader(const CDicomHeader& header);
    void InstallImageAtOrBefore(int position);
    // The data set after an undo to position, when the entry left changed it.
    const CDicomHeader* HeaderAtOrBefore(int position) const;

    std::vector<FrameHistoryEntry> m_History;
    int m_nHistoryPosition = -1;
};
