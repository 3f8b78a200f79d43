#pragma once
// The preview of a filter dialog on the current frame of a series: the filter runs on the
// frame's own image inside the frame's selection, and the result is shown by the frame until
// the next preview or the end of the dialog. The frame's own image is never given away: the
// preview only lends the frame a picture to show (its history and its own image stay as they
// were), so giving the frame back its image can free nothing the frame still holds. The preview
// image belongs to this object; Restore (and the destructor) shows the frame's own image again.
#include <functional>
#include <memory>

class CDicomFrame;
class CDicomSeries;
class ImageFilter;
class MCDocument;
class MCImage;

class MCFilterPreview {
public:
    using Filter = std::function<std::unique_ptr<MCImage>(const ImageFilter&)>;

    // The frame is the series' current frame now; a null series or a frame without image gives
    // a preview that does nothing. The document (may be null) repaints the views.
    MCFilterPreview(CDicomSeries* series, MCDocument* document);
    ~MCFilterPreview();
    MCFilterPreview(const MCFilterPreview&) = delete;
    MCFilterPreview& operator=(const MCFilterPreview&) = delete;

    // The frame's own image when the dialog opened (never deleted here); null when none.
    MCImage* Source() const { return m_pSource; }
    // The image shown by the last preview; null before one or after Restore.
    MCImage* Image() const { return m_pPreview.get(); }

    // Runs the filter on the frame's own image inside the selection (always from the unfiltered
    // image, so previews never accumulate), shows the result and repaints every view. A filter
    // that gives nothing leaves the frame showing its own image.
    void Show(const Filter& filter);
    // The frame shows its own image again; the preview image is deleted. No repaint.
    void Restore();

private:
    void Lend(MCImage* image);

    CDicomSeries* m_pSeries = nullptr;
    CDicomFrame* m_pFrame = nullptr;
    MCImage* m_pSource = nullptr;
    MCDocument* m_pDocument = nullptr;
    std::unique_ptr<MCImage> m_pPreview;
};
