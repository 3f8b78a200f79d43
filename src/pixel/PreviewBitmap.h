#pragma once
// The 128 x 128 preview of the preview file dialog and the series preview.
#include <QImage>

class MCImage;

// Side of the square preview.
constexpr int kPreviewSide = 128;

// Fills `bitmap` with a new 128 x 128 picture at the screen's colour depth showing the image
// fitted (nearest neighbour) and centred on black. The bitmap's pixels are cleared first;
// false, with the cleared bitmap left, when there is no image or a resize, canvas or colour
// conversion fails. At a depth the preview has no layout for, the cleared bitmap stays and
// the result is true.
bool MakePreviewBitmap(QImage* bitmap, const MCImage* image);

// The same at a given screen depth: 32 (blue, green, red, opaque), 24 (blue, green, red),
// 16 (a 5-6-5 word) or 8 (the system palette's grey steps).
bool MakePreviewBitmapAtDepth(QImage* bitmap, const MCImage* image, int screenDepth);

// Bits per pixel of the primary screen; 0 without a screen.
int PreviewScreenDepth();
