// dicom-probe filter: every frame filtered, its digest printed and the frames written back into
// a copy of the file in its own transfer syntax.
#include "FilterTestSupport.h"
#include "../pixel/FrameFileBuilder.h"

#include "TestSupport.h"

#include <QTemporaryDir>

using namespace filtertest;

namespace {

// Two 16-bit frames and one RGB frame of noise, saved as explicit little endian files.
QString SaveNoiseFile(const QString& folder, const char* name, const framefiles::ImageSpec& spec)
{
    auto file = framefiles::MakeFile(spec);
    std::vector<QByteArray> frames;
    // Each frame gets its own seed, so frames written back in the wrong order would not match.
    for (uint32_t f = 0; f < spec.frames; ++f) {
        // Noise depth follows the spec: 16 bits when allocated so, otherwise 8 bits per sample,
        // which makes 24 for three samples.
        const MCImage noise = NoiseImage(spec.bitsAllocated == 16 ? 16 : 8 * spec.samples, false, spec.columns, spec.rows, 40 + f);
        // QByteArray copies the bytes here, which is needed because the noise image is destroyed
        // at the end of each pass.
        frames.emplace_back(reinterpret_cast<const char*>(noise.GetPixels()), qsizetype(noise.m_pBuffer->pixelBytes));
    }
    framefiles::AddNativeFrames(*file, frames);
    const QString path = folder + "/" + name;
    // A failed save is recorded without stopping the helper, and the path is returned either way.
    EXPECT_TRUE(framefiles::Save(*file, path));
    return path;
}

QStringList Lines(const QByteArray& text)
{
    // Skipping empty parts keeps the newline at the end of the output from counting as another
    // line.
    return QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(ProbeFilter, FiltersEveryFrameAndWritesThemBack)
{
    QTemporaryDir folder;
    framefiles::ImageSpec grey;
    grey.columns = 21;
    grey.rows = 13;
    grey.bitsAllocated = 16;
    // The 16-bit noise lies in 0 .. 4095, which is exactly what 12 stored bits can hold.
    grey.bitsStored = 12;
    grey.frames = 2;
    framefiles::ImageSpec rgb;
    rgb.columns = 9;
    rgb.rows = 7;
    rgb.samples = 3;
    rgb.photometric = "RGB";
    // Pairs the command line given to the probe with the same filter called directly, so the two
    // results can be compared.
    struct Case {
        QString in;
        QStringList filter;
        std::function<ImagePtr(const ImageFilter&)> expected;
    };
    // Initialisers in braces run in order, so grey.dcm already exists when the second case names
    // it by path.
    const Case cases[] = {
        {SaveNoiseFile(folder.path(), "grey.dcm", grey), {"median", "1"}, [](const ImageFilter& f) { return f.ApplyMedian(1); }},
        {folder.path() + "/grey.dcm", {"gaussian", "1.5"}, [](const ImageFilter& f) { return f.ApplyGaussianBlur(1.5); }},
        {SaveNoiseFile(folder.path(), "rgb.dcm", rgb), {"unsharp-mask", "2", "80", "3"},
         [](const ImageFilter& f) { return f.ApplyUnsharpMask(2, 80, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.join(' ').toStdString());
        // Every case writes to the same path, so each run replaces the previous output.
        const QString out = folder.path() + "/out.dcm";
        QByteArray printed, errors;
        ASSERT_EQ(testsupport::RunProbe(QStringList{"filter", c.in, out} + c.filter, &printed, &errors), 0) << errors.toStdString();

        // The printed digests are those of the frames stored in the new file ...
        QByteArray stored;
        ASSERT_EQ(testsupport::RunProbe({"frames", out}, &stored), 0);
        EXPECT_EQ(Lines(printed), Lines(stored));

        // ... which hold the filter's result on each source frame.
        CDicomFile source, written;
        ASSERT_TRUE(source.Load(c.in, true));
        ASSERT_TRUE(written.Load(out, true));
        // Stops the test on a mismatch, because the loop below uses one index for both files.
        ASSERT_EQ(written.GetFrameTableSize(), source.GetFrameTableSize());
        // One line per frame is required, which also rules out two empty outputs passing as equal.
        EXPECT_EQ(Lines(printed).size(), qsizetype(source.GetFrameTableSize()));
        for (uint32_t i = 0; i < source.GetFrameTableSize(); ++i) {
            const ImagePtr want = c.expected(ImageFilter(source.GetFrameImage(i)));
            // Has to be an ASSERT: the next line dereferences the image.
            ASSERT_NE(written.GetFrameImage(i), nullptr);
            EXPECT_TRUE(SamePixels(*written.GetFrameImage(i), *want)) << i;
            // The filter must really change the noise; otherwise a probe that merely copied the
            // file would pass.
            EXPECT_FALSE(SamePixels(*source.GetFrameImage(i), *want)) << i;
        }
    }
}

TEST(ProbeFilter, ListsFiltersAndRefusesBadParameters)
{
    QByteArray listed;
    ASSERT_EQ(testsupport::RunProbe({"filter"}, &listed), 0);
    // The probe run without further arguments prints one filter per line, with parameter names
    // after those that take any.
    const QStringList names = Lines(listed);
    EXPECT_EQ(names.size(), 20);
    EXPECT_TRUE(names.contains("unsharp-mask RADIUS AMOUNT-PERCENT THRESHOLD"));
    EXPECT_TRUE(names.contains("invert"));

    QTemporaryDir folder;
    framefiles::ImageSpec grey;
    const QString in = SaveNoiseFile(folder.path(), "in.dcm", grey);
    const QString out = folder.path() + "/out.dcm";
    // In order: an unknown filter, a missing parameter, one parameter too many, a comma as decimal
    // sign, a kernel list that ends too early, and an input file that does not exist.
    const QStringList refused[] = {
        {"filter", in, out, "blur"},
        {"filter", in, out, "mean"},
        {"filter", in, out, "mean", "1", "2"},
        {"filter", in, out, "gaussian", "1,5"},
        {"filter", in, out, "kernels", "1", "1", "0", "5"},
        {"filter", folder.path() + "/missing.dcm", out, "sobel"},
    };
    for (const QStringList& args : refused) {
        QByteArray errors;
        // Refusal means exit code 1 and a message starting with the program's name, checked for
        // each case without stopping at the first failure.
        EXPECT_EQ(testsupport::RunProbe(args, nullptr, &errors), 1) << args.join(' ').toStdString();
        EXPECT_TRUE(errors.startsWith("dicom-probe: ")) << errors.toStdString();
    }

    // A kernel given in full: the identity with offset 5 adds 5 to every pixel.
    QStringList kernel{"filter", in, out, "kernels", "1", "1", "0"};
    // The cells are passed as a full 7 x 7 grid even for a small radius; the centre is 3 * 7 + 3 =
    // 24, so a single 1 there reproduces the pixel.
    for (int cell = 0; cell < 49; ++cell)
        kernel << (cell == 24 ? "1" : "0");
    // The divisor 1 and the offset 5 come straight after the cells.
    kernel << "1" << "5" << "0" << "0";
    QByteArray errors;
    // The refused runs above named the same output path, so this run has to succeed before the
    // file is read as its result.
    ASSERT_EQ(testsupport::RunProbe(kernel, nullptr, &errors), 0) << errors.toStdString();
    CDicomFile source, written;
    ASSERT_TRUE(source.Load(in, true));
    ASSERT_TRUE(written.Load(out, true));
    // Sums beyond the 8-bit range are expected to saturate: 100 becomes 105, while 252 + 5 = 257
    // is stored as 255.
    EXPECT_EQ(Value(*written.GetFrameImage(0), 1, 2), std::min(255, Value(*source.GetFrameImage(0), 1, 2) + 5));
}
