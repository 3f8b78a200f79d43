// Reformatted series of a value-coded volume (pixel (x, y) of slice z holds 1000 z + 10 y + x),
// compared with the layout worked out here: a coronal slice k is row k of every frame, a
// sagittal slice k column k, one output row per frame, rows bottom-up for ascending slices
// (top-down for 32-bit images, the other way round for descending slices).
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using seriesfixtures::Slice;

namespace {

// Rows are taken as packed without padding, and the offset is worked out in 64 bits. The image
// must have 16 or 32 bits per pixel, because any other depth falls through to the four-byte read.
// The wide return type holds a full unsigned 32-bit value.
int64_t SampleAt(const MCImage& image, int x, int y)
{
    const ImageBuffer* buffer = image.m_pBuffer;
    const uint8_t* p = MCImage::GetBufferPixels(buffer) + (int64_t(y) * buffer->width + x) * (buffer->bits / 8);
    if (buffer->bits == 16)
        return p[0] | (p[1] << 8);
    // Copying the bytes avoids reading through a pointer that may not be aligned for 32 bits.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The row of the derived image that holds slice i.
int RowOf(int i, int n, bool ascending, int bits)
{
    // Of six ascending slices, slice 0 lies on row 5 at 16 bits and on row 0 at 32 bits;
    // descending slices swap the two.
    const bool topDown = bits == 32 ? ascending : !ascending;
    return topDown ? i : n - 1 - i;
}

// Expects one output row per slice, so it suits volumes whose slice spacing equals their pixel
// spacing. Each value names its source pixel: coronal slice 2 at x = 4 and sagittal slice 4 at y =
// 2 must both hold 3024 on the row of slice 3. A failed ASSERT leaves this helper but not the test
// that called it.
void ExpectVolumeLayout(const CDicomSeries& series, int n, int columns, int rows, bool ascending, int bits)
{
    const CDicomSeries* coronal = series.GetCoronalSeries();
    const CDicomSeries* sagittal = series.GetSagittalSeries();
    ASSERT_TRUE(coronal && sagittal);
    // A coronal slice fixes y, so there is one per image row; a sagittal slice fixes x, so there
    // is one per column.
    ASSERT_EQ(coronal->GetFrameCount(), rows);
    ASSERT_EQ(sagittal->GetFrameCount(), columns);
    for (int k = 0; k < rows; ++k) {
        const MCImage* image = coronal->GetFrameImage(k);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), columns);
        ASSERT_EQ(image->GetHeight(), n);
        for (int i = 0; i < n; ++i)
            for (int x = 0; x < columns; ++x)
                ASSERT_EQ(SampleAt(*image, x, RowOf(i, n, ascending, bits)), 1000 * i + 10 * k + x)
                    << "coronal " << k << " slice " << i << " x " << x;
    }
    for (int k = 0; k < columns; ++k) {
        const MCImage* image = sagittal->GetFrameImage(k);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), rows);
        ASSERT_EQ(image->GetHeight(), n);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(SampleAt(*image, y, RowOf(i, n, ascending, bits)), 1000 * i + 10 * y + k)
                    << "sagittal " << k << " slice " << i << " y " << y;
    }
}

// The folder has to outlive a series loaded on demand, whose pixels are still to be read from the
// files; the tests declare it first so that it is destroyed last. A failed load gives null.
std::unique_ptr<CDicomSeries> LoadVolume(const QTemporaryDir& folder, const std::vector<Slice>& slices, bool onDemand)
{
    auto series = std::make_unique<CDicomSeries>();
    // This has to be set before the files are loaded, since after loading on demand the frames
    // hold no image yet.
    series->m_bOnDemand = onDemand;
    if (!series->LoadFiles(seriesfixtures::WriteSeries(folder, slices)))
        return nullptr;
    return series;
}

} // namespace

TEST(ReformattedSeries, ValueCodedVolumeAscendingAndDescending)
{
    for (const bool ascending : {true, false}) {
        QTemporaryDir folder;
        auto series = LoadVolume(folder, seriesfixtures::ValueCodedVolume(6, 5, 4, ascending), false);
        ASSERT_TRUE(series);
        EXPECT_EQ(series->IsSliceOrderAscending(), ascending);
        double spacing = 0;
        ASSERT_TRUE(series->GetSliceSpacing(spacing));
        EXPECT_DOUBLE_EQ(spacing, 1.0);
        series->BuildMprSeries(false);
        ExpectVolumeLayout(*series, 6, 5, 4, ascending, 16);
        // There are four coronal slices, and the middle one, 4 / 2 = 2, is current after the
        // build.
        EXPECT_EQ(series->GetCoronalSeries()->GetCurrentIndex(), 2);
        EXPECT_EQ(series->GetCoronalSeries()->m_pParentSeries, series.get());
    }
}

// 32-bit images take the other row order.
TEST(ReformattedSeries, ThirtyTwoBitRowOrder)
{
    for (const bool ascending : {true, false}) {
        QTemporaryDir folder;
        auto series = LoadVolume(folder, seriesfixtures::ValueCodedVolume(5, 4, 3, ascending), false);
        ASSERT_TRUE(series);
        // The same values are put back at 32 bits, so the row order is all that should differ from
        // a 16-bit volume.
        for (int z = 0; z < 5; ++z) {
            std::vector<uint32_t> values;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    values.push_back(uint32_t(1000 * z + 10 * y + x));
            series->GetFrame(z)->SetImage(new MCImage(values.data(), 4, 3, 32, false, 0, 255, 128, 256));
        }
        series->BuildMprSeries(true);
        ExpectVolumeLayout(*series, 5, 4, 3, ascending, 32);
    }
}

// Frames decoded on demand are brought into memory before the parallel build: one file per
// frame, and the frames of one multi-frame file (which never decode at once).
TEST(ReformattedSeries, OnDemandVolume)
{
    QTemporaryDir folder;
    auto series = LoadVolume(folder, seriesfixtures::ValueCodedVolume(7, 6, 5, true), true);
    ASSERT_TRUE(series);
    // No image is there after loading, so the build has to get the pixels itself.
    EXPECT_EQ(series->GetFrame(3)->m_pImage, nullptr);
    series->BuildMprSeries(true);
    ExpectVolumeLayout(*series, 7, 6, 5, true, 16);

    // One slice serves as the pattern for a file of seven frames. Its value function puts the
    // frame number where the slice number was, so the same layout check applies.
    Slice volume = seriesfixtures::ValueCodedVolume(1, 6, 5, true)[0];
    volume.frames = 7;
    volume.value = [](int x, int y, int f) { return 1000 * f + 10 * y + x; };
    auto file = seriesfixtures::MakeSlice(volume);
    seriestest::SetText(*file, 0x0018, 0x0050, "1");  // the slice spacing of a single file
    const QString path = QDir(folder.path()).filePath(QStringLiteral("VOLUME.dcm"));
    ASSERT_TRUE(seriestest::SaveAsPart10(*file, path));
    CDicomSeries multiFrame;
    multiFrame.m_bOnDemand = true;
    ASSERT_TRUE(multiFrame.LoadFiles({path}));
    ASSERT_EQ(multiFrame.GetFrameCount(), 7);
    EXPECT_EQ(multiFrame.GetFrame(3)->m_pImage, nullptr);
    multiFrame.BuildMprSeries(true);
    ExpectVolumeLayout(multiFrame, 7, 6, 5, true, 16);
}

TEST(ReformattedSeries, BuildsOnlyForCtAndMrOfMoreThanFourFrames)
{
    // Four is the largest count that builds nothing; the five frames used further down are the
    // smallest that do.
    QTemporaryDir four;
    auto small = LoadVolume(four, seriesfixtures::ValueCodedVolume(4, 5, 4, true), false);
    small->BuildMprSeries(true);
    EXPECT_TRUE(small->m_CoronalSeries.empty());

    // Five slices would be enough, so it is the modality that stops the build here.
    std::vector<Slice> slices = seriesfixtures::ValueCodedVolume(5, 5, 4, true);
    for (Slice& s : slices)
        s.modality = "OT";
    QTemporaryDir other;
    auto unsupported = LoadVolume(other, slices, false);
    unsupported->BuildMprSeries(true);
    EXPECT_TRUE(unsupported->m_CoronalSeries.empty());

    QTemporaryDir five;
    auto series = LoadVolume(five, seriesfixtures::ValueCodedVolume(5, 5, 4, true), false);
    series->BuildMprSeries(false);
    // The serial number tells one built series from the next: passing false keeps the existing
    // volume, passing true replaces it. Reversing the frames discards it, because its rows depend
    // on the slice order.
    const int32_t built = series->GetCoronalSeries()->m_nSerialNumber;
    series->BuildMprSeries(false);
    EXPECT_EQ(series->GetCoronalSeries()->m_nSerialNumber, built);
    series->BuildMprSeries(true);
    EXPECT_NE(series->GetCoronalSeries()->m_nSerialNumber, built);
    series->InvertFrameOrder();
    EXPECT_EQ(series->GetCoronalSeries(), nullptr);
}

// A frame of another size (or depth) in the stack: no slice is built, nothing is read past an
// image.
TEST(ReformattedSeries, MismatchedFrameBuildsNothing)
{
    std::vector<Slice> slices = seriesfixtures::ValueCodedVolume(6, 5, 4, true);
    slices[3].columns = 3;
    slices[3].rows = 2;
    QTemporaryDir folder;
    auto series = LoadVolume(folder, slices, false);
    ASSERT_TRUE(series);
    series->BuildMprSeries(true);
    // After a mismatch both series objects exist but hold no frames, unlike a stack with too few
    // frames or another modality, for which none is made.
    for (const CDicomSeries* derived : {series->GetCoronalSeries(), series->GetSagittalSeries()}) {
        ASSERT_TRUE(derived);
        EXPECT_EQ(derived->GetFrameCount(), 0);
    }

    QTemporaryDir depth;
    auto mixed = LoadVolume(depth, seriesfixtures::ValueCodedVolume(6, 5, 4, true), false);
    // Twenty bytes are 5 x 4 pixels at 8 bits, so this frame matches its neighbours in size and
    // differs from them in depth alone.
    std::vector<uint8_t> bytes(20, 1);
    mixed->GetFrame(4)->SetImage(new MCImage(bytes.data(), 5, 4, 8, false, 0, 255, 128, 256));
    mixed->BuildMprSeries(true);
    EXPECT_EQ(mixed->GetCoronalSeries()->GetFrameCount(), 0);
}

// Each derived slice is a new instance and each derived volume a new series.
TEST(ReformattedSeries, DerivedSlicesCarryTheirOwnIdentity)
{
    QTemporaryDir folder;
    auto series = LoadVolume(folder, seriesfixtures::ValueCodedVolume(6, 5, 4, true), false);
    series->BuildMprSeries(true);
    const CDicomSeries* coronal = series->GetCoronalSeries();
    const CDicomSeries* sagittal = series->GetSagittalSeries();
    const QString source = series->GetSeriesInstanceUid();
    EXPECT_NE(coronal->GetSeriesInstanceUid(), source);
    EXPECT_NE(sagittal->GetSeriesInstanceUid(), source);
    EXPECT_NE(coronal->GetSeriesInstanceUid(), sagittal->GetSeriesInstanceUid());
    // A set drops repeated values, so the final count of 4 coronal plus 5 sagittal slices is
    // reached only if the identifiers are unique across both volumes.
    std::set<QString> instances;
    for (const CDicomSeries* derived : {coronal, sagittal}) {
        for (int k = 0; k < derived->GetFileCount(); ++k) {
            const CDicomFile* file = derived->GetDistinctFile(k);
            EXPECT_EQ(file->GetSeriesInstanceUid(), derived->GetSeriesInstanceUid());
            const CDicomTag* uid = file->FindTag(0x0008, 0x0018);
            ASSERT_TRUE(uid);
            instances.insert(uid->FormatTagValue(QString()).trimmed());
            // In DICOM this element repeats the instance UID of the data set, so a copied group
            // that kept the source's value would name the wrong object.
            const CDicomTag* meta = file->FindTag(0x0002, 0x0003);  // the meta group copied from the source
            ASSERT_TRUE(meta);
            EXPECT_EQ(meta->FormatTagValue(QString()).trimmed(), uid->FormatTagValue(QString()).trimmed());
        }
    }
    EXPECT_EQ(instances.size(), size_t(4 + 5));
    const CDicomFile* first = coronal->GetDistinctFile(0);
    EXPECT_EQ(first->m_nInstanceNumber, 0);
    EXPECT_EQ(first->GetImageType(), QStringLiteral("DERIVED\\SECONDARY\\CORONAL\\VOLUME"));
    // Image rows run along +x and image columns towards -z, so the top row is the slice with the
    // highest z. That agrees with the bottom-up order of ascending 16-bit slices.
    EXPECT_EQ(first->FindTag(0x0020, 0x0037)->FormatTagValue(QString()).trimmed(),
              QStringLiteral("1.00000\\0.00000\\0.00000\\0.00000\\0.00000\\-1.00000"));
}

// A slice spacing of twice the pixel spacing doubles the height of the derived images.
TEST(ReformattedSeries, PhysicalProportions)
{
    std::vector<Slice> slices = seriesfixtures::ValueCodedVolume(6, 5, 4, true);
    for (Slice& s : slices)
        s.z *= 2;
    QTemporaryDir folder;
    auto series = LoadVolume(folder, slices, false);
    series->BuildMprSeries(true);
    const MCImage* image = series->GetCoronalSeries()->GetFrameImage(0);
    ASSERT_TRUE(image);
    // The width stays at 5 columns, while six slices 2 apart need 6 x 2 = 12 rows. The entry in
    // m_CoronalLines has to carry the stretched height as well, not the slice count.
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_EQ(image->GetHeight(), 12);
    EXPECT_EQ(series->m_CoronalLines.GetAt(0)->m_nAux[1], 12);
}

// Hostile geometry: spacings, locations, positions and thicknesses that are not finite positive
// lengths count as missing, and no derived volume grows past 16 times its stack's pixels (a
// last slice at z = 1e6 would make one of 4 GB, a position of 1e10 a height past any integer).
TEST(ReformattedSeries, HostileGeometryIsMissingOrBounded)
{
    struct Edit {
        int file; // -1: every file
        uint16_t group;
        uint16_t element;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        int height; // of the coronal slices; 0: no volume built
    };
    // The height is 6 slices x slice spacing / pixel spacing. A last slice at z = 80 gives a
    // spacing of 80 / 5 = 16 and 96 rows, the limit; 85 gives 17 and builds nothing. With an
    // unusable pixel spacing the height stays at 6, as for a spacing of 1. Without a usable last
    // position the thickness stands in for the slice spacing: 2 gives 12 rows, and an unusable
    // thickness falls back to 0.5, which gives 3.
    const Case cases[] = {
        {"as written", {}, 6},
        {"last slice at z = 1e6", {{5, 0x0020, 0x0032, "0\\0\\1e6"}}, 0},
        {"last slice at z = 1e10", {{5, 0x0020, 0x0032, "0\\0\\1e10"}}, 0},
        {"pixel spacing 0.0001", {{-1, 0x0028, 0x0030, "0.0001\\0.0001"}}, 0},
        {"slices 16 apart: the largest growth", {{5, 0x0020, 0x0032, "0\\0\\80"}}, 96},
        {"slices 17 apart", {{5, 0x0020, 0x0032, "0\\0\\85"}}, 0},
        {"negative pixel spacing", {{-1, 0x0028, 0x0030, "-1\\-1"}}, 6},
        {"pixel spacing NaN", {{-1, 0x0028, 0x0030, "NaN\\NaN"}}, 6},
        {"pixel spacing past any double", {{-1, 0x0028, 0x0030, "1e400\\1e400"}}, 6},
        {"slice location NaN", {{0, 0x0020, 0x1041, "NaN"}, {5, 0x0020, 0x1041, "5"}}, 6},
        {"slice location past any double", {{0, 0x0020, 0x1041, "1e400"}, {5, 0x0020, 0x1041, "5"}}, 6},
        {"last position NaN: the default thickness 0.5", {{5, 0x0020, 0x0032, "0\\0\\NaN"}}, 3},
        {"last position past single precision", {{5, 0x0020, 0x0032, "0\\0\\1e39"}}, 3},
        {"no slice spacing, thickness 2", {{5, 0x0020, 0x0032, "0\\0\\NaN"}, {0, 0x0018, 0x0050, "2"}}, 12},
        {"no slice spacing, thickness NaN", {{5, 0x0020, 0x0032, "0\\0\\NaN"}, {0, 0x0018, 0x0050, "NaN"}}, 3},
        {"no slice spacing, thickness -2", {{5, 0x0020, 0x0032, "0\\0\\NaN"}, {0, 0x0018, 0x0050, "-2"}}, 3},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        auto series = LoadVolume(folder, seriesfixtures::ValueCodedVolume(6, 5, 4, true), false);
        ASSERT_TRUE(series) << c.name;
        // The edits go into the headers in memory after loading, so the files are read with their
        // regular values and the build meets the altered ones. Each frame has its own file here,
        // so the frame index also picks the file.
        for (const Edit& edit : c.edits) {
            for (int i = 0; i < series->GetFrameCount(); ++i)
                if (edit.file < 0 || edit.file == i)
                    seriestest::SetText(*series->GetFrame(i)->m_pFile, edit.group, edit.element, edit.text);
        }
        series->BuildMprSeries(true);
        const CDicomSeries* coronal = series->GetCoronalSeries();
        const CDicomSeries* sagittal = series->GetSagittalSeries();
        ASSERT_TRUE(coronal && sagittal) << c.name;
        if (c.height == 0) {
            EXPECT_EQ(coronal->GetFrameCount(), 0) << c.name;
            EXPECT_EQ(sagittal->GetFrameCount(), 0) << c.name;
            continue;
        }
        // Spacing stretches the slices but does not change their number: still one coronal slice
        // per row and one sagittal slice per column.
        ASSERT_EQ(coronal->GetFrameCount(), 4) << c.name;
        ASSERT_EQ(sagittal->GetFrameCount(), 5) << c.name;
        EXPECT_EQ(coronal->GetFrameImage(0)->GetHeight(), c.height) << c.name;
        EXPECT_EQ(sagittal->GetFrameImage(0)->GetHeight(), c.height) << c.name;
    }
}
