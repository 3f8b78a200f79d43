#include "pixel/FrameBufferPool.h"

#include "platform/SpareBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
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
// A reserve's threads fault a huge page at a time, so its blocks can be taken and used while
// they are faulted in; a few threads, since the kernel clears pages at memory speed.
constexpr size_t kFaultChunk = kHugePage;
constexpr size_t kSmallPage = 4096;
constexpr unsigned kMostFaultThreads = 2;

size_t RoundUpToHugePage(size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

// One mapping and the pieces carved from it. Counted: one for the pool while it carves, one
// for each piece handed out; the last to go unmaps it.
struct FrameBufferPool::Block {
    uint8_t* begin = nullptr;
    size_t size = 0;
    std::atomic<size_t> used{0};
    std::atomic<size_t> holders{1};
    // The smallest start of a piece that did not fit: no piece carved reaches past it.
    std::atomic<size_t> firstMiss{std::numeric_limits<size_t>::max()};
    // Bytes a reserve faulted in ahead of use (its tail is given back once the block is left),
    // and the next offset its threads fault in (guarded by the reserve's lock).
    std::atomic<size_t> faulted{0};
    size_t faultCursor = 0;
    int faultsInFlight = 0;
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

// hugePages: a block that will be written whole (a reserve's) takes them at any size.
FrameBufferPool::Block* MapBlock(size_t size, bool hugePages = false)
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
    if (hugePages || size >= kHugePageBlockBytes)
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

// No piece carved from the block reaches past start (the first piece that did not fit begins
// where the pieces before it end, and every later one begins further on).
void RecordMiss(FrameBufferPool::Block& block, size_t start)
{
    size_t smallest = block.firstMiss.load();
    while (start < smallest && !block.firstMiss.compare_exchange_weak(smallest, start)) {
    }
}

// A pool leaves the block for good: the pages a reserve faulted in past its last piece go back
// to the system (untouched tails of other blocks were never faulted in).
void GiveBackFaultedTail(FrameBufferPool::Block& block)
{
    if (block.faulted.load() == 0)
        return;
    const size_t end = RoundUpToHugePage(std::min({block.firstMiss.load(), block.used.load(), block.size}));
    if (end < block.size)
        ::madvise(block.begin + end, block.size - end, MADV_DONTNEED);
    size_t faulted = block.faulted.load();
    while (faulted > end && !block.faulted.compare_exchange_weak(faulted, end)) {
    }
}

} // namespace

// The blocks of the reserve in force that no pool has taken yet, in the order pools take them.
struct FrameBufferReserve::State {
    std::mutex mutex;  // guards untaken, stop and the blocks' fault cursors and counts
    std::condition_variable faultDone;  // a page of a block has been faulted in
    std::deque<FrameBufferPool::Block*> untaken;
    bool stop = false;
    std::vector<std::thread> threads;
};

namespace {

std::mutex g_ReserveMutex;  // guards g_pReserve
std::shared_ptr<FrameBufferReserve::State> g_pReserve;

FrameBufferPool::Block* TakeReservedBlock()
{
    std::shared_ptr<FrameBufferReserve::State> state;
    {
        const std::lock_guard lock(g_ReserveMutex);
        state = g_pReserve;
    }
    if (!state)
        return nullptr;
    std::unique_lock lock(state->mutex);
    if (state->untaken.empty())
        return nullptr;
    FrameBufferPool::Block* block = state->untaken.front();
    state->untaken.pop_front();
    // Its pages still being faulted in end first: from now on only the pool writes to it.
    state->faultDone.wait(lock, [block] { return block->faultsInFlight == 0; });
    return block;
}

// A reserve thread: faults in the untaken blocks a huge page at a time, front first, by
// writing a zero into each page (an untaken block holds only zeros, and no pool takes a block
// while a page of it is being faulted in), until every block is done or the reserve ends.
void FaultInReservedBlocks(FrameBufferReserve::State& state)
{
    for (;;) {
        FrameBufferPool::Block* block = nullptr;
        size_t offset = 0;
        {
            const std::lock_guard lock(state.mutex);
            if (state.stop)
                return;
            for (FrameBufferPool::Block* candidate : state.untaken)
                if (candidate->faultCursor < candidate->size) {
                    block = candidate;
                    break;
                }
            if (!block)
                return;
            offset = block->faultCursor;
            block->faultCursor += kFaultChunk;
            ++block->faultsInFlight;
        }
        const size_t length = std::min(kFaultChunk, block->size - offset);
        for (size_t page = 0; page < length; page += kSmallPage)
            *static_cast<volatile uint8_t*>(block->begin + offset + page) = 0;
        block->faulted.fetch_add(length);
        {
            const std::lock_guard lock(state.mutex);
            --block->faultsInFlight;
        }
        state.faultDone.notify_all();
    }
}

} // namespace

bool FrameBufferPool::Enabled()
{
    return platform::kKeepSpareBlocks;
}

FrameBufferPool::FrameBufferPool() : m_nNextBlockBytes(kFirstBlockBytes) {}

FrameBufferPool::~FrameBufferPool()
{
    if (m_pCurrent)
        GiveBackFaultedTail(*m_pCurrent);
}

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
            RecordMiss(*block, start);
        }
        // The block is full: one thread puts the next in its place (a reserved block first),
        // the others take pieces of it.
        const std::lock_guard lock(m_Mutex);
        if (m_pCurrent != block)
            continue;
        if (block)
            GiveBackFaultedTail(*block);
        Block* fresh = TakeReservedBlock();
        if (!fresh) {
            const size_t size = m_nNextBlockBytes;
            if (rounded > size / 4) {
                m_nNextBlockBytes = std::min(size * 2, kBlockBytes);
                if (size == kBlockBytes)
                    return nullptr;
                continue;
            }
            fresh = MapBlock(size);
            if (!fresh)
                return nullptr;
            m_nNextBlockBytes = std::min(size * 2, kBlockBytes);
        }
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
        total += std::max(RoundUpToHugePage(std::min(block->used.load(), block->size)), block->faulted.load());
    return total;
}

FrameBufferReserve::FrameBufferReserve(uint64_t bytes)
{
    if (!FrameBufferPool::Enabled() || bytes == 0)
        return;
    {
        const std::lock_guard lock(g_ReserveMutex);
        if (g_pReserve)
            return;  // one reserve at a time
    }
    // Never more than half the memory free now: a reserve must not push the program into swap.
    const long freePages = ::sysconf(_SC_AVPHYS_PAGES), pageBytes = ::sysconf(_SC_PAGESIZE);
    if (freePages > 0 && pageBytes > 0)
        bytes = std::min(bytes, uint64_t(freePages) * uint64_t(pageBytes) / 2);
    // Blocks of the largest size, the last one only as large as what is left: nothing is
    // faulted in beyond the bytes asked for.
    auto state = std::make_shared<State>();
    uint64_t chunks = 0;
    for (uint64_t left = bytes; left > 0;) {
        const size_t size = size_t(std::min<uint64_t>(kBlockBytes, RoundUpToHugePage(size_t(std::min<uint64_t>(left, kBlockBytes)))));
        FrameBufferPool::Block* block = MapBlock(size, true);
        if (!block)
            break;
        state->untaken.push_back(block);
        chunks += size / kFaultChunk;
        left -= std::min<uint64_t>(left, size);
    }
    if (state->untaken.empty())
        return;
    const unsigned threads = unsigned(std::min<uint64_t>({kMostFaultThreads, std::max(1u, std::thread::hardware_concurrency() / 2), chunks}));
    for (unsigned k = 0; k < threads; ++k)
        state->threads.emplace_back([raw = state.get()] { FaultInReservedBlocks(*raw); });
    m_pState = state;
    const std::lock_guard lock(g_ReserveMutex);
    g_pReserve = std::move(state);
}

FrameBufferReserve::~FrameBufferReserve()
{
    if (!m_pState)
        return;
    {
        const std::lock_guard lock(g_ReserveMutex);
        g_pReserve.reset();
    }
    {
        const std::lock_guard lock(m_pState->mutex);
        m_pState->stop = true;
    }
    WaitUntilFaulted();
    // No pool reaches the state any more, and its threads have ended.
    for (FrameBufferPool::Block* block : m_pState->untaken)
        Unhold(block);
}

uint64_t FrameBufferReserve::UntakenBytes() const
{
    if (!m_pState)
        return 0;
    const std::lock_guard lock(m_pState->mutex);
    uint64_t total = 0;
    for (const FrameBufferPool::Block* block : m_pState->untaken)
        total += block->size;
    return total;
}

void FrameBufferReserve::WaitUntilFaulted()
{
    if (!m_pState)
        return;
    for (std::thread& thread : m_pState->threads)
        if (thread.joinable())
            thread.join();
}
