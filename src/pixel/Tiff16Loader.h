#pragma once
// Loads 16-bit greyscale TIFF files: little-endian, uncompressed, one sample per pixel, first
// image directory.
#include <QString>

class MCImage;

// A new 16-bit image from the file, owned by the caller; null for any other kind of TIFF or
// when the file is short. The strips are read one by one; a WhiteIsZero picture is marked
// inverted (its samples are kept as stored). The image reports range 0..255 and window
// 128/256 until its caller recomputes them.
MCImage* LoadTiff16Image(const QString& path);
