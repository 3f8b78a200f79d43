#pragma once
// The arithmetic of moving through an image view, without widgets: which frames the tiles
// show, and (for the mouse tools) how a drag or a click changes the zoom, the pan position
// and the level-window. Pure functions of plain values, so they are tested on their own.

// The first visible frame that keeps frame `current` of `count` frames inside `tiles` tiles
// whose first shows frame `first`: the first frame shows from the start, the last fills the
// tiles up to it, a frame beyond either edge scrolls just far enough, else nothing moves.
int KeepFrameVisible(int current, int count, int tiles, int first);

// The zoom of a tile stays within 0.2 .. 8.0.
constexpr double kMinTileZoom = 0.2;
constexpr double kMaxTileZoom = 8.0;
double ClampTileZoom(double zoom);

// One step of the zoom tool and of the zoom commands: 0.2 in or out, clamped.
double ZoomStep(double zoom, bool out);

// The dynamic zoom after the pointer moved from anchorY to y: 0.02 per pixel, up zooms in.
double DynamicZoom(double zoom, int anchorY, int y);

// Image pixels a pan moves for a pointer step of screen pixels at a zoom (toward zero).
int PanStep(int screenPixels, double zoom);

// How far a pan may shift the shown columns (or rows) first..last of an image of `size`
// pixels: the shown pixels stay inside the image.
int ClampPanShift(int shift, int first, int last, int size);

// The window a level-window drag gives: the width follows x and the level follows y at
// widthMax * sensitivity / 102400 per pixel (truncated toward zero) from where the drag began;
// the level stays inside centreMin .. centreMax, the width inside 1 .. widthMax.
struct WindowSetting {
    int level = 0;
    int width = 0;
    friend bool operator==(const WindowSetting&, const WindowSetting&) = default;
};
WindowSetting LevelWindowDrag(WindowSetting start, int dx, int dy, int widthMax, double sensitivity, int centreMin,
                              int centreMax);

// The zoom that makes a band of bandWidth x bandHeight client pixels fill a tile of
// tileWidth x tileHeight at the current zoom: truncated to two decimals, clamped. The band
// must not be empty.
double ZoomForBand(double zoom, int tileWidth, int tileHeight, int bandWidth, int bandHeight);
