// Test streams of the 16-bit IJG build.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/16/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/16/jerror.h>
}

#include "JpegTestEncoderBuild.h"

QByteArray EncodeTestJpeg16(const JpegTestPicture& picture, const JpegTestOptions& options)
{
    return EncodeWithThisBuild(picture, options);
}
