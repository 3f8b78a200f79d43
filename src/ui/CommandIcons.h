#pragma once
// The pictures of the commands on the toolbars and in the menus: one set of simple pictograms
// drawn with QPainter on a 32 x 32 grid (dark strokes, one accent colour), so the toolbars read
// as a desktop viewer's while the commands' texts stay as tooltips and status prompts.
#include <QIcon>
#include <QImage>

// The command's picture at the size (null image for a command without one).
QImage CommandIconImage(int id, int size);
// The command's icon at 16, 24 and 32 pixels; a null icon for a command without a picture.
QIcon CommandIcon(int id);
