#pragma once
// Pictures the platform's image decoders read (BMP, PNG, JPEG, GIF, TIFF and the other formats
// Qt has plugins for), as 24-bit RGB images.
#include <QString>

class MCImage;

// A new 24-bit image of the file's first picture, owned by the caller; null when no decoder
// reads the file or the picture has no pixels. The file's contents decide the decoder, not
// its name.
MCImage* LoadPlatformPicture(const QString& path);
