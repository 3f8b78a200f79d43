#pragma once
// The 4th smallest of the nine values of each whole 3 x 3 window of a row (the median rank of a
// radius-1 window), by comparisons alone: no histogram, and the same few minimum and maximum
// steps for every element, so the rows vectorise (with a wider instruction set where the
// processor has one).
//
// The elements [first, end) of the row at are computed; neighbouring pixels are step samples
// apart, so up, at and down must hold the elements [first - step, end + step). scratch holds
// 3 * (end - first + 2 * step) samples. Each result is kept inside [lo, hi] (the order statistic
// of values kept inside a range is the order statistic kept inside it).
//
// ThirdOfSixRow: the same for the 3rd smallest of the 2 x 3 windows of the first or last row,
// whose two rows are near and far.
#include <cstddef>
#include <cstdint>

namespace filtering {

void FourthOfNineRow(const uint8_t* up, const uint8_t* at, const uint8_t* down, uint8_t* out, size_t first, size_t end,
                     size_t step, uint8_t lo, uint8_t hi, uint8_t* scratch);
void FourthOfNineRow(const uint16_t* up, const uint16_t* at, const uint16_t* down, uint16_t* out, size_t first, size_t end,
                     size_t step, uint16_t lo, uint16_t hi, uint16_t* scratch);
void FourthOfNineRow(const int16_t* up, const int16_t* at, const int16_t* down, int16_t* out, size_t first, size_t end,
                     size_t step, int16_t lo, int16_t hi, int16_t* scratch);

void ThirdOfSixRow(const uint8_t* near, const uint8_t* far, uint8_t* out, size_t first, size_t end, size_t step, uint8_t lo,
                   uint8_t hi);
void ThirdOfSixRow(const uint16_t* near, const uint16_t* far, uint16_t* out, size_t first, size_t end, size_t step, uint16_t lo,
                   uint16_t hi);
void ThirdOfSixRow(const int16_t* near, const int16_t* far, int16_t* out, size_t first, size_t end, size_t step, int16_t lo,
                   int16_t hi);

// MedianOfRadiusTwoRow: the (n / 2)-th smallest (counting from 1) of each radius-2 window of a
// row, clipped at the row's ends: the window's rows are rows[0 .. rowCount) (3, 4 or 5 of them,
// the window rows as clipped at the image's top and bottom), the row holds width pixels of step
// samples, and every sample of it is computed (out[0 .. width * step)). Needs width >= 5.
// scratch holds rowCount * width * step samples. Each result is kept inside [lo, hi].
void MedianOfRadiusTwoRow(const uint8_t* const rows[5], int rowCount, uint8_t* out, size_t width, size_t step, uint8_t lo,
                          uint8_t hi, uint8_t* scratch);
void MedianOfRadiusTwoRow(const uint16_t* const rows[5], int rowCount, uint16_t* out, size_t width, size_t step,
                          uint16_t lo, uint16_t hi, uint16_t* scratch);
void MedianOfRadiusTwoRow(const int16_t* const rows[5], int rowCount, int16_t* out, size_t width, size_t step, int16_t lo,
                          int16_t hi, int16_t* scratch);

} // namespace filtering
