#pragma once
// JPEG code streams for the decoder tests, made by the encoders of the three IJG builds
// (JpegTestStreams8.cpp, JpegTestStreams12.cpp, JpegTestStreams16.cpp), whose sample
// precision is the build's own: 8, 12 or 16 bits.
#include <QByteArray>

#include <vector>

struct JpegTestPicture {
    int width = 0;
    int height = 0;
    int components = 1;        // 1 grey, 3 R G B
    std::vector<int> samples;  // interleaved, rows top to bottom
};

struct JpegTestOptions {
    int quality = 0;           // 0: the lossless process; 1 to 100: lossy
    int predictor = 1;         // lossless predictor selection value, 1 to 7
    bool keepRgb = false;      // lossy colour coded as R, G, B (Adobe marker) rather than YCbCr
    bool progressive = false;  // lossy only
    int restartRows = 0;       // restart interval in rows (0: none)
};

// The stream, or empty after a library error.
QByteArray EncodeTestJpeg8(const JpegTestPicture& picture, const JpegTestOptions& options);
QByteArray EncodeTestJpeg12(const JpegTestPicture& picture, const JpegTestOptions& options);
QByteArray EncodeTestJpeg16(const JpegTestPicture& picture, const JpegTestOptions& options);
