#pragma once
// The sliding histogram of the median filters: one count per value bin and the position of the
// last rank search with the count below it; each search walks from where the previous one ended
// (neighbouring windows have close medians). With kTwoLevel (16-bit values, up to 65,536 bins,
// often sparse) it also keeps one count per block of kBlock bins: the walk goes block by block
// and the block found is searched without branches, so neither empty stretches nor the
// unpredictable end of a walk through single bins cost much. Without it (the 256 bins of 8-bit
// values) the walk goes bin by bin.
#include <cstdint>
#include <memory>
#include <new>

namespace filtering {

template <bool kTwoLevel>
class RankHistogram {
public:
    static constexpr int kBlockShift = 4;
    static constexpr int kBlock = 1 << kBlockShift;

    // Room for bins 0 .. bins - 1 (bins at most 65,536), all empty; false without memory.
    bool Allocate(int bins)
    {
        const int blocks = (bins + kBlock - 1) / kBlock;
        m_pCounts.reset(new (std::nothrow) int32_t[size_t(blocks) * kBlock]());
        if (kTwoLevel)
            m_pBlockCounts.reset(new (std::nothrow) int32_t[size_t(blocks)]());
        m_nAt = 0;
        m_nBelow = 0;
        return m_pCounts && (m_pBlockCounts || !kTwoLevel);
    }

    // Adds or removes the values of count bins. Branch-free, and working on locals, so the
    // counts' stores cannot be taken to alias the search position.
    void Add(const uint16_t* bins, int count) { Update<1>(bins, count); }
    void Remove(const uint16_t* bins, int count) { Update<-1>(bins, count); }

    // The lowest bin at which the running count from bin 0 reaches rank (1 <= rank <= the
    // number of values held).
    int Select(int rank)
    {
        const int32_t* counts = m_pCounts.get();
        int at = m_nAt;
        int below = m_nBelow;  // values under 'at' (a bin, or with kTwoLevel a block)
        if constexpr (!kTwoLevel) {
            while (below >= rank)
                below -= counts[--at];
            while (below + counts[at] < rank)
                below += counts[at++];
            m_nAt = at;
            m_nBelow = below;
            return at;
        } else {
            // The block that completes rank, walked to from the last one; then its bins without
            // branches: the answer is the block's first bin plus the bins whose running count
            // stays under rank.
            const int32_t* blocks = m_pBlockCounts.get();
            while (below >= rank)
                below -= blocks[--at];
            while (below + blocks[at] < rank)
                below += blocks[at++];
            m_nAt = at;
            m_nBelow = below;
            const int32_t* bins = counts + size_t(at) * kBlock;
            int running = below;
            int passed = 0;
            for (int j = 0; j < kBlock; ++j) {
                running += bins[j];
                passed += running < rank;
            }
            return at * kBlock + passed;
        }
    }

private:
    template <int kStep>
    void Update(const uint16_t* bins, int count)
    {
        int32_t* __restrict counts = m_pCounts.get();
        int32_t* __restrict blocks = m_pBlockCounts.get();
        const int at = m_nAt;
        int below = m_nBelow;
        for (int i = 0; i < count; ++i) {
            const int bin = bins[i];
            counts[bin] += kStep;
            if constexpr (kTwoLevel)
                blocks[bin >> kBlockShift] += kStep;
            below += kStep * ((kTwoLevel ? bin >> kBlockShift : bin) < at);
        }
        m_nBelow = below;
    }

    std::unique_ptr<int32_t[]> m_pCounts;
    std::unique_ptr<int32_t[]> m_pBlockCounts;
    int m_nAt = 0;
    int m_nBelow = 0;
};

} // namespace filtering
