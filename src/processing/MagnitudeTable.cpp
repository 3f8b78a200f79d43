/*
 * Fills the shared table of clamped roots on the first call.
 */
#include "processing/MagnitudeTable.h"

#include <algorithm>
#include <cmath>
#include <mutex>

double g_MagnitudeTable[256 * 256];

namespace filtering {

void EnsureMagnitudeTable()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        // 3 and 4 give 5; 200 and 200 give about 282.8, stored as 255.
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                g_MagnitudeTable[a * 256 + b] = std::clamp(std::sqrt(double(a * a + b * b)), 0.0, 255.0);
    });
}

} // namespace filtering
