// Frame images carved from a pool while its scope is in force: distinct pieces from many
// threads, each image usable and freed through the image, the pool's blocks unmapped once the
// pool has ended and the last image carved from it is gone.
#include "pixel/FrameBufferPool.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <memory>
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
