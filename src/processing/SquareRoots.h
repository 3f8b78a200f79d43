#pragma once
// Square roots of a run of doubles in place, by the processor's vector root instructions (AVX2
// where the processor has it, else SSE2). The roots are the correctly rounded ones std::sqrt
// gives; only the setting of errno for negative numbers is left out, which is what keeps the
// compiler from vectorising std::sqrt itself.
#include <cstddef>

namespace filtering {

void SquareRootsInPlace(double* values, size_t count);

} // namespace filtering
