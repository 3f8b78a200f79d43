#pragma once
// The gradient magnitude table g_MagnitudeTable: entry a * 256 + b is sqrt(a^2 + b^2) clamped to
// 0..255, for the Sobel and Prewitt family on 8-bit and colour images. It is filled once, before
// the first filter that reads it, and only read afterwards, so frames filtered in parallel share
// it without locks. Images with other bounds compute the same clamped root directly.
#include <cstdint>

extern double g_MagnitudeTable[256 * 256];

namespace filtering {

// Fills g_MagnitudeTable exactly once; safe from several threads at once.
void EnsureMagnitudeTable();

} // namespace filtering
