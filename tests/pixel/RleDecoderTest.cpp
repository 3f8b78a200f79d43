#include "pixel/RleCodec.h"

#include "FrameFileBuilder.h"
#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"

#include "platform/MallocBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using ByteVector = std::vector<uint8_t>;

void PutU32(ByteVector& bytes, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = uint8_t(value >> (8 * k));
}

// A fragment with a header of the given count and offsets, followed by the body.
ByteVector RawFragment(uint32_t count, const std::vector<uint32_t>& offsets, const ByteVector& body)
{
    ByteVector fragment(64, 0);
    PutU32(fragment, 0, count);
    for (size_t k = 0; k < offsets.size(); ++k)
        PutU32(fragment, 4 + 4 * k, offsets[k]);
    fragment.insert(fragment.end(), body.begin(), body.end());
    return fragment;
}

// A well-formed fragment of the segments, one after the other.
ByteVector Fragment(const std::vector<ByteVector>& segments)
{
    std::vector<uint32_t> offsets;
    ByteVector body;
    for (const ByteVector& segment : segments) {
        offsets.push_back(uint32_t(64 + body.size()));
        body.insert(body.end(), segment.begin(), segment.end());
    }
    return RawFragment(uint32_t(segments.size()), offsets, body);
}

RleFrameGeometry Geometry(uint64_t pixels, int bits, int samples, uint64_t frameSize = 0)
{
    RleFrameGeometry geometry;
    geometry.pixelCount = pixels;
    geometry.bitsAllocated = bits;
    geometry.samplesPerPixel = samples;
    geometry.frameSize = frameSize ? frameSize : pixels * (bits / 8) * (samples ? samples : 1);
    return geometry;
}


// Decodes a heap copy of exactly the fragment's size (reads past it show under the address
// sanitizer); *ok receives the result, the output is empty on failure.
ByteVector Decode(const RleFrameGeometry& geometry, const ByteVector& fragment, bool* ok = nullptr)
{
    MallocPtr<uint8_t> copy(static_cast<uint8_t*>(std::malloc(fragment.size() + 1)));
    std::memcpy(copy.get(), fragment.data(), fragment.size());
    MallocPtr<uint8_t> out(RleDecoder(geometry).DecodeToNewBuffer(copy.get(), fragment.size()));
    if (ok)
        *ok = out != nullptr;
    if (!out)
        return {};
    return ByteVector(out.get(), out.get() + geometry.frameSize);
}

} // namespace

TEST(RleDecoder, PackBitsRuns)
{
    struct Case {
        const char* name;
        ByteVector stream;
        uint64_t capacity;
        ByteVector expected;  // the produced bytes
    };
    const Case cases[] = {
        {"literal", {0x02, 1, 2, 3}, 8, {1, 2, 3}},
        {"replicate", {0xFF, 5, 0x00, 7}, 8, {5, 5, 7}},
        {"longest replicate", {0x81, 9}, 200, ByteVector(128, 9)},
        {"no-operation byte", {0x80, 0x00, 4, 0x80, 0xFE, 6}, 8, {4, 6, 6, 6}},
        // A run the stream cannot finish ends it.
        {"literal reaching the end", {0x00, 1, 0x02, 7, 8}, 8, {1}},
        {"replicate without its byte", {0x00, 1, 0xFD}, 8, {1}},
        // Output beyond the capacity is dropped.
        {"capacity cuts a run", {0xFD, 3, 0x01, 4, 5}, 2, {3, 3}},
        {"empty", {}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVector out(c.capacity + 4, 0xEE);
        const uint64_t produced = UnpackBits(c.stream.data(), c.stream.size(), out.data(), c.capacity);
        ASSERT_EQ(produced, c.expected.size());
        EXPECT_EQ(ByteVector(out.begin(), out.begin() + produced), c.expected);
        EXPECT_EQ(out[c.capacity], 0xEE);
    }
}

TEST(RleDecoder, EightBitGreyAndColourPlanes)
{
    // A 2 x 2 grey frame, then RGB as three planes.
    EXPECT_EQ(Decode(Geometry(4, 8, 1), Fragment({{0xFD, 7}})), (ByteVector{7, 7, 7, 7}));
    EXPECT_EQ(Decode(Geometry(4, 8, 3), Fragment({{0xFD, 255}, {0x03, 1, 2, 3, 4}, {0xFD, 0}})),
              (ByteVector{255, 255, 255, 255, 1, 2, 3, 4, 0, 0, 0, 0}));
    // Four samples (ARGB, CMYK): four planes.
    EXPECT_EQ(Decode(Geometry(2, 8, 4), Fragment({{0xFF, 1}, {0xFF, 2}, {0xFF, 3}, {0xFF, 4}})),
              (ByteVector{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(RleDecoder, EachPlaneStopsAtItsOwnSize)
{
    // A first segment that produces more than its plane does not spill into the next plane,
    // and one that produces less leaves the rest of its plane zero.
    EXPECT_EQ(Decode(Geometry(2, 8, 3), Fragment({{0xFB, 9}, {0x00, 5}, {0xFF, 6}})),
              (ByteVector{9, 9, 5, 0, 6, 6}));
}

TEST(RleDecoder, SegmentsEndAtTheNextOffset)
{
    // Segment 1 claims a literal of four bytes but only two lie before segment 2: it ends
    // there instead of reading segment 2's bytes as its own.
    const ByteVector fragment = RawFragment(2, {64, 67}, {0x03, 1, 2, 0xFF, 8});
    EXPECT_EQ(Decode(Geometry(2, 8, 2), fragment), (ByteVector{0, 0, 8, 8}));
    // Grey data: its one segment ends where an extra segment begins.
    EXPECT_EQ(Decode(Geometry(4, 8, 1), RawFragment(2, {64, 66}, {0xFF, 5, 0xFF, 6})), (ByteVector{5, 5, 0, 0}));
}

TEST(RleDecoder, SixteenBitValuesFromHighAndLowPlanes)
{
    // Values 0x1234 and 0x12FF: high plane 12 12, low plane 34 FF; little endian out.
    const ByteVector fragment = Fragment({{0xFF, 0x12}, {0x01, 0x34, 0xFF}});
    EXPECT_EQ(Decode(Geometry(2, 16, 1), fragment), (ByteVector{0x34, 0x12, 0xFF, 0x12}));
    // The no-operation byte in both planes.
    EXPECT_EQ(Decode(Geometry(2, 16, 1), Fragment({{0x80, 0xFF, 0x12}, {0x80, 0x80, 0x01, 0x34, 0xFF}})),
              (ByteVector{0x34, 0x12, 0xFF, 0x12}));
    // A short low plane leaves its bytes zero.
    EXPECT_EQ(Decode(Geometry(2, 16, 1), Fragment({{0xFF, 0x12}, {0x00, 0x34}})), (ByteVector{0x34, 0x12, 0x00, 0x12}));
}

TEST(RleDecoder, SixteenBitFragmentsThatDoNotDecode)
{
    bool ok = true;
    struct Case {
        const char* name;
        ByteVector fragment;
    };
    const Case cases[] = {
        {"three segments", Fragment({{0xFF, 1}, {0xFF, 2}, {0xFF, 3}})},
        {"one segment", Fragment({{0xFF, 1}})},
        {"second offset absent", RawFragment(2, {64, 0}, {0xFF, 1, 0xFF, 2})},
        {"offset past the end", RawFragment(2, {64, 90}, {0xFF, 1, 0xFF, 2})},
        {"offsets descending", RawFragment(2, {66, 64}, {0xFF, 1, 0xFF, 2})},
        {"offset inside the header", RawFragment(2, {8, 66}, {0xFF, 1, 0xFF, 2})},
        {"no header", {0xFF, 1, 0xFF, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(Geometry(2, 16, 1), c.fragment, &ok);
        EXPECT_FALSE(ok);
    }
    Decode(Geometry(2, 32, 1), Fragment({{0xFF, 1}}), &ok);
    EXPECT_FALSE(ok);
}

TEST(RleDecoder, ColourWrittenAsOneStream)
{
    // Three segments named, but segments 2 and 3 absent: one stream fills the whole frame.
    const ByteVector fragment = RawFragment(3, {64, 0, 0}, {0xFB, 4});
    EXPECT_EQ(Decode(Geometry(2, 8, 3), fragment), ByteVector(6, 4));
    EXPECT_EQ(Decode(Geometry(2, 8, 3), Fragment({{0xFB, 4}})), ByteVector(6, 4));
}

TEST(RleDecoder, HeaderlessPackBitsOnlyWhenTheHeaderIsImplausible)
{
    // Raw PackBits without header: the count would be 0x000102FD.
    EXPECT_EQ(Decode(Geometry(4, 8, 1), {0xFD, 0x02, 0x01, 0x00, 9}), (ByteVector{2, 2, 2, 2}));
    struct Case {
        const char* name;
        ByteVector fragment;
    };
    // Each of these headers is refused; the fragment is then read as one stream from byte 0.
    // A count of 0 reads 00 00 00 00 as four one-byte literals of zero.
    const ByteVector body = {0xFF, 1};
    const Case cases[] = {
        {"count 0", RawFragment(0, {64}, body)},
        {"count 16", RawFragment(16, {64}, body)},
        {"offset past the end", RawFragment(1, {200}, body)},
        {"offset inside the header", RawFragment(1, {4}, body)},
        {"descending offsets", RawFragment(3, {64, 65, 64}, {0xFF, 1, 0xFF})},
        {"shorter than a header", ByteVector(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const RleFrameGeometry geometry = Geometry(3, 8, 1);
        const ByteVector decoded = Decode(geometry, c.fragment, &ok);
        EXPECT_TRUE(ok);
        ByteVector expected(3, 0);
        UnpackBits(c.fragment.data(), c.fragment.size(), expected.data(), 3);
        EXPECT_EQ(decoded, expected);
    }
    // A sound header with a short segment is not read again without its header: the missing
    // pixels stay zero.
    EXPECT_EQ(Decode(Geometry(4, 8, 1), Fragment({{0xFF, 3}})), (ByteVector{3, 3, 0, 0}));
}

TEST(RleDecoder, OutputNeverExceedsTheFrameSize)
{
    // A geometry whose frame buffer holds less than its planes (grey labelled colour).
    EXPECT_EQ(Decode(Geometry(2, 8, 3, 4), Fragment({{0xFF, 1}, {0xFF, 2}, {0xFF, 3}})), (ByteVector{1, 1, 2, 2}));
    EXPECT_EQ(Decode(Geometry(4, 16, 1, 4), Fragment({{0xFD, 1}, {0xFD, 2}})), (ByteVector{2, 1, 2, 1}));
    // One stream that would produce more than the frame.
    EXPECT_EQ(Decode(Geometry(2, 8, 1), {0x81, 6}), (ByteVector{6, 6}));
}

// --- Frames of a file

namespace {

std::unique_ptr<CDicomFile> RleFile(uint16_t bits, uint16_t samples, const char* photometric,
                                    const std::vector<QByteArray>& fragments)
{
    framefiles::ImageLayout layout;
    layout.columns = 2;
    layout.rows = 2;
    layout.bitsAllocated = bits;
    layout.samples = samples;
    layout.photometric = photometric;
    layout.syntax = framefiles::kRle;
    layout.frames = uint32_t(fragments.size());
    std::unique_ptr<CDicomFile> file = framefiles::MakeFile(layout);
    framefiles::AddFragments(*file, QByteArray(), fragments);
    file->m_bDecodeOnLoad = false;
    file->m_bOnDemand = true;
    return file;
}

QByteArray Plane(std::initializer_list<int> values)
{
    return framefiles::Bytes(std::vector<int>(values));
}

} // namespace

TEST(RleDecoder, FramesOfAFile)
{
    std::unique_ptr<CDicomFile> file = RleFile(8, 3, "RGB", {
        framefiles::RleFragment({Plane({1, 2, 3, 4}), Plane({5, 6, 7, 8}), Plane({9, 10, 11, 12})}),
        framefiles::RleFragment({Plane({0, 0, 0, 0}), Plane({1, 1, 1, 1}), Plane({2, 2, 2, 2})}),
    });
    CodecFrame decoded;
    ASSERT_TRUE(file->DecodeRleFrame(0, decoded));
    ASSERT_EQ(decoded.m_nSize, 12u);
    EXPECT_EQ(ByteVector(decoded.m_pData, decoded.m_pData + 12), (ByteVector{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(file->DecodeRleFrame(2, decoded));

    // The segments are planes although the data set says Planar Configuration 0.
    const MCImage* image = file->GetFrameImage(0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->m_pBuffer->bits, 24);
    const uint8_t* pixels = MCImage::GetBufferPixels(image->m_pBuffer);
    EXPECT_EQ(ByteVector(pixels, pixels + 6), (ByteVector{1, 5, 9, 2, 6, 10}));
    ASSERT_NE(file->GetFrameImage(1), nullptr);
}

TEST(RleDecoder, SixteenBitFramesOfAFile)
{
    // 0x0102, 0x0304, ... as a high and a low plane.
    std::unique_ptr<CDicomFile> file = RleFile(16, 1, "MONOCHROME2", {
        framefiles::RleFragment({Plane({1, 3, 5, 7}), Plane({2, 4, 6, 8})}),
        framefiles::RleFragment({Plane({1, 3, 5, 7}), Plane({2, 4, 6, 8}), Plane({0, 0, 0, 0})}),
    });
    CodecFrame decoded;
    ASSERT_TRUE(file->DecodeRleFrame(0, decoded));
    ASSERT_EQ(decoded.m_nSize, 8u);
    EXPECT_EQ(ByteVector(decoded.m_pData, decoded.m_pData + 8), (ByteVector{2, 1, 4, 3, 6, 5, 8, 7}));
    // A 16-bit fragment of three segments does not decode: that frame has no image.
    EXPECT_FALSE(file->DecodeRleFrame(1, decoded));
    EXPECT_NE(file->GetFrameImage(0), nullptr);
    EXPECT_EQ(file->GetFrameImage(1), nullptr);
}
