// A load that decodes every frame reads native frames from the file straight into their images
// where the image holds the stored bytes as they are; every other layout decodes from the
// pixel-data element. Either way each image, and the range and window the load leaves, are
// byte for byte those of decoding the element (an on-demand load keeping its pixel data).
#include "FrameFileBuilder.h"

#include "pixel/FrameDecoder.h"
#include "pixel/MCImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace {

using framefiles::ImageLayout;

struct Case {
    const char* name;
    ImageLayout layout;
    std::vector<QByteArray> frames;
    bool readsStraight;  // the image holds the stored bytes: read from the file into it
};

ImageLayout Layout(uint16_t bits, const char* photometric = "MONOCHROME2", uint16_t samples = 1,
                   uint32_t frames = 1, const char* syntax = framefiles::kExplicitLittle)
{
    ImageLayout layout;
    layout.columns = 3;
    layout.rows = 2;
    layout.bitsAllocated = bits;
    layout.photometric = photometric;
    layout.samples = samples;
    layout.frames = frames;
    layout.syntax = syntax;
    return layout;
}

ImageLayout Signed12()
{
    ImageLayout layout = Layout(16);
    layout.bitsStored = 12;
    layout.pixelRepresentation = 1;
    return layout;
}

std::vector<Case> Cases()
{
    using framefiles::Bytes;
    using framefiles::Words;
    return {
        {"16-bit grey", Layout(16), {Words({0, 1, 4095, 300, 2, 77})}, true},
        {"16-bit signed, 12 stored", Signed12(), {Words({0xF800, 0x07FF, 0, 5, 0xFFFF, 12})}, true},
        {"16-bit MONOCHROME1", Layout(16, "MONOCHROME1"), {Words({9, 8, 7, 6, 5, 4})}, true},
        {"three 16-bit frames", Layout(16, "MONOCHROME2", 1, 3),
         {Words({1, 2, 3, 4, 5, 6}), Words({60000, 0, 1, 1, 1, 1}), Words({7, 7, 7, 7, 7, 7})}, true},
        {"two 8-bit frames", Layout(8, "MONOCHROME2", 1, 2), {Bytes({0, 255, 3, 4, 5, 6}), Bytes({9, 9, 1, 2, 3, 200})}, true},
        {"8-bit RGB", Layout(8, "RGB", 3), {Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})}, true},
        {"implicit 16-bit grey", Layout(16, "MONOCHROME2", 1, 1, "1.2.840.10008.1.2"), {Words({5, 4, 3, 2, 1, 0})}, true},
        {"8-bit YBR_FULL (converted)", Layout(8, "YBR_FULL", 3),
         {Bytes({128, 128, 128, 76, 85, 255, 149, 43, 21, 29, 255, 107, 0, 128, 128, 255, 128, 128})}, false},
        {"16-bit big-endian (swapped)", Layout(16, "MONOCHROME2", 1, 1, "1.2.840.10008.1.2.2"), {Words({1, 256, 4095, 0, 2, 3})}, false},
    };
}

QByteArray ImageBytes(const MCImage* image)
{
    if (!image || !image->m_pBuffer)
        return {};
    return QByteArray(reinterpret_cast<const char*>(image->m_pBuffer), qsizetype(MCImage::GetBufferSize(image->m_pBuffer)));
}

} // namespace

TEST(NativeDirectRead, EveryLayoutLoadsAsTheElementDecodes)
{
    QTemporaryDir folder;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto made = framefiles::MakeFile(c.layout);
        framefiles::AddNativeFrames(*made, c.frames);
        const QString path = folder.filePath(QStringLiteral("frames.dcm"));
        ASSERT_TRUE(framefiles::Save(*made, path));

        CDicomFile element;
        ASSERT_TRUE(element.LoadOnDemand(path, true));
        EXPECT_EQ(CFrameDecoder(element).ReadsStoredBytesIntoImage(element.m_bLittleEndian), c.readsStraight);
        CDicomFile loaded;
        ASSERT_TRUE(loaded.Load(path, true));
        EXPECT_EQ(loaded.FindTag(0x7FE0, 0x0010), nullptr);
        ASSERT_EQ(loaded.m_nFrames, c.frames.size());
        for (uint32_t k = 0; k < loaded.m_nFrames; ++k) {
            const QByteArray expected = ImageBytes(element.GetFrameImage(k));
            ASSERT_FALSE(expected.isEmpty()) << k;
            EXPECT_EQ(ImageBytes(loaded.PeekFrameImage(k)), expected) << k;
        }
        // The range and window of the last frame decoded.
        EXPECT_EQ(loaded.m_nMinValue, element.m_nMinValue);
        EXPECT_EQ(loaded.m_nMaxValue, element.m_nMaxValue);
        EXPECT_EQ(loaded.m_Window.m_nCenter, element.m_Window.m_nCenter);
        EXPECT_EQ(loaded.m_Window.m_nWidth, element.m_Window.m_nWidth);
    }
}

// Pixel data cut short, a declared frame beyond it, a value of odd length: whatever the element
// decode makes of the file, the load makes too.
TEST(NativeDirectRead, ShortPixelDataLoadsAsTheElementDecodes)
{
    QTemporaryDir folder;
    struct Damage {
        const char* name;
        int cut;  // bytes cut from the end of the file
        uint32_t declaredFrames;
    };
    for (const Damage& d : {Damage{"cut inside the last frame", 3, 2}, Damage{"a frame more than held", 0, 3},
                            Damage{"whole", 0, 2}}) {
        SCOPED_TRACE(d.name);
        ImageLayout layout = Layout(16, "MONOCHROME2", 1, d.declaredFrames);
        auto made = framefiles::MakeFile(layout);
        framefiles::AddNativeFrames(*made, {framefiles::Words({1, 2, 3, 4, 5, 6}), framefiles::Words({6, 5, 4, 3, 2, 1})});
        const QString path = folder.filePath(QStringLiteral("short.dcm"));
        ASSERT_TRUE(framefiles::Save(*made, path));
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() - d.cut));

        CDicomFile element;
        const bool elementLoads = element.LoadOnDemand(path, true);
        CDicomFile loaded;
        ASSERT_EQ(loaded.Load(path, true), elementLoads && element.GetFrameImage(0) != nullptr);
        if (!elementLoads)
            continue;
        ASSERT_EQ(loaded.m_nFrames, element.m_nFrames);
        for (uint32_t k = 0; k < loaded.m_nFrames; ++k)
            EXPECT_EQ(ImageBytes(loaded.PeekFrameImage(k)), ImageBytes(element.GetFrameImage(k))) << k;
    }
}
