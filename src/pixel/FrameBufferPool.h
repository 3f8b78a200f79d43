#pragma once
// Large blocks that the frame images of a series load are carved from, in place of a fresh
// allocation per file and frame: fresh memory costs a page fault every 4 KiB as it is first
// written, and the load's threads then queue for the process's memory map. A block is mapped
// once (blocks double in size from 16 MiB to 64 MiB) and asked for huge pages,
// so its first writes fault a few times per block, not once per page.
//
// While a FrameBufferPool::Scope lives, MCImage::CreateRawBuffer takes its blocks from that
// pool (any thread); a piece is given back through MCImage::FreeBuffer (every image buffer is
// freed through it), and a block is unmapped once the pool has ended and its last piece is
// back. So the pool is owned through the images carved from it. A piece's memory is not
// reused before its whole block is free: a series whose frames are replaced one by one keeps
// the old block until its last frame goes.
//
// A FrameBufferReserve faults blocks in ahead of a large load that is known to come; pools take
// its blocks before they map fresh ones.
//
// AddressSanitizer builds keep no pool: it must see every buffer allocated and freed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class FrameBufferPool {
public:
    FrameBufferPool();
    ~FrameBufferPool();
    FrameBufferPool(const FrameBufferPool&) = delete;
    FrameBufferPool& operator=(const FrameBufferPool&) = delete;

    // The pool that raw image buffers come from while it lives (one at a time; a nested scope
    // leaves the outer one in force).
    class Scope {
    public:
        explicit Scope(FrameBufferPool& pool);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_bInstalled;
    };

    // A piece of at least bytes from the pool in force, 64-byte aligned; null when no pool is
    // in force, the piece is too large for a block or no block can be mapped.
    static void* AllocateFromActive(size_t bytes);
    // Gives a piece back when it lies in a pooled block (true); false for any other pointer.
    static bool Release(void* piece);
    // Bytes of pooled blocks written so far (rounded up to the huge-page size), over every
    // block still mapped: what the pools add to the process beyond its heap.
    static uint64_t ResidentBytes();

    // Whether this build pools at all.
    static bool Enabled();
    // The decoded size from which a series load carves its frame images from a pool (below
    // it, a block would cost more than it saves).
    static constexpr uint64_t kPooledLoadBytes = uint64_t(32) << 20;

    struct Block;

private:
    void* Allocate(size_t bytes);
    std::shared_ptr<Block> NextBlock(size_t size);
    std::mutex m_Mutex;                 // guards m_pCurrent
    std::shared_ptr<Block> m_pCurrent;  // the block pieces are carved from now
    size_t m_nNextBlockBytes;           // the size of the next block mapped
};

// Blocks mapped at once and faulted in by a few background threads for a large load that is
// known to come while the program still does other work (start-up opening every series of a
// DICOMDIR while the main window is built): fresh memory is cleared by the kernel as it is
// first written, and here the load's threads find it done. The pages are faulted in without
// writing to them, so a block a pool has taken meanwhile keeps what is written into it.
//
// While the reserve lives, pools take its blocks (in order) before they map fresh ones; a
// block taken is owned through its images like any other. When the reserve ends, its threads
// stop and the blocks no pool took are unmapped; a pool that ends gives back the faulted tail
// of its last block that it did not use. One reserve at a time: a second reserves nothing.
class FrameBufferReserve {
public:
    explicit FrameBufferReserve(uint64_t bytes);
    ~FrameBufferReserve();
    FrameBufferReserve(const FrameBufferReserve&) = delete;
    FrameBufferReserve& operator=(const FrameBufferReserve&) = delete;

    // Bytes of blocks that no pool has taken yet.
    uint64_t UntakenBytes() const;
    // Waits until the background threads have faulted in every block (for tests).
    void WaitUntilFaulted();

    struct State;

private:
    std::shared_ptr<State> m_pState;
};
