/*
 * Works out scrolling, zoom, pan and level-window values from plain numbers, keeping no state
 * between calls. The zoom functions all end in ClampTileZoom, so their results share one range.
 */
#include "render/NavigationMath.h"

#include <QLocale>
#include <QString>
#include <algorithm>

int KeepFrameVisible(int current, int count, int tiles, int first)
{
    if (current == 0)
        return 0;
    // The last of 10 frames in 4 tiles puts frame 6 first. With fewer frames than tiles the view
    // stays where it is.
    if (current == count - 1)
        return current >= tiles - 1 ? current - tiles + 1 : first;
    // With 4 tiles from frame 2, frames 2 to 5 show; going to frame 7 makes frame 4 the first.
    if (current > first + tiles - 1)
        return current - tiles + 1;
    if (current < first)
        return current;
    return first;
}

double ClampTileZoom(double zoom)
{
    return std::clamp(zoom, kMinTileZoom, kMaxTileZoom);
}

double ZoomStep(double zoom, bool out)
{
    return ClampTileZoom(zoom + (out ? -0.2 : 0.2));
}

double DynamicZoom(double zoom, int anchorY, int y)
{
    return ClampTileZoom(zoom + (anchorY - y) * 0.02);
}

int PanStep(int screenPixels, double zoom)
{
    return static_cast<int>(screenPixels / zoom);
}

int ClampPanShift(int shift, int first, int last, int size)
{
    // A positive shift moves towards index 0, so it may not exceed first. Columns 10 to 59 of 100
    // allow shifts from -40 to 10.
    shift = std::min(shift, first);
    // The last shown pixel stays inside the image (size - 1).
    return std::max(shift, last - (size - 1));
}

WindowSetting LevelWindowDrag(WindowSetting start, int dx, int dy, int widthMax, double sensitivity, int centreMin,
                              int centreMax)
{
    // For a widthMax of 4096 and a sensitivity of 50, k is 2, so 10 pixels to the right widen the
    // window by 20.
    const double k = widthMax / ((100.0 / sensitivity) * 1024.0);
    WindowSetting result{start.level + static_cast<int>(dy * k), start.width + static_cast<int>(dx * k)};
    if (result.level < centreMin)
        result.level = centreMin;
    if (result.level > centreMax)
        result.level = centreMax;
    if (result.width > widthMax)
        result.width = widthMax;
    // Checked after the upper limit, so the width is at least 1 whatever widthMax is.
    if (result.width < 1)
        result.width = 1;
    return result;
}

double ZoomForBand(double zoom, int tileWidth, int tileHeight, int bandWidth, int bandHeight)
{
    // The smaller ratio keeps the whole band in view. A band of 150 x 100 in a tile of 400 x 300
    // at zoom 1 gives 2.666, which ends as 2.66.
    const double z = zoom * std::min(double(tileWidth) / bandWidth, double(tileHeight) / bandHeight);
    // Two decimals, truncated, as the text form gives them.
    return ClampTileZoom(QLocale::c().toFloat(QString::asprintf("%.2f", z - 0.005)));
}
