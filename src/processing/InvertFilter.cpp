// Intensity inversion by depth. A palette image (an 8-bit table with a colour entry, a 16-bit
// palette) keeps its pixels and inverts its colour table, whatever the selection.
#include "processing/FilterFrame.h"
#include "processing/ImageFilter.h"

using namespace filtering;

std::unique_ptr<MCImage> ImageFilter::ApplyInvert() const
{
    if (!m_pSource || !m_pSource->m_pBuffer)
        return nullptr;
    const ImageBuffer* source = m_pSource->m_pBuffer;
    const int bits = source->bits;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    std::unique_ptr<MCImage> copy = CopySourceInParallel(*this);
    if (!copy)
        return nullptr;

    if ((bits == 8 || bits == 16) && MCImage::IsColorBuffer(source)) {
        uint8_t* table = MCImage::GetBufferTable(copy->m_pBuffer);
        const int64_t entries = MCImage::GetPaletteTableBytes(copy->m_pBuffer) / 4;
        for (int64_t i = 0; table && i < entries; ++i)
            for (int c = 0; c < 3; ++c)
                table[i * 4 + c] = uint8_t(255 - table[i * 4 + c]);
        return copy;
    }
    if (!IsFilterable(source))
        return copy;

    const FilterFrame frame = MakeFrame(source, copy->m_pBuffer, m_pMask);
    // 16-bit values mirror about the middle of the header's range, kept to 16 bits.
    const int64_t mirror = int64_t(source->minimum) + int64_t(source->maximum);
    DispatchLayout(source, [&](auto layout) {
        using L = decltype(layout);
        using Sample = typename L::Sample;
        ForEachRowBlock(frame.height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const Sample* in = frame.SourceRow<Sample>(y);
                Sample* out = frame.ResultRow<Sample>(y);
                for (int x = 0; x < frame.width; ++x) {
                    for (int c = 0; c < L::kChannels; ++c) {
                        const int p = in[x * L::kStride + c];
                        if constexpr (L::kIsWide)
                            out[x * L::kStride + c] = Sample(uint16_t(uint64_t(mirror - p)));
                        else
                            out[x * L::kStride + c] = Sample(255 - p);
                    }
                }
                frame.RestoreUnselected(y);
            }
        });
    });
    return copy;
}
