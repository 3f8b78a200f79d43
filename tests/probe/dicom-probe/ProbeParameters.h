#pragma once
// Parameters of the filter and series-op commands, read in order with C-locale number parsing,
// and the kernel-set record they both take.
#include "processing/ConvolutionKernel.h"

#include <charconv>
#include <string>
#include <vector>

namespace probe {

// The parameters after a name, read in order.
class Parameters {
public:
    explicit Parameters(std::vector<std::string> values) : m_values(std::move(values)) {}

    bool Int(int& value) { return Next(value); }
    bool Double(double& value) { return Next(value); }
    bool Ints(size_t count, std::vector<int>& values)
    {
        values.assign(count, 0);
        for (int& value : values)
            if (!Int(value))
                return false;
        return true;
    }
    bool AllRead() const { return m_nNext == m_values.size(); }
    // The next value as it is (a name in a list of operations).
    bool Word(std::string& word)
    {
        if (m_nNext >= m_values.size())
            return false;
        word = m_values[m_nNext++];
        return true;
    }

private:
    template <typename T>
    bool Next(T& value)
    {
        if (m_nNext >= m_values.size())
            return false;
        const std::string& text = m_values[m_nNext++];
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, value);
        return error == std::errc() && at == end;
    }

    std::vector<std::string> m_values;
    size_t m_nNext = 0;
};

// A kernel record with the arrays it points into.
struct KernelArguments {
    std::vector<int> cells, divisors, offsets;
    ConvolutionKernel kernel;
};

inline constexpr const char* kKernelParameters =
    "RADIUS COUNT COMBINE CELLS(COUNT x 49) DIVISORS(COUNT) OFFSETS(COUNT) THRESHOLD-MODE THRESHOLD-PERCENT";

// The record's fields in order: RADIUS COUNT COMBINE, COUNT x 49 cells (cell 7 (dx + 3) + (dy + 3)
// weighs the pixel at offset dx, dy), COUNT divisors, COUNT offsets, THRESHOLD-MODE and
// THRESHOLD-PERCENT. False when they do not parse.
inline bool ParseKernel(Parameters& p, KernelArguments& arguments)
{
    ConvolutionKernel& k = arguments.kernel;
    int combine = 0, mode = 0;
    if (!p.Int(k.m_nRadius) || !p.Int(k.m_nCount) || !p.Int(combine) || k.m_nCount < 0 || k.m_nCount > 64)
        return false;
    const size_t count = size_t(k.m_nCount);
    if (!p.Ints(count * ConvolutionKernel::kCellsPerKernel, arguments.cells) || !p.Ints(count, arguments.divisors)
        || !p.Ints(count, arguments.offsets) || !p.Int(mode) || !p.Int(k.m_nThresholdPercent))
        return false;
    k.m_nCombine = unsigned(combine);
    k.m_nThresholdMode = unsigned(mode);
    k.m_pCells = arguments.cells.data();
    k.m_pDivisors = arguments.divisors.data();
    k.m_pOffsets = arguments.offsets.data();
    return true;
}

} // namespace probe
