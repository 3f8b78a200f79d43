#include "pixel/FrameBufferPool.h"

#include "platform/SpareBlock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace {

// A pool's blocks grow from the first to the largest, doubling, so a series of a few small
// images keeps a small block and a large series few blocks; blocks from the huge-page size on
// are asked for huge pages (a small block would fault a whole huge page for little).
constexpr size_t kFirstBlockBytes = size_t(16) << 20;
constexpr size_t kBlockBytes = size_t(64) << 20;  // the largest; address space until written
constexpr size_t kHugePageBlockBytes = size_t(16) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kAlignment = 64;

} // namespace

// One mapping and the pieces carved from it. Counted: one for the pool while it carves, one
// for each piece handed out; the last to go unmaps it.
struct FrameBufferPool::Block {
    uint8_t* begin = nullptr;
    size_t size = 0;
    std::atomic<size_t> used{0};
    std::atomic<size_t> holders{1};
};

namespace {

// Every block still mapped, for Release to find the block of a piece.
struct Registry {
    std::mutex mutex;
    std::vector<FrameBufferPool::Block*> blocks;
    std::atomic<size_t> count{0};
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // lives past every static image
    return *registry;
}

std::atomic<FrameBufferPool*> g_Active{nullptr};

FrameBufferPool::Block* MapBlock(size_t size)
{
    // Mapped larger by a huge page, so the block can start on a huge-page boundary.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* raw = static_cast<uint8_t*>(mapped);
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned > raw)
        ::munmap(raw, size_t(aligned - raw));
    const size_t tail = size_t(raw + size + kHugePage - (aligned + size));
    if (tail > 0)
        ::munmap(aligned + size, tail);
    if (size >= kHugePageBlockBytes)
        ::madvise(aligned, size, MADV_HUGEPAGE);
    auto* block = new (std::nothrow) FrameBufferPool::Block;
    if (!block) {
        ::munmap(aligned, size);
        return nullptr;
    }
    block->begin = aligned;
    block->size = size;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.blocks.push_back(block);
    registry.count.fetch_add(1);
    return block;
}

void Unhold(FrameBufferPool::Block* block)
{
    if (block->holders.fetch_sub(1) != 1)
        return;
    Registry& registry = TheRegistry();
    {
        const std::lock_guard lock(registry.mutex);
        std::erase(registry.blocks, block);
        registry.count.fetch_sub(1);
    }
    ::munmap(block->begin, block->size);
    delete block;
}

} // namespace

bool FrameBufferPool::Enabled()
{
    return platform::kKeepSpareBlocks;
}

FrameBufferPool::FrameBufferPool() : m_nNextBlockBytes(kFirstBlockBytes) {}

FrameBufferPool::~FrameBufferPool() = default;

FrameBufferPool::Scope::Scope(FrameBufferPool& pool)
{
    FrameBufferPool* none = nullptr;
    m_bInstalled = Enabled() && g_Active.compare_exchange_strong(none, &pool);
}

FrameBufferPool::Scope::~Scope()
{
    if (m_bInstalled)
        g_Active.store(nullptr);
}

void* FrameBufferPool::AllocateFromActive(size_t bytes)
{
    FrameBufferPool* pool = g_Active.load();
    return pool ? pool->Allocate(bytes) : nullptr;
}

void* FrameBufferPool::Allocate(size_t bytes)
{
    const size_t rounded = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (bytes == 0 || rounded > kBlockBytes / 4)
        return nullptr;  // a large frame takes an allocation of its own
    for (;;) {
        // A copy keeps the block mapped while a piece is taken from it, even when another
        // thread puts the next block in its place meanwhile.
        std::shared_ptr<Block> block;
        {
            const std::lock_guard lock(m_Mutex);
            block = m_pCurrent;
        }
        if (block) {
            const size_t start = block->used.fetch_add(rounded);
            if (start + rounded <= block->size) {
                block->holders.fetch_add(1);
                return block->begin + start;
            }
        }
        // The block is full: one thread maps the next, the others take pieces of it.
        const std::lock_guard lock(m_Mutex);
        if (m_pCurrent != block)
            continue;
        const size_t size = m_nNextBlockBytes;
        if (rounded > size / 4) {
            m_nNextBlockBytes = std::min(size * 2, kBlockBytes);
            if (size == kBlockBytes)
                return nullptr;
            continue;
        }
        Block* fresh = MapBlock(size);
        if (!fresh)
            return nullptr;
        m_nNextBlockBytes = std::min(size * 2, kBlockBytes);
        // The pool's own hold on a block ends when the last copy of this pointer goes.
        m_pCurrent = std::shared_ptr<Block>(fresh, [](Block* done) { Unhold(done); });
    }
}

bool FrameBufferPool::Release(void* piece)
{
    Registry& registry = TheRegistry();
    if (!piece || registry.count.load() == 0)
        return false;
    Block* owner = nullptr;
    {
        const std::lock_guard lock(registry.mutex);
        for (Block* block : registry.blocks)
            if (static_cast<uint8_t*>(piece) >= block->begin && static_cast<uint8_t*>(piece) < block->begin + block->size) {
                owner = block;
                break;
            }
    }
    if (!owner)
        return false;
    Unhold(owner);
    return true;
}

uint64_t FrameBufferPool::ResidentBytes()
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    uint64_t total = 0;
    for (const Block* block : registry.blocks)
        total += (std::min(block->used.load(), block->size) + kHugePage - 1) / kHugePage * kHugePage;
    return total;
}
