#pragma once
// The mapping of a frame image's stored values to display levels 0..255 through the window
// stored in the image: the window's lower and upper limits, clipped to the image's value
// range, and the level of a value between them. CDicomFile::GetFrameDisplayImage and
// GetFrameThumbnail (defined in FrameDisplayImage.cpp) build their lookup tables from it.
#include <cstdint>

class CDisplayWindow {
public:
    // From the image's window centre and width and its smallest and largest value.
    CDisplayWindow(int32_t centre, int32_t width, int32_t minimum, int32_t maximum);

    // Values at or below Lower() show 0, values at or above Upper() show 255; Upper() > Lower().
    int64_t Lower() const { return m_nLower; }
    int64_t Upper() const { return m_nUpper; }

    // The level of a value for the 256-entry tables (8-bit, colour and palette images); the
    // quotient and the product are taken in single precision.
    uint8_t Level8(int64_t value) const;
    // The level of a value for the tables of 16-bit grey images; the product is taken in double
    // precision.
    uint8_t Level16(int64_t value) const;

private:
    int64_t m_nLower;
    int64_t m_nUpper;
};
