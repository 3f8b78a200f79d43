// Frame images carved from a pool while its scope is in force: distinct pieces from many
// threads, each image usable and freed through the image, the pool's blocks unmapped once the
// pool has ended and the last image carved from it is gone.
#include "pixel/FrameBufferPool.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

TEST(FrameBufferPool, ImagesOwnTheirPiecesAndTheLastOneUnmapsTheBlock)
{
    if (!FrameBufferPool::Enabled())
        GTEST_SKIP() << "this build keeps no pool";
    ASSERT_EQ(FrameBufferPool::ResidentBytes(), 0u);
    constexpr int kImages = 200;
    std::vector<std::unique_ptr<MCImage>> images(kImages);
    {
        FrameBufferPool pool;
        const FrameBufferPool::Scope scope(pool);
        tbb::parallel_for(0, kImages, [&](int i) {
            images[size_t(i)] = std::make_unique<MCImage>(nullptr, 256, 256, 16, false, 0, 0, 0, 0);
            std::memset(images[size_t(i)]->GetPixels(), i & 0xFF, 256 * 256 * 2);
        });
        // A second scope leaves the first pool in force; a piece goes back by itself.
        FrameBufferPool other;
        const FrameBufferPool::Scope nested(other);
        void* piece = FrameBufferPool::AllocateFromActive(64);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(FrameBufferPool::Release(piece));
        int onHeap = 0;
        EXPECT_FALSE(FrameBufferPool::Release(&onHeap));
        images[0] = std::make_unique<MCImage>(*images[1]);  // a copy is malloc'd
    }
    EXPECT_EQ(FrameBufferPool::AllocateFromActive(64), nullptr);
    // Every piece whole and apart from the others.
    std::vector<const uint8_t*> starts;
    for (int i = 1; i < kImages; ++i) {
        const uint8_t* pixels = images[size_t(i)]->GetPixels();
        ASSERT_NE(pixels, nullptr);
        EXPECT_TRUE(std::all_of(pixels, pixels + 256 * 256 * 2, [i](uint8_t b) { return b == uint8_t(i & 0xFF); })) << i;
        starts.push_back(reinterpret_cast<const uint8_t*>(images[size_t(i)]->m_pBuffer));
    }
    std::sort(starts.begin(), starts.end());
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_GE(starts[k] - starts[k - 1], 256 * 256 * 2);
    EXPECT_GE(FrameBufferPool::ResidentBytes(), uint64_t(kImages - 1) * 256 * 256 * 2);

    // A pooled image adopting another buffer gives its piece back; the copy is malloc'd.
    images[1]->AdoptBuffer(MCImage::CreateGrey8Buffer(4, 4));
    EXPECT_EQ(images[1]->GetWidth(), 4);
    images.clear();
    EXPECT_EQ(FrameBufferPool::ResidentBytes(), 0u);
}

namespace {

// The pages holding [begin, begin + bytes) that are in memory, by the kernel's own account.
size_t ResidentPages(const void* begin, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin) / page * page;
    const size_t length = size_t(reinterpret_cast<uintptr_t>(begin) + bytes - start);
    std::vector<unsigned char> resident((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, resident.data()) != 0)
        return SIZE_MAX;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char flag) { return flag & 1; }));
}

constexpr size_t kMiB = size_t(1) << 20;

} // namespace

// A reserve faults its blocks in ahead of the pool that takes them; what the pool writes while
// the reserve's threads are still at work stays as written; the tail the pool left unused and
// the blocks it never took go back to the system. Once with the blocks faulted in before the
// pool starts, once with the pool taking the first block at once.
TEST(FrameBufferReserve, PoolsTakeItsBlocksAndTheUnusedMemoryGoesBack)
{
    if (!FrameBufferPool::Enabled())
        GTEST_SKIP() << "this build keeps no pool";
    for (const bool faultedFirst : {true, false}) {
        SCOPED_TRACE(faultedFirst ? "faulted in first" : "taken at once");
        ASSERT_EQ(FrameBufferPool::ResidentBytes(), 0u);
        constexpr int kImages = 40;  // 40 x 512 KiB: the first block (64 MiB) a third used
        std::vector<std::unique_ptr<MCImage>> images(kImages);
        {
            FrameBufferReserve reserve(130 * kMiB);  // two blocks of 64 MiB and one of 2 MiB
            EXPECT_EQ(reserve.UntakenBytes(), 130 * kMiB);
            EXPECT_EQ(FrameBufferReserve(64 * kMiB).UntakenBytes(), 0u);  // one reserve at a time
            const uint8_t* first = nullptr;
            {
                if (faultedFirst)
                    reserve.WaitUntilFaulted();
                FrameBufferPool pool;
                const FrameBufferPool::Scope scope(pool);
                tbb::parallel_for(0, kImages, [&](int i) {
                    images[size_t(i)] = std::make_unique<MCImage>(nullptr, 512, 512, 16, false, 0, 0, 0, 0);
                    std::memset(images[size_t(i)]->GetPixels(), (i + 1) & 0xFF, 512 * 512 * 2);
                });
                EXPECT_EQ(reserve.UntakenBytes(), 66 * kMiB);  // the pool took the first block
                reserve.WaitUntilFaulted();
                first = static_cast<const uint8_t*>(static_cast<const void*>(images[0]->m_pBuffer));
                for (const auto& image : images)
                    first = std::min(first, static_cast<const uint8_t*>(static_cast<const void*>(image->m_pBuffer)));
                if (faultedFirst) {
                    EXPECT_EQ(ResidentPages(first, 64 * kMiB), 64 * kMiB / size_t(sysconf(_SC_PAGESIZE)));
                }
            }
            // The pool has ended: past its last piece the block holds nothing in memory.
            const size_t used = 22 * kMiB;  // 40 pieces of a little over 512 KiB, up to a huge page
            EXPECT_EQ(ResidentPages(first + used, 64 * kMiB - used), 0u);
            EXPECT_GE(FrameBufferPool::ResidentBytes(), 66 * kMiB);  // the untaken blocks, faulted in
        }
        // The untaken blocks are gone; the images keep theirs, whole.
        EXPECT_LE(FrameBufferPool::ResidentBytes(), 22 * kMiB);
        for (int i = 0; i < kImages; ++i) {
            const uint8_t* pixels = images[size_t(i)]->GetPixels();
            EXPECT_TRUE(std::all_of(pixels, pixels + 512 * 512 * 2, [i](uint8_t b) { return b == uint8_t((i + 1) & 0xFF); })) << i;
        }
        images.clear();
        EXPECT_EQ(FrameBufferPool::ResidentBytes(), 0u);
    }
}
