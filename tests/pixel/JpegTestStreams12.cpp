// Test streams of the 12-bit IJG build.
#include <cstdio>  // jpeglib.h uses FILE without including its header

extern "C" {
#include <gdcm-3.0/gdcmjpeg/12/jpeglib.h>
#include <gdcm-3.0/gdcmjpeg/12/jerror.h>
}

#include "JpegTestEncoderBuild.h"

QByteArray EncodeTestJpeg12(const JpegTestPicture& picture, const JpegTestOptions& options)
{
    return EncodeWithThisBuild(picture, options);
}
