// The 12-bit IJG build's encoder: its samples are 12 bits wide.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/12/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/12/jerror.h>
}

#include "pixel/JpegBuildEncoder.h"

bool EncodeJpeg12(const uint8_t* pixels, int width, int height, int quality, uint8_t** data,
                  uint32_t* length)
{
    return EncodeWithThisBuild(pixels, width, height, 1, 2, quality, data, length);
}
