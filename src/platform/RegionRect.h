#pragma once
// Integer points and rectangles on an image's pixel grid. They stand where the platform's own
// point and rectangle types would, so that every folder (region masks, ultrasound regions,
// views) shares one definition.
#include <cstdint>

struct RegionPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const RegionPoint&, const RegionPoint&) = default;
};

// Inclusive on all four sides.
struct RegionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RegionRect&, const RegionRect&) = default;
};
