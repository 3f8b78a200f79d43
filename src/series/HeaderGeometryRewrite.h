#pragma once
// What the header says about the image geometry, rewritten after the frames are turned or
// mirrored, and the pixel size and slice thickness the user enters. The whole-series rotate and
// flip operations call the orientation rewriters on every file (with the overlay planes of
// OverlayPlanes.h and the ultrasound regions) before they transform the frames.
//
// Image Position (Patient) is not recomputed, and Rows and Columns are the caller's to set.
class CDicomHeader;
class CDicomTag;

// Each rewriter sets both outputs to null, then rewrites Image Orientation (Patient) when it
// holds six numbers (the new element in the data set is the first output) and Patient
// Orientation in place when present (the element is the second output).
//   turn left (counter-clockwise): rows along the old columns, columns against the old rows;
//   turn right (clockwise): rows against the old columns, columns along the old rows;
//   half turn: both reversed; horizontal mirror: rows reversed; vertical mirror: columns reversed.
void RotateOrientationLeft(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation);
void RotateOrientationRight(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation);
void RotateOrientation180(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation);
void FlipOrientationHorizontal(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation);
void FlipOrientationVertical(CDicomHeader& header, CDicomTag*& imageOrientation, CDicomTag*& patientOrientation);

// Writes the pixel size (between rows, between columns) into the attribute the data set's pixel
// spacing is read from: Imager Pixel Spacing (0018,1164) for CR, DX and MG, Pixel Spacing
// (0028,0030) for every other modality; in exponent form ("%e" or "%E") when the old value used
// it, else "%f". The spacing kept from loading follows.
void SetPixelSpacing(CDicomHeader& header, double first, double second);
// Slice Thickness (0018,0050), formatted the same way; the thickness kept from loading follows.
void SetSliceThickness(CDicomHeader& header, double thickness);
