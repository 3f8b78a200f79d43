// The 16-bit IJG build: its samples are 16 bits wide.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/16/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/16/jerror.h>
}

#include "pixel/JpegBuildDecoder.h"

bool DecodeJpeg16(const uint8_t* data, uint64_t length, JpegOutputFrame* output)
{
    return DecodeWithThisBuild(data, length, output);
}
