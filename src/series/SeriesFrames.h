#pragma once
// What the views and the document read of a series' frames, in one place: whether a frame has
// an image (decoding it on first use), its size, its data set, and dropping the cached display
// bitmaps.
#include "series/DicomSeries.h"

#include <QSize>

class CDicomHeader;

// The frame exists and its image can be obtained.
bool FrameHasImage(const CDicomSeries& series, int frame);
bool CurrentFrameHasImage(const CDicomSeries& series);
// Width and height of the frame's image; empty when it has none.
QSize FrameImageSize(const CDicomSeries& series, int frame);
// The data set of the frame's file; null when the frame has no file.
const CDicomHeader* FrameHeader(const CDicomSeries& series, int frame);
// A series of fewer than two frames drops the current frame's display bitmap, a longer one
// those of every frame; the next paint rebuilds them.
void DropDisplayBitmaps(CDicomSeries& series);
