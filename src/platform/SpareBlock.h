#pragma once
// One malloc'd block that a thread keeps after it is done with it, for its next allocation of
// about that size: work that makes and drops a large buffer file after file (read windows,
// frame images) would otherwise get fresh memory from the system each time, and fresh memory
// costs a page fault every 4 KiB as it is first written.
//
// Each user has its own spare per thread (ThreadSpareBlock<Tag>). The block is freed when the
// thread ends; a block given back after that (by an object destroyed later at thread exit) is
// simply freed.
#include <cstddef>
#include <cstdlib>

namespace platform {

// AddressSanitizer has to see every block freed, or it cannot find a use after the free: its
// builds keep no spare.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepSpareBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kKeepSpareBlocks = false;
#else
inline constexpr bool kKeepSpareBlocks = true;
#endif
#else
inline constexpr bool kKeepSpareBlocks = true;
#endif

class SpareBlock {
public:
    SpareBlock() = default;
    SpareBlock(const SpareBlock&) = delete;
    SpareBlock& operator=(const SpareBlock&) = delete;
    ~SpareBlock() { std::free(m_pBlock); }

    // The kept block and its capacity when it holds at least `bytes` and, with `fitting`, no
    // more than twice as many (a larger block stays kept for a larger request); else null.
    void* Take(size_t bytes, bool fitting, size_t& capacity)
    {
        capacity = 0;
        if (!m_pBlock || m_nCapacity < bytes || (fitting && m_nCapacity / 2 > bytes))
            return nullptr;
        void* block = m_pBlock;
        capacity = m_nCapacity;
        m_pBlock = nullptr;
        m_nCapacity = 0;
        return block;
    }
    // Keeps a block of capacity bytes in place of the one kept before when its capacity lies
    // in [smallest, largest]; frees it otherwise.
    void Give(void* block, size_t capacity, size_t smallest, size_t largest)
    {
        if (!kKeepSpareBlocks || !block || capacity < smallest || capacity > largest) {
            std::free(block);
            return;
        }
        std::free(m_pBlock);
        m_pBlock = block;
        m_nCapacity = capacity;
    }

private:
    void* m_pBlock = nullptr;
    size_t m_nCapacity = 0;
};

// The calling thread's spare of one user (Tag); null once the thread's spare has been destroyed.
template <typename Tag>
SpareBlock* ThreadSpareBlock()
{
    struct Holder {
        SpareBlock spare;
        bool* gone;
        ~Holder() { *gone = true; }
    };
    thread_local bool gone = false;
    thread_local Holder holder{{}, &gone};
    return gone ? nullptr : &holder.spare;
}

} // namespace platform
