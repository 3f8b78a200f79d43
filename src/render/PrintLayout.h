#pragma once
// The arithmetic of printed pages: the page and content area in millimetres from a device's
// measures, millimetres to pixels, the pagination into tag pages and image pages, the scale of
// a page on a target, and where the frames of an image page go. Pure: no device needed.
#include <QRect>
#include <vector>

// What a paged device tells of itself: printable size in pixels, resolution in dots per inch,
// and the physical offset of the printable area from the paper's corner in pixels.
struct DeviceMeasures {
    int width = 0, height = 0;
    int dpiX = 0, dpiY = 0;
    int offsetX = 0, offsetY = 0;
};

// Page (0, 0, printable width, printable height) and content area in whole millimetres: the
// margins are the physical offsets when they are 6 mm or more, else 5 mm.
struct PageGeometry {
    QRect page;
    QRect content;
};
PageGeometry ComputePageGeometry(const DeviceMeasures& device);

// int(value + 0.5): how the print geometry rounds to whole millimetres and pixels.
int Nearest(double value);
// trunc(mm * dpi / 25.4).
int MillimetresToPixels(int mm, int dpi);
// One point: trunc(dpi / 72) pixels.
int PointPixels(int dpiY);

struct Pagination {
    int rowsPerTagPage = 0;
    int tagPages = 0;
    int imagePages = 0;
    int pageCount = 0;
};
// Tag pages for the elements at rowsPerTagPage rows (at least one row a page, so a content
// area lower than a row never divides by zero), then image pages for frames first..last at
// framesPerPage; each kind only when printed.
Pagination Paginate(int elementCount, int rowsPerTagPage, bool printTags, bool printImages, int first, int last,
                    int framesPerPage);

// The range from..to clamped into 0..frameCount - 1, the smaller first.
std::pair<int, int> ClampFrameRange(int from, int to, int frameCount);

// How a page of pageWidth x pageHeight target pixels sits on a target: the scale (a hundredth
// smaller than the fit) and the offsets that centre it.
struct PagePlacement {
    double scale = 0;
    int offsetX = 0, offsetY = 0;
};
PagePlacement PlacePage(int targetWidth, int targetHeight, int pageWidth, int pageHeight);

// One frame of an image page: its display index and rectangle.
struct FrameSlot {
    int frame;
    QRect rect;
};
// The frames of image page imagePage (0-based among the image pages) of range first..last at
// framesPerPage, images of imageWidth x imageHeight placed in a content of contentWidth x
// contentHeight at (left, top) with gaps gapX, gapY: one frame centred, two one above the
// other, or six in three rows of two. A series of one frame always gets the one-frame layout,
// one of two frames the two-frame layout.
std::vector<FrameSlot> PlaceFrames(int imagePage, int first, int last, int framesPerPage, int seriesFrameCount,
                                   int left, int top, int contentWidth, int contentHeight, int imageWidth,
                                   int imageHeight, int gapX, int gapY);
