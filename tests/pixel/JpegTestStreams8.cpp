// Test streams of the 8-bit IJG build.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/8/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/8/jerror.h>
}

#include "JpegTestEncoderBuild.h"

QByteArray EncodeTestJpeg8(const JpegTestPicture& picture, const JpegTestOptions& options)
{
    return EncodeWithThisBuild(picture, options);
}
