#pragma once
// Loads JPEG 2000 picture files: ".jp2" files and ".j2k" raw code streams.
#include <QString>

class MCImage;

// A new image from the picture file, owned by the caller; null when the extension (the text
// from the path's last '.', any case) is neither ".jp2" nor ".j2k", or when the file cannot
// be read or decoded. One component gives an 8-bit grey image (precision 8) or a 16-bit one;
// three or more give a 24-bit RGB image from the low bytes of the first three.
MCImage* LoadJpeg2000Image(const QString& path);
