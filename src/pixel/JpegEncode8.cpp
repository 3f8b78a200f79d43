// The 8-bit IJG build's encoder: its samples are 8 bits wide.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/8/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/8/jerror.h>
}

#include "pixel/JpegBuildEncoder.h"

bool EncodeJpeg8(const uint8_t* pixels, int width, int height, int components, int pixelStride,
                 int quality, uint8_t** data, uint32_t* length)
{
    return EncodeWithThisBuild(pixels, width, height, components, pixelStride, quality, data, length);
}
