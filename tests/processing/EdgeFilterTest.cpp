// Laplacian, Kirsch, Sobel, Prewitt, their enhancements and the adjustable enhancement.
#include "FilterTestSupport.h"

#include <tbb/parallel_invoke.h>

using namespace filtertest;

namespace {

// A 3 x 3 8-bit image: the centre p among the ring N, NE, E, SE, S, SW, W, NW.
MCImage Ring8(int p, std::vector<int> ring)
{
    // Rows: NW N NE / W p E / SW S SE.
    return Grey8(3, 3, {ring[7], ring[0], ring[1], ring[6], p, ring[2], ring[5], ring[4], ring[3]});
}

bool BorderUnchanged(const MCImage& result, const MCImage& source)
{
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && Value(result, x, y) != Value(source, x, y))
                return false;
    return true;
}

} // namespace

TEST(Laplacian, WorkedCases)
{
    MCImage dark = Ring8(10, std::vector<int>(8, 20));
    EXPECT_EQ(Value(*ImageFilter(&dark).ApplyLaplacian(), 1, 1), 80);
    MCImage bright = Ring8(20, std::vector<int>(8, 10));
    EXPECT_EQ(Value(*ImageFilter(&bright).ApplyLaplacian(), 1, 1), 0);

    // S - 9 p = 6 - 9 = -3; -3 + 0.5 truncates toward zero to -2.
    MCImage signedImage = Grey16(3, 3, {1, 1, 1, 1, 1, 1, 0, 0, 0}, true, -1000, 1000);
    EXPECT_EQ(Value(*ImageFilter(&signedImage).ApplyLaplacian(), 1, 1), -2);

    // The corner's window holds four pixels: 35 - 4 x 5 = 15.
    MCImage corner = Grey8(3, 3, {5, 10, 0, 10, 10, 0, 0, 0, 0});
    EXPECT_EQ(Value(*ImageFilter(&corner).ApplyLaplacian(), 0, 0), 15);
}

TEST(GradientOperators, BorderAndSmallImagesStayAsTheyAre)
{
    MCImage noise = NoiseImage(8, false, 9, 7);
    for (int sideX : {1, 2, 9}) {
        for (int sideY : {1, 2, 7}) {
            MCImage image = NoiseImage(16, true, sideX, sideY, uint32_t(sideX * 10 + sideY));
            for (auto apply : {&ImageFilter::ApplyKirsch, &ImageFilter::ApplySobel, &ImageFilter::ApplyPrewitt,
                               &ImageFilter::ApplyKirschEnhance, &ImageFilter::ApplySobelEnhance,
                               &ImageFilter::ApplyPrewittEnhance}) {
                const ImagePtr result = (ImageFilter(&image).*apply)();
                EXPECT_TRUE(BorderUnchanged(*result, image));
                if (sideX < 3 || sideY < 3) {
                    EXPECT_TRUE(SamePixels(*result, image));
                }
            }
        }
    }
    const ImagePtr edges = ImageFilter(&noise).ApplyEdgeEnhance(70);
    EXPECT_TRUE(BorderUnchanged(*edges, noise));
}

TEST(GradientOperators, WorkedCases)
{
    MCImage upperRight = Ring8(0, {100, 100, 100, 0, 0, 0, 0, 0});
    EXPECT_EQ(Value(*ImageFilter(&upperRight).ApplyKirsch(), 1, 1), 255);  // 300 clamped
    MCImage northEast = Ring8(0, {0, 90, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Value(*ImageFilter(&northEast).ApplyKirsch(), 1, 1), 90);

    MCImage step = Ring8(128, {255, 255, 128, 0, 0, 0, 128, 255});
    EXPECT_EQ(Value(*ImageFilter(&step).ApplySobel(), 1, 1), 255);  // a = 1020: the root, clamped
    // a = 3, b = 4: the root 5 from the table.
    MCImage gentle = Ring8(50, {51, 50, 49, 49, 50, 51, 51, 51});
    EXPECT_EQ(Value(*ImageFilter(&gentle).ApplyPrewitt(), 1, 1), 5);
    // 16-bit: a = 4 x 3000 = 12000, b = 0, stored unclamped within the range.
    MCImage wide = Grey16(3, 3, {3000, 3000, 3000, 0, 0, 0, 0, 0, 0}, false, 0, 65535);
    wide.m_pBuffer->maximum = 65535;
    EXPECT_EQ(Value(*ImageFilter(&wide).ApplySobel(), 1, 1), 12000);
    EXPECT_EQ(Value(*ImageFilter(&wide).ApplyPrewitt(), 1, 1), 9000);
}

TEST(EdgeEnhancement, FlatImageAndAmounts)
{
    MCImage flat = Grey8(6, 5, std::vector<int>(30, 100));
    const ImagePtr laplacian = ImageFilter(&flat).ApplyLaplacianEnhance();
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(Row(*laplacian, y), std::vector<int>(6, 90));  // 0.9 x 100 + 0.1 x 0.5, border too
    for (auto apply : {&ImageFilter::ApplyKirschEnhance, &ImageFilter::ApplySobelEnhance, &ImageFilter::ApplyPrewittEnhance}) {
        const ImagePtr result = (ImageFilter(&flat).*apply)();
        EXPECT_EQ(Row(*result, 0), std::vector<int>(6, 100));
        EXPECT_EQ(Row(*result, 2), (std::vector<int>{100, 90, 90, 90, 90, 100}));
    }

    MCImage noise = NoiseImage(8, false, 12, 10);
    EXPECT_TRUE(SamePixels(*ImageFilter(&noise).ApplyEdgeEnhance(0), noise));
    const ImagePtr full = ImageFilter(&noise).ApplyEdgeEnhance(100);
    const ImagePtr prewitt = ImageFilter(&noise).ApplyPrewitt();
    EXPECT_TRUE(SamePixels(*full, *prewitt));
}

// The magnitude table is shared: two frames filtered at once give what they give one by one.
TEST(EdgeEnhancement, SobelOnTwoFramesAtOnceEqualsOneAfterTheOther)
{
    MCImage first = NoiseImage(8, false, 300, 200, 1);
    MCImage second = NoiseImage(24, false, 300, 200, 2);
    const ImagePtr firstAlone = ImageFilter(&first).ApplySobel();
    const ImagePtr secondAlone = ImageFilter(&second).ApplySobel();
    ImagePtr firstTogether, secondTogether;
    tbb::parallel_invoke([&] { firstTogether = ImageFilter(&first).ApplySobel(); },
                         [&] { secondTogether = ImageFilter(&second).ApplySobel(); });
    EXPECT_TRUE(SamePixels(*firstAlone, *firstTogether));
    EXPECT_TRUE(SamePixels(*secondAlone, *secondTogether));
}
