/*
 * Takes roots in whole vectors, then one by one for the remainder, in the version picked at run
 * time.
 */
#include "processing/SquareRoots.h"

#include <immintrin.h>

namespace filtering {

namespace {

// Only this function is compiled for AVX2, so calling it without the processor check below could
// raise an illegal instruction.
[[gnu::target("avx2")]] void SquareRootsAvx2(double* values, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(values + i, _mm256_sqrt_pd(_mm256_loadu_pd(values + i)));
    // A count of 7 leaves elements 4 to 6 for this loop.
    for (; i < count; ++i)
        values[i] = _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(values[i])));
}

void SquareRootsSse2(double* values, size_t count)
{
    size_t i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(values + i, _mm_sqrt_pd(_mm_loadu_pd(values + i)));
    for (; i < count; ++i)
        values[i] = _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(values[i])));
}

} // namespace

void SquareRootsInPlace(double* values, size_t count)
{
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2)
        SquareRootsAvx2(values, count);
    else
        SquareRootsSse2(values, count);
}

} // namespace filtering
