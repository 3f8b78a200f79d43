#pragma once
// The memory figures of the open dialogs: what opening the chosen files takes against what the
// machine has, in megabytes with two decimals, the needed figure blinking while it is too large.
#include <QString>

inline constexpr double kBytesPerMegabyte = 1048576.0;
inline constexpr int kMemoryBlinkMs = 330;

inline QString MegabytesText(double megabytes)
{
    return QString::asprintf("%.2fMB", megabytes);
}
