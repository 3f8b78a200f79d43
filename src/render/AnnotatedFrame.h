#pragma once
// Annotated pictures of frames for the clipboard, picture files, HTML pages and printing: a
// fresh display bitmap of any frame of a series with the chosen layers drawn into it at image
// size, and the frame's cached display bitmap handed out as it is.
#include <memory>

class CDicomSeries;
class MCBitmap;
class QImage;

// The layers of an annotated picture, in the order every caller passes them.
struct AnnotationLayerChoice {
    bool annotations = true;       // corner texts (no zoom line) and the calibrated ruler
    bool textsAndArrows = true;
    bool measurements = true;      // distances, angles, ROI statistics
    bool keptSelections = true;
    int overlays = 1;              // overlay planes burnt in only when exactly 1
};

// A new bitmap of the frame at the display index with the chosen layers; null for a null
// series, a missing frame or a frame whose image cannot be shown. The frame keeps the cached
// display bitmap it had (also none).
std::unique_ptr<QImage> RenderAnnotatedFrame(CDicomSeries* series, int frame, const AnnotationLayerChoice& layers);
// The same for the series' current display index.
std::unique_ptr<QImage> RenderAnnotatedCurrentFrame(CDicomSeries* series, const AnnotationLayerChoice& layers);
// The rendered frame as a packed 24-bit DIB; null when rendering fails or the DIB is empty.
std::unique_ptr<MCBitmap> RenderAnnotatedFrameDib(CDicomSeries* series, int frame, const AnnotationLayerChoice& layers);

// The current frame's cached display bitmap (owned by the frame), built on first use with the
// overlay planes burnt in when withOverlays is 1; null for a null series or no current frame.
const QImage* GetCurrentFrameBitmap(CDicomSeries* series, int withOverlays);
