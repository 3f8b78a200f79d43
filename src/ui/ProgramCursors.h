#pragma once
// The program's own cursors by resource id: one set of 32 x 32 pictures drawn with QPainter
// (black strokes with a white rim, so they read on dark and bright images alike), each with its
// hot spot. An id the program does not define gives the system arrow.
#include <QCursor>

// Cursor ids of the program.
enum ProgramCursorId : int {
    CursorZoomIn = 499,
    CursorZoomOut = 500,
    CursorDynamicZoom = 501,
    CursorPolygonShiftCtrl = 502,    // to 505: Shift+Ctrl, Shift, Ctrl, no key
    CursorFreeHandShiftCtrl = 506,   // to 509, the same order
    CursorMagicWandShiftCtrl = 510,  // to 513, the same order
    CursorEyeDropper = 514,          // to 517: no key, Shift, Ctrl, Shift+Ctrl
    CursorProbe = 518,
    CursorPan = 519,
    CursorMoveAnnotation = 525,
    CursorTextAnnotation = 526,
    CursorEraseItem = 527,
    CursorErase = 528,
    CursorMovie = 529,
    CursorLevelWindow = 530,
    CursorRectangleShiftCtrl = 531,  // to 533: Shift+Ctrl, Shift, Ctrl (circle and ellipse too)
    CursorCrossReference = 534,
};

// The cursor of the id; the same id always gives the same picture (shared pixmap).
QCursor ProgramCursor(int id);
// True when the program draws a cursor of its own for the id.
bool IsProgramCursor(int id);
// The id among four that follow the keys, in the order Shift+Ctrl, Shift, Ctrl, no key.
int CursorForKeys(int shiftCtrl, int shift, int ctrl, int none, Qt::KeyboardModifiers keys);
