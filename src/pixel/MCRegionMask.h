#pragma once
// The bytes of a region's mask (what each means: MCRegion.h) and the sign helper of the region's
// line walks, shared by the region's source files.
#include <cstdint>

namespace region_mask {

constexpr uint8_t kOutside = 0;
constexpr uint8_t kInside = 255;
constexpr uint8_t kBoundary = 128;
constexpr uint8_t kMark = 64;

inline int Sign(int64_t v) { return (v > 0) - (v < 0); }

} // namespace region_mask
