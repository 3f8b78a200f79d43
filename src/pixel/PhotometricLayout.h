#pragma once
// Pixel-data layouts by Photometric Interpretation, for writing colour images back into a data
// set: RGB, ARGB, RGBA, CMYK, YBR_FULL (also YBR_ICT), YBR_FULL_422 and YBR_PARTIAL_422.
//
// The operations are members of MCImage (declared with it): MCImage::ConvertToRgbLayout and
// MCImage::RgbLayoutBuffer and their siblings. The result is an ImageBuffer whose pixel area is
// the pixel data to store (kind 0, no colour table, window 128/256, range 0..255), not an image
// to display. The source must already have the input depth: 24 bits for RGB and the YBR forms,
// 32 bits for ARGB, RGBA and CMYK; any other depth gives null.
//
// planar 0 interleaves the components of each pixel; planar 1 stores one plane per component.
// The 4:2:2 forms are always interleaved (each pair of pixels as Y1, Y2, Cb, Cr with the chroma
// of the second pixel) and need an even width; an odd width gives null.
#include "pixel/MCImage.h"
