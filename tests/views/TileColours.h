#pragma once
// The frame colours the view tests look for on screen: a tile's and the current tile's.
#include <QColor>

namespace viewtest {

inline const QRgb kBlue = qRgb(64, 128, 255);
inline const QRgb kMagenta = qRgb(255, 0, 255);

} // namespace viewtest
