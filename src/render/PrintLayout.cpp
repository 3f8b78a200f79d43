/*
 * Does the arithmetic for printed pages, first in whole millimetres and then in pixels.
 * ComputePageGeometry and Paginate fix the paper and the page count, PlacePage fits a page to its
 * target, and PlaceFrames divides the content area among the frames of one image page. Sizes that
 * can't be used give empty or zero results instead of a division by zero.
 */
#include "render/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

int CeilDiv(int a, int b)
{
    // Rounds up, so a partly filled page counts: 101 rows at 50 a page make 3 pages. Empty or
    // reversed ranges give 0.
    return b <= 0 || a <= 0 ? 0 : (a + b - 1) / b;
}

int Margin(int offset, int dpi)
{
    // The offset is rounded before the comparison: 150 pixels at 600 dpi are 6.35 mm and give 6,
    // while 100 pixels are 4.23 mm and give the minimum of 5.
    const int mm = dpi > 0 ? Nearest(offset * 25.4 / dpi) : 0;
    return mm >= 6 ? mm : 5;
}

} // namespace

int Nearest(double value)
{
    // The cast cuts towards zero, so this rounds to the nearest number only for values from 0 up.
    return int(value + 0.5);
}

PageGeometry ComputePageGeometry(const DeviceMeasures& device)
{
    PageGeometry geometry;
    if (device.dpiX <= 0 || device.dpiY <= 0)
        return geometry;
    const int width = Nearest(device.width * 25.4 / device.dpiX);
    const int height = Nearest(device.height * 25.4 / device.dpiY);
    geometry.page = QRect(0, 0, width, height);
    const int mx = Margin(device.offsetX, device.dpiX);
    const int my = Margin(device.offsetY, device.dpiY);
    // The offset is known for one corner only, so the same margin is taken off the opposite side
    // too.
    geometry.content = QRect(mx, my, width - 2 * mx, height - 2 * my);
    return geometry;
}

int MillimetresToPixels(int mm, int dpi)
{
    return int(mm * double(dpi) / 25.4);
}

int PointPixels(int dpiY)
{
    // Whole division: 600 dpi gives 8, and below 72 dpi the result is 0, so a pen width needs a
    // minimum of its own.
    return dpiY / 72;
}

Pagination Paginate(int elementCount, int rowsPerTagPage, bool printTags, bool printImages, int first, int last,
                    int framesPerPage)
{
    Pagination result;
    result.rowsPerTagPage = std::max(1, rowsPerTagPage);
    result.tagPages = printTags ? CeilDiv(elementCount, result.rowsPerTagPage) : 0;
    result.imagePages = printImages ? CeilDiv(last - first + 1, std::max(1, framesPerPage)) : 0;
    result.pageCount = result.tagPages + result.imagePages;
    return result;
}

std::pair<int, int> ClampFrameRange(int from, int to, int frameCount)
{
    // Without frames, high is 0 and the range is 0 to 0. With 10 frames, 12 and 3 become 3 and 9.
    const int high = std::max(0, frameCount - 1);
    from = std::clamp(from, 0, high);
    to = std::clamp(to, 0, high);
    return {std::min(from, to), std::max(from, to)};
}

PagePlacement PlacePage(int targetWidth, int targetHeight, int pageWidth, int pageHeight)
{
    PagePlacement placement;
    if (pageWidth <= 0 || pageHeight <= 0)
        return placement;
    // The 0.01 is subtracted from the scale, not a share of it. A page of 1000 x 1400 on a target
    // of 500 x 800 fits at 0.5, gets 0.49 and is moved by 5 and 57 pixels.
    placement.scale = std::min(double(targetHeight) / pageHeight, double(targetWidth) / pageWidth) - 0.01;
    placement.offsetX = int((targetWidth - pageWidth * placement.scale + 0.5) * 0.5);
    placement.offsetY = int((targetHeight - pageHeight * placement.scale + 0.5) * 0.5);
    return placement;
}

std::vector<FrameSlot> PlaceFrames(int imagePage, int first, int last, int framesPerPage, int seriesFrameCount,
                                   int left, int top, int contentWidth, int contentHeight, int imageWidth,
                                   int imageHeight, int gapX, int gapY)
{
    std::vector<FrameSlot> slots;
    if (imageWidth <= 0 || imageHeight <= 0 || framesPerPage <= 0)
        return slots;
    // Image page 2 of frames 0 to 13 at six a page starts at 12 and ends at 13, so it has a single
    // row.
    int i = imagePage * framesPerPage + first;
    const int pageLast = std::min(last, i + framesPerPage - 1);
    const double W = imageWidth, H = imageHeight;
    if (seriesFrameCount == 1 || framesPerPage == 1) {
        const double s = std::min(contentWidth / W, contentHeight / H) - 0.01;
        const int w = int(W * s), h = int(H * s);
        if (i <= last)
            slots.push_back({i, QRect(left + (contentWidth - w) / 2, top + (contentHeight - h) / 2, w, h)});
    } else if (seriesFrameCount == 2 || framesPerPage == 2) {
        // The gap comes off the height before it is shared between the two images, since it isn't
        // scaled with them.
        const double s = std::min(contentWidth / W, (contentHeight - gapY) / (2 * H)) - 0.01;
        const int w = int(W * s), h = int(H * s);
        const int x = left + (contentWidth - w) / 2, y = top + (contentHeight - 2 * h - gapY) / 2;
        if (i <= last)
            slots.push_back({i, QRect(x, y, w, h)});
        if (i + 1 <= last)
            slots.push_back({i + 1, QRect(x, y + h + gapY, w, h)});
    } else {
        // Content of 1000 x 1400 with gaps of 20 and images of 512 x 512 is limited by its height:
        // the scale is about 0.875, each image is 448 wide, and the grid starts 42 from the left
        // and 8 from the top.
        const double s = std::min((contentWidth - gapX) / (2 * W), (contentHeight - 2 * gapY) / (3 * H)) - 0.01;
        const int w = int(W * s), h = int(H * s);
        const int x = left + (contentWidth - 2 * w - gapX) / 2;
        int y = top + (contentHeight - 2 * gapY - 3 * h) / 2;
        // Fills row by row, left before right; an odd number of frames leaves the last right-hand
        // place empty.
        for (; i <= pageLast && i <= last; i += 2, y += h + gapY) {
            slots.push_back({i, QRect(x, y, w, h)});
            if (i + 1 <= last && i + 1 <= pageLast)
                slots.push_back({i + 1, QRect(x + w + gapX, y, w, h)});
        }
    }
    return slots;
}
