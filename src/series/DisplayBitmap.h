#pragma once
// What the screen shows of an image: every stored value mapped through the image's window (or
// a VOI LUT of the data set), the pixel padding value, the inversion and the display palette
// into a 24-bit picture, and the 128 x 128 thumbnails made from it.
//
// Display bitmaps are QImage::Format_BGR888 images: 24 bits per pixel, each pixel stored as
// blue, green, red, rows top first (each row padded to 4 bytes as QImage keeps it). They are
// made in parallel loops, off the user-interface thread.
#include <QImage>
#include <memory>

class CDicomFile;
class MCImage;

constexpr QImage::Format kDisplayBitmapFormat = QImage::Format_BGR888;
constexpr int kThumbnailSide = 128;

// A new display bitmap of the image's size, or null for a null or empty image, an image whose
// pixel area is shorter than its size, or when a table or the bitmap cannot be allocated.
// dataSet may be null: then no VOI LUT and no pixel padding apply. The VOI LUT flag and item
// matter for 16-bit images only. Colour-table images are windowed per channel, never inverted.
std::unique_ptr<QImage> ImageToBitmap(const CDicomFile* dataSet, const MCImage* image, bool inverted,
                                      bool useVoiLut, int voiLutItem);

// Gives target a new 128 x 128 thumbnail of the image in the format of the screen depth
// (GetSeriesHooks().screenDepth: 32 RGB32, 24 BGR888, 16 RGB16, 8 Indexed8 over the system
// palette's black, 13 greys and white). The target is cleared first; at any other depth it
// stays cleared and the result is true. False without image or when it cannot be scaled or
// converted. The image is not changed (a copy is worked on).
bool MakeThumbnailBitmap(QImage& target, const CDicomFile* dataSet, const MCImage* image);
