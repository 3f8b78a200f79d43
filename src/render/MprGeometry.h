#pragma once
// The arithmetic of the multiplanar view: where the current slice lies in the reformatted
// planes, where the three slice-position lines cross in each plane, and which slices a drag of
// that crossing selects. A plane whose side has fewer than 2 pixels, or a stack of fewer than
// 2 slices, has no position along it: those answers are empty and the caller skips the
// drawing or the step. Positions outside the stack or the image are clamped.
#include <QPoint>
#include <optional>

struct MprStack {
    int count = 0;  // frames of the current stack (N)
    int first = 0;  // its first frame index (F)
    int last = 0;   // its last frame index (La)
    bool ascending = false;
};

// The axial position A of the current frame: counted from the far end of an ascending stack,
// clamped into 0..N-1 (0 for an empty stack).
int AxialPosition(const MprStack& stack, int currentIndex);
// The row (or column) of position A in a reformatted side of `side` pixels: A x (side-1) / (N-1).
std::optional<int> SliceLineInSide(int axial, int count, int side);
// The frame index a row (or column) of a reformatted side selects, the inverse of the above
// (an ascending stack mirrored); the row is clamped into the side.
std::optional<int> FrameFromSideLine(const MprStack& stack, int line, int side);

// The tiles of the view: 0 scout, 1 acquired, 2 coronal, 3 sagittal.
enum MprTile { MprScout = 0, MprAcquired = 1, MprCoronal = 2, MprSagittal = 3 };

// The crossing of the slice-position lines in a tile's image: sagittal index s (a column of
// the acquired image), coronal index k (a row of it), the axial position A, the stack, and the
// sizes of the coronal and sagittal images; ultrasound volumes have the slices in the columns of
// the sagittal image. Empty where the tile has no such position.
struct MprPlanes {
    int sagittal = 0;  // s
    int coronal = 0;   // k
    int axial = 0;     // A
    int count = 0;     // N
    int coronalHeight = 0;
    int sagittalWidth = 0;
    int sagittalHeight = 0;
    bool ultrasound = false;
};
std::optional<QPoint> CrossingInTile(int tile, const MprPlanes& planes);

// What a drag of the crossing to image point p of a tile selects.
struct MprSelection {
    std::optional<int> frame;     // the acquired series' frame
    std::optional<int> coronal;   // the coronal series' index
    std::optional<int> sagittal;  // the sagittal series' index
};
MprSelection SelectionFromDrag(int tile, QPoint p, const MprStack& stack, const MprPlanes& planes);
