// dicom-probe series, mpr and bitmap over a fixture folder: frames in Instance Number order,
// each frame's hash the one the frames command gives for its file, reformatted slice sizes,
// and a display bitmap in PPM form.
#include "../common/TestSupport.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

using seriesfixtures::Slice;

namespace {

// Output that ends in a newline leaves an empty last piece after the split, so "a\nb\n" would
// count as three lines; dropping trailing empties gives two. Empty lines in the middle stay.
QList<QByteArray> Lines(const QByteArray& out)
{
    QList<QByteArray> lines = out.split('\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

} // namespace

TEST(SeriesProbe, SeriesFolderInInstanceOrder)
{
    std::vector<Slice> slices;
    // The slices are written in the order 3, 1, 2, so file order and Instance Number order differ
    // and a listing in file order fails the checks below.
    for (int number : {3, 1, 2}) {
        Slice s;
        s.instance = number;
        s.z = number;
        s.rescale = "1\\-1024";
        // The step of 50 per instance gives pixel (0, 0) the values 150, 50 and 100, so the three
        // files hold different pixels.
        s.value = [number](int x, int y, int) { return number * 50 + y * 8 + x; };
        slices.push_back(s);
    }
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, slices);
    ASSERT_EQ(paths.size(), 3);
    // Both passes are held to the same expectations, so on-demand loading must list the same
    // frames.
    for (const char* mode : {"", "ondemand"}) {
        QByteArray out, err;
        QStringList args = {QStringLiteral("series"), folder.path()};
        if (*mode)
            args.append(QString::fromLatin1(mode));
        ASSERT_EQ(testsupport::RunProbe(args, &out, &err), 0) << err.constData();
        const QList<QByteArray> lines = Lines(out);
        // One series line, then one line for each of the three frames.
        ASSERT_EQ(lines.size(), 4) << out.constData();
        EXPECT_TRUE(lines[0].startsWith("series 0 3 3 1 1 ")) << lines[0].constData();
        // File 1 is IM002 (Instance Number 1), and so on.
        const int fileOfInstance[] = {1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> fields = lines[i + 1].split(' ');
            ASSERT_EQ(fields.size(), 8);
            EXPECT_EQ(fields[0].toInt(), i);
            EXPECT_EQ(fields[2].toInt(), i + 1);
            EXPECT_EQ(fields[3].toInt(), 8);
            QByteArray frames;
            ASSERT_EQ(testsupport::RunProbe({QStringLiteral("frames"), paths[fileOfInstance[i]]}, &frames), 0);
            // The last field of a frame's row is its hash. The frames command's output is trimmed
            // first, because a closing newline would defeat the suffix match.
            EXPECT_TRUE(frames.trimmed().endsWith(fields[7])) << frames.constData() << " vs " << fields[7].constData();
        }
    }
}

TEST(SeriesProbe, MprAndBitmap)
{
    QTemporaryDir folder;
    const QStringList paths = seriesfixtures::WriteSeries(folder, seriesfixtures::ValueCodedVolume(5, 6, 4, true));
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("mpr"), folder.path()}, &out, &err), 0) << err.constData();
    const QList<QByteArray> lines = Lines(out);
    ASSERT_EQ(lines.size(), 4 + 6);
    EXPECT_TRUE(lines[0].startsWith("coronal 0 6 5 "));
    EXPECT_TRUE(lines[4].startsWith("sagittal 0 4 5 "));

    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("bitmap"), paths[0]}, &out, &err), 0) << err.constData();
    const QByteArray header = "P6\n6 4\n255\n";
    ASSERT_TRUE(out.startsWith(header));
    // Three bytes per pixel follow the 11-byte header: 6 * 4 * 3 = 72, so 83 in all.
    EXPECT_EQ(out.size(), header.size() + 6 * 4 * 3);
    EXPECT_NE(testsupport::RunProbe({QStringLiteral("bitmap"), paths[0], QStringLiteral("3")}, &out, &err), 0);
}
