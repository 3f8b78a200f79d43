#pragma once
// The graphics overlay planes of a data set (groups 6000 to 6096) turned, mirrored or cropped
// like the image, so that they stay on the pixels they mark. The scan starts at 6000 and ends at
// the first group without Overlay Type (g,0040); only graphics planes ("G") are changed, and a
// plane is left as it is when its Overlay Rows or Columns are missing, zero or not 2 or 4 bytes
// long, or its Overlay Data (g,3000) is missing or shorter than Number of Frames in Overlay
// (g,0015, default 1) x rows x columns bits. Every frame of a multi-frame plane is changed. The
// overlay origin (g,0050) is never changed.
#include <cstdint>

class CDicomHeader;

// Whether Overlay Type (g,0040) reads "G", "G " or " G" in upper case (false when absent).
bool IsGraphicsOverlayPlane(const CDicomHeader& header, uint16_t group);

// Quarter turns also exchange Overlay Rows and Overlay Columns (each keeps its value length; a
// plane whose new size does not fit its 16-bit value is left as it is). Overlay Data keeps its
// length.
void RotateOverlaysLeft(CDicomHeader& header);
void RotateOverlaysRight(CDicomHeader& header);
void RotateOverlays180(CDicomHeader& header);
void FlipOverlaysHorizontal(CDicomHeader& header);
void FlipOverlaysVertical(CDicomHeader& header);
// Cuts every plane to the inclusive rectangle as MCImage::Crop cuts an image (a rectangle reaching
// past the right or bottom edge ends there; one whose top-left corner lies outside the plane
// leaves the plane as it is). Overlay Data is replaced by the packed cropped frames; Overlay Rows
// and Columns take the cropped size.
void CropOverlays(CDicomHeader& header, int left, int top, int right, int bottom);
