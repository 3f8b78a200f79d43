#pragma once
// The sliding histogram of the median filters: one count per value bin, a coarse count per block
// of bins, and the position of the last rank search with the count below it, so each search
// walks from where the previous one ended (neighbouring windows have close medians) and skips
// empty blocks a block at a time.
#include <cstdint>
#include <memory>
#include <new>

namespace filtering {

class RankHistogram {
public:
    static constexpr int kBlockShift = 5;
    static constexpr int kBlock = 1 << kBlockShift;

    // Room for bins 0 .. bins - 1 (bins at most 65,536), all empty; false without memory.
    bool Allocate(int bins)
    {
        const int padded = (bins + kBlock - 1) & ~(kBlock - 1);
        m_pCounts.reset(new (std::nothrow) int32_t[size_t(padded)]());
        m_pBlocks.reset(new (std::nothrow) int32_t[size_t(padded >> kBlockShift)]());
        m_nAt = 0;
        m_nBelow = 0;
        return m_pCounts && m_pBlocks;
    }

    void Add(int bin)
    {
        ++m_pCounts[bin];
        ++m_pBlocks[bin >> kBlockShift];
        m_nBelow += bin < m_nAt;
    }
    void Remove(int bin)
    {
        --m_pCounts[bin];
        --m_pBlocks[bin >> kBlockShift];
        m_nBelow -= bin < m_nAt;
    }

    // The lowest bin at which the running count from bin 0 reaches rank (1 <= rank <= the
    // number of values held).
    int Select(int rank)
    {
        int at = m_nAt;
        int below = m_nBelow;  // values in the bins under 'at'
        const int32_t* counts = m_pCounts.get();
        const int32_t* blocks = m_pBlocks.get();
        if (below >= rank) {
            while (below >= rank) {
                if ((at & (kBlock - 1)) == 0 && below - blocks[(at >> kBlockShift) - 1] >= rank) {
                    below -= blocks[(at >> kBlockShift) - 1];
                    at -= kBlock;
                    continue;
                }
                --at;
                below -= counts[at];
            }
        } else {
            while (below + counts[at] < rank) {
                if ((at & (kBlock - 1)) == 0 && below + blocks[at >> kBlockShift] < rank) {
                    below += blocks[at >> kBlockShift];
                    at += kBlock;
                    continue;
                }
                below += counts[at];
                ++at;
            }
        }
        m_nAt = at;
        m_nBelow = below;
        return at;
    }

private:
    std::unique_ptr<int32_t[]> m_pCounts;
    std::unique_ptr<int32_t[]> m_pBlocks;
    int m_nAt = 0;
    int m_nBelow = 0;
};

} // namespace filtering
