/*
 * Reduces an array of ints to a single double, such as the responses of several kernels at one
 * pixel. The functions share no state, and sums and products accumulate in double, so they cannot
 * overflow int.
 */
#include "processing/ArrayStatistics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

// Every statistic of no values is 0.

double ArrayMean(const int* values, int count)
{
    if (count < 1)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum / count;
}

double ArrayGeometricMean(const int* values, int count)
{
    if (count < 1)
        return 0.0;
    double product = 1.0;
    for (int i = 0; i < count; ++i)
        product *= values[i];
    return std::pow(product, 1.0 / count);
}

double ArrayHarmonicMean(const int* values, int count)
{
    if (count < 1)
        return 0.0;
    double reciprocals = 0.0;
    for (int i = 0; i < count; ++i) {
        // An infinite reciprocal makes the mean 0.
        if (values[i] == 0)
            return 0.0;
        reciprocals += 1.0 / values[i];
    }
    // For 2 and 6 this is 2 / (1/2 + 1/6), about 3.
    return count / reciprocals;
}

double ArrayMin(const int* values, int count)
{
    // With no elements min_element returns the end pointer, which must not be dereferenced.
    if (count < 1)
        return 0.0;
    return *std::min_element(values, values + count);
}

double ArrayMedian(const int* values, int count)
{
    if (count < 1)
        return 0.0;
    std::unique_ptr<int[]> sorted(new (std::nothrow) int[size_t(count)]);
    if (!sorted)
        return 0.0;
    std::copy(values, values + count, sorted.get());
    std::sort(sorted.get(), sorted.get() + count);
    // An even count gives the upper middle value, not an average: 1, 2, 3, 4 yields 3.
    return sorted[size_t(count / 2)];
}

double ArrayMax(const int* values, int count)
{
    if (count < 1)
        return 0.0;
    return *std::max_element(values, values + count);
}
