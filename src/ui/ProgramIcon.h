#pragma once
// The program's icon, drawn from one list of shapes: as pictures of any size (the window's
// icon, the PNG files of the icon theme) and as SVG text (the theme's scalable icon), so every
// form shows the same picture. A slice of a head in a viewfinder on a dark blue tile.
#include <QByteArray>
#include <QIcon>
#include <QImage>

// The icon as a size x size picture with an alpha channel.
QImage ProgramIconImage(int size);
// The icon as an SVG document (a 256 x 256 view box).
QByteArray ProgramIconSvg();
// The icon at the sizes the desktop asks for, for the main window.
QIcon ProgramIcon();
// The sizes of the icon theme's PNG files.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
