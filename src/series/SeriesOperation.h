#pragma once
// The frame every whole-series image operation runs in: which frames it touches, the parallel
// loop over them, the pending history entries and their recording, and the reformatted series
// dropped afterwards. The filter and geometry operations of CDicomSeries only say what happens
// to one frame's image and, for the geometry, to each file's data set.
#include "series/FrameScope.h"

#include <functional>
#include <memory>

class CDicomFrame;
class CDicomHeader;
class CDicomSeries;
class MCImage;

namespace seriesop {

// The new image of a frame made from its current image (never changed), or null when there is
// nothing to install (no memory, or the change cannot be made). Called on worker threads: it
// may read the frame (its region) and must write nothing shared.
using ImageChange = std::function<std::unique_ptr<MCImage>(CDicomFrame& frame, MCImage& image)>;

// A filter or the inversion: on the current frame, or on every frame of the range when the
// scope is the range and the series has more than one frame; nothing when the current frame
// lies outside that range or has no image.
void RunRangeOperation(CDicomSeries& series, FrameScope scope, const ImageChange& change);

// A turn, mirror or crop of every frame.
struct GeometryChange {
    ImageChange image;
    // The rewrite of each distinct file's data set, before the frames change.
    std::function<void(CDicomHeader& file)> rewriteFile;
    // Whether the size changes (the files' Columns and Rows are written afterwards).
    bool changesSize = false;
};
void RunAllFramesOperation(CDicomSeries& series, const GeometryChange& change);

} // namespace seriesop
