#pragma once
// What the document and the image views need of one loaded series: its serial id, its frames
// in display order with the current one, navigation, the level-window of a frame in modality
// units, a frame's data set and image size, and its cached display bitmap. The document owns
// its series through this interface; the series model stands behind it.
#include <QSize>
#include <cstdint>

class CDicomHeader;
class QImage;

class CViewSeries {
public:
    virtual ~CViewSeries() = default;

    // The process-wide serial id given when the series was made.
    virtual int GetId() const = 0;

    virtual int GetFrameCount() const = 0;
    virtual int GetCurrentIndex() const = 0;
    virtual void GoFirst() = 0;
    virtual void GoPrevious() = 0;
    virtual void GoNext() = 0;
    virtual void GoLast() = 0;
    // An index outside the frames changes nothing.
    virtual void SetCurrentIndex(int index) = 0;
    // All four orientation labels equal those of the other series.
    virtual bool HasSameOrientation(const CViewSeries& other) const = 0;

    // Whether the frame exists and its image can be obtained (decoding it on first use).
    virtual bool FrameHasImage(int frame) = 0;
    bool CurrentFrameHasImage() { return FrameHasImage(GetCurrentIndex()); }
    // Width and height of the frame's image; empty when it has none.
    virtual QSize GetFrameImageSize(int frame) = 0;
    // The frame's data set, null when the frame has no file.
    virtual const CDicomHeader* GetFrameHeader(int frame) const = 0;
    // The frame's cached display bitmap, built on first use (with the overlay planes burnt in,
    // in overlayColour 0x00BBGGRR, when withOverlays); null when none can be built.
    virtual const QImage* GetDisplayBitmap(int frame, bool withOverlays, uint32_t overlayColour) = 0;
    // Drops the cached display bitmaps (current frame only for a single frame series).
    virtual void DropDisplayBitmaps() = 0;

    // Level-window in modality units.
    virtual int GetWindowCenter(int frame) const = 0;
    virtual int GetWindowWidth(int frame) const = 0;
    virtual int GetDefaultWindowCenter() const = 0;
    virtual int GetDefaultWindowWidth() const = 0;
    virtual int GetWindowCenterMin() const = 0;
    virtual int GetWindowCenterMax() const = 0;
    virtual int GetWindowWidthMax() const = 0;
    // The current frame only; its display bitmap is rebuilt on the next paint.
    virtual void SetCurrentWindowLevel(int centre, int width) = 0;
    // The current frame, or every frame of the range when toRange is set and there are frames
    // to share it.
    virtual void SetWindowLevel(int centre, int width, bool toRange) = 0;
};
