#include "dicom/ElementMemory.h"

#include "dicom/DicomTag.h"

#include <array>
#include <cstdlib>
#include <malloc.h>

namespace elementmemory {

namespace {

// AddressSanitizer has to see every block freed, or it cannot find a use after the free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// At most this many freed blocks of one kind wait per thread.
constexpr uint32_t kMostKeptBlocks = 256;

// Value blocks are kept by the usable size the allocator gives them: the sizes below, one list
// each (16 bytes apart, as its small blocks are on 64-bit Linux). Other blocks are freed.
constexpr std::size_t kSmallestValueClass = 24;
constexpr std::size_t kValueClassStep = 16;
constexpr std::size_t kValueClasses = 8;  // 24 to 136 bytes
constexpr std::size_t kLargestValueClass = kSmallestValueClass + (kValueClasses - 1) * kValueClassStep;

// One list of freed malloc'd blocks, linked through their first bytes.
class BlockList {
public:
    BlockList() = default;
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;
    ~BlockList()
    {
        while (void* block = Take())
            std::free(block);
    }

    void* Take()
    {
        Link* block = m_pFirst;
        if (block) {
            m_pFirst = block->next;
            --m_nCount;
        }
        return block;
    }
    bool Keep(void* memory)
    {
        if (m_nCount >= kMostKeptBlocks)
            return false;
        auto* block = static_cast<Link*>(memory);
        block->next = m_pFirst;
        m_pFirst = block;
        ++m_nCount;
        return true;
    }

private:
    struct Link {
        Link* next;
    };
    Link* m_pFirst = nullptr;
    uint32_t m_nCount = 0;
};

struct ThreadBlocks {
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;
    ~ThreadBlocks() { s_bGone = true; }

    BlockList elements;  // blocks of an element's size
    std::array<BlockList, kValueClasses> values;

    // Set once the thread's lists are destroyed: blocks freed later (by destructors of static
    // objects) go straight back to the allocator.
    static thread_local bool s_bGone;
};

thread_local bool ThreadBlocks::s_bGone = false;

ThreadBlocks* Blocks()
{
    if (!kRecycle || ThreadBlocks::s_bGone)
        return nullptr;
    thread_local ThreadBlocks blocks;
    return &blocks;
}

// The list whose blocks all have at least size usable bytes.
std::size_t ClassFor(std::size_t size)
{
    return size <= kSmallestValueClass ? 0 : (size - kSmallestValueClass + kValueClassStep - 1) / kValueClassStep;
}

} // namespace

void* AllocateElement(std::size_t size)
{
    // Only plain elements: the pixel-data element, larger, is rare.
    if (size == sizeof(CDicomTag))
        if (ThreadBlocks* blocks = Blocks())
            if (void* block = blocks->elements.Take())
                return block;
    return std::malloc(size);
}

void FreeElement(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == sizeof(CDicomTag))
        if (ThreadBlocks* blocks = Blocks(); blocks && blocks->elements.Keep(block))
            return;
    std::free(block);
}

uint8_t* AllocateValue(std::size_t size)
{
    if (size <= kLargestValueClass)
        if (ThreadBlocks* blocks = Blocks())
            if (void* block = blocks->values[ClassFor(size)].Take())
                return static_cast<uint8_t*>(block);
    return static_cast<uint8_t*>(std::malloc(size ? size : 1));
}

void FreeValue(void* block) noexcept
{
    if (!block)
        return;
    if (ThreadBlocks* blocks = Blocks()) {
        const std::size_t usable = malloc_usable_size(block);
        if (usable >= kSmallestValueClass && usable <= kLargestValueClass
            && (usable - kSmallestValueClass) % kValueClassStep == 0
            && blocks->values[(usable - kSmallestValueClass) / kValueClassStep].Keep(block))
            return;
    }
    std::free(block);
}

} // namespace elementmemory
