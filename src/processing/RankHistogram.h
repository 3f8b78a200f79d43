#pragma once
// The sliding histogram of the median filters: one count per value bin and the position of the
// last rank search with the count below it. Each search walks from where the previous one ended
// (neighbouring windows have close medians). With kIndexed (16-bit values, up to 65,536 bins,
// often sparse) a bit per bin says whether it holds any value and the walk steps from one
// occupied bin to the next, so empty bins cost nothing; the 256 bins of 8-bit values are walked
// one by one, which costs less than keeping the bits (updates of a few words, one after
// another).
#include <bit>
#include <cstdint>
#include <memory>
#include <new>

namespace filtering {

template <bool kIndexed>
class RankHistogram {
public:
    // Room for bins 0 .. bins - 1 (bins at most 65,536), all empty; false without memory.
    bool Allocate(int bins)
    {
        const int words = (bins + 63) / 64;
        m_pCounts.reset(new (std::nothrow) int32_t[size_t(words) * 64]());
        if (kIndexed)
            m_pOccupied.reset(new (std::nothrow) uint64_t[size_t(words)]());
        m_nAt = 0;
        m_nBelow = 0;
        return m_pCounts && (m_pOccupied || !kIndexed);
    }

    // Adds or removes the values of count bins. Branch-free (whether a bin fills or empties is as
    // good as random on noisy images), and working on locals, so the counts' stores cannot
    // be taken to alias the search position.
    void Add(const int* bins, int count) { Update<1>(bins, count); }
    void Remove(const int* bins, int count) { Update<-1>(bins, count); }

    // The lowest bin at which the running count from bin 0 reaches rank (1 <= rank <= the
    // number of values held).
    int Select(int rank)
    {
        int at = m_nAt;
        int below = m_nBelow;  // values in the bins under 'at'
        const int32_t* counts = m_pCounts.get();
        if constexpr (!kIndexed) {
            while (below >= rank)
                below -= counts[--at];
            while (below + counts[at] < rank)
                below += counts[at++];
        } else if (below >= rank) {
            // Down through the occupied bins until the ones under 'at' no longer reach rank.
            while (below >= rank) {
                at = PreviousOccupied(at - 1);
                below -= counts[at];
            }
        } else {
            if (counts[at] == 0)
                at = NextOccupied(at);
            while (below + counts[at] < rank) {
                below += counts[at];
                at = NextOccupied(at + 1);
            }
        }
        m_nAt = at;
        m_nBelow = below;
        return at;
    }

private:
    template <int kStep>
    void Update(const int* bins, int count)
    {
        int32_t* __restrict counts = m_pCounts.get();
        uint64_t* __restrict occupied = m_pOccupied.get();
        const int at = m_nAt;
        int below = m_nBelow;
        for (int i = 0; i < count; ++i) {
            const int bin = bins[i];
            const uint64_t held = uint64_t((counts[bin] += kStep) != 0);
            if constexpr (kIndexed)
                occupied[bin >> 6] = (occupied[bin >> 6] & ~(uint64_t(1) << (bin & 63))) | (held << (bin & 63));
            below += kStep * (bin < at);
        }
        m_nBelow = below;
    }

    // The first occupied bin at or after 'from' (one exists while values remain above it).
    int NextOccupied(int from) const
    {
        int word = from >> 6;
        uint64_t bits = m_pOccupied[word] & (~uint64_t(0) << (from & 63));
        while (bits == 0)
            bits = m_pOccupied[++word];
        return word * 64 + std::countr_zero(bits);
    }
    // The last occupied bin at or before 'from'.
    int PreviousOccupied(int from) const
    {
        int word = from >> 6;
        uint64_t bits = m_pOccupied[word] & (~uint64_t(0) >> (63 - (from & 63)));
        while (bits == 0)
            bits = m_pOccupied[--word];
        return word * 64 + 63 - std::countl_zero(bits);
    }

    std::unique_ptr<int32_t[]> m_pCounts;
    std::unique_ptr<uint64_t[]> m_pOccupied;
    int m_nAt = 0;
    int m_nBelow = 0;
};

} // namespace filtering
