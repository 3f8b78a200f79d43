// Whole-series image operations: which frames a range operation touches, the lock-step history
// with undo and redo, the geometry operations with their data-set rewrites, the filters with
// their fixed kernels, and on-demand series.
#include "SeriesOperationsTestSupport.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "processing/ImageFilter.h"

#include <gtest/gtest.h>

using namespace seriesops;
using seriesfixtures::Slice;

namespace {

// A loaded frame counts 1 for the state it was loaded in, and each recorded operation adds 1.
// Equal counts across the frames show that the histories move in step.
std::vector<int> HistoryCounts(const CDicomSeries& series)
{
    std::vector<int> counts;
    for (int i = 0; i < series.GetFrameCount(); ++i)
        counts.push_back(series.GetFrame(i)->GetHistoryCount());
    return counts;
}

// The expected result of Blur: a mean filter of radius 1. It works on a copy, so the frame's own
// image and its history stay as they are.
std::vector<int> Blurred(const MCImage* image)
{
    MCImage copy(*image);
    return Pixels(ImageFilter(&copy).ApplyMean(1).get());
}

// Direction 0 is what the tests expect of RotateLeft and 1 what they expect of RotateRight. The
// image built around the new buffer is local; only its pixel values are returned.
std::vector<int> Turned(const MCImage* image, int direction)
{
    MCImage turned(MCImage::Rotate90Buffer(image->m_pBuffer, direction));
    return Pixels(&turned);
}

// DICOM text is padded to an even length, so the value is trimmed before it is compared.
QByteArray Text(const CDicomHeader& file, uint16_t group, uint16_t element)
{
    return seriestest::ValueOf(file, group, element).trimmed();
}

// The six numbers of an orientation text.
std::vector<double> Directions(const QByteArray& text)
{
    // Numbers are compared instead of text, so 1 and 1.0 count as equal. An empty value gives a
    // single 0, which cannot pass for six directions.
    std::vector<double> values;
    for (const QByteArray& part : text.split('\\'))
        values.push_back(QString::fromLatin1(part).toDouble());
    return values;
}

} // namespace

TEST(SeriesOperations, RangeOperationChangesTheRangeAndRecordsEveryFrame)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(8, 8, 8));
    ASSERT_TRUE(series);
    series->m_FrameList.m_nRangeFirst = 3;
    series->m_FrameList.m_nRangeLast = 5;
    // A range operation runs only if the current frame lies inside the range, so 4 is chosen
    // within 3 to 5.
    series->SetCurrentIndex(4);
    std::vector<MCImage*> before;
    std::vector<std::vector<int>> expected;
    for (int i = 0; i < 8; ++i) {
        before.push_back(series->GetFrameImage(i));
        // Computed before the operation: blurred values for frames 3, 4 and 5, the loaded values
        // for the others.
        expected.push_back(i >= 3 && i <= 5 ? Blurred(before.back()) : Pixels(before.back()));
    }
    series->m_CoronalSeries.push_back(std::make_unique<CDicomSeries>());
    series->Blur(FrameScope::FrameRange);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(FramePixels(*series, i), expected[size_t(i)]) << "frame " << i;
        // Compares pointers, not pixels: a frame in the range shows a new image object, while a
        // frame outside it keeps the very one it had.
        EXPECT_EQ(series->GetFrameImage(i) == before[size_t(i)], i < 3 || i > 5) << "frame " << i;
    }
    // All eight frames record the step, including the five that did not change. Otherwise one Undo
    // would take different frames back by different operations.
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(8, 2));
    EXPECT_TRUE(series->m_CoronalSeries.empty());

    // The current frame outside the range: nothing at all.
    series->SetCurrentIndex(7);
    // Frame 7 lies outside 3 to 5, so no pixel changes and no history entry is made. A second blur
    // would show in frame 4, which is checked against the single one.
    series->Blur(FrameScope::FrameRange);
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(8, 2));
    EXPECT_EQ(FramePixels(*series, 4), expected[4]);

    // A turn ignores the range: every frame turns.
    series->SetCurrentIndex(4);
    std::vector<std::vector<int>> turned;
    for (int i = 0; i < 8; ++i)
        turned.push_back(Turned(series->GetFrameImage(i), 1));
    series->RotateRight();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FramePixels(*series, i), turned[size_t(i)]) << "frame " << i;
    // The loaded state, the first blur and the turn make 3; the refused blur left no entry.
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(8, 3));

    // A series of one frame: the current frame, with the range flag on.
    QTemporaryDir other;
    auto single = LoadSeries(other, Textured(1, 8, 8));
    ASSERT_TRUE(single);
    const std::vector<int> blurred = Blurred(single->GetFrameImage(0));
    single->Blur(FrameScope::FrameRange);
    EXPECT_EQ(FramePixels(*single, 0), blurred);
    EXPECT_EQ(single->GetFrame(0)->GetHistoryCount(), 2);
}

TEST(SeriesOperations, UndoAndRedoStepEveryFrameTogether)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(6, 8, 8));
    ASSERT_TRUE(series);
    const std::vector<int> original2 = FramePixels(*series, 2), original4 = FramePixels(*series, 4);
    const std::vector<int> blurred2 = Blurred(series->GetFrameImage(2)), blurred4 = Blurred(series->GetFrameImage(4));
    series->SetCurrentIndex(2);
    series->Blur(FrameScope::CurrentFrame);
    series->SetCurrentIndex(4);
    series->Blur(FrameScope::CurrentFrame);
    // Two operations on two different frames still give every frame three entries, so position 1
    // means "after the first blur" for the whole series.
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(6, 3));

    series->Undo();
    EXPECT_EQ(FramePixels(*series, 4), original4);
    // The undo took back the second operation only. Frame 2 was blurred by the first one and keeps
    // that state, although its position moved back as well.
    EXPECT_EQ(FramePixels(*series, 2), blurred2);
    series->Undo();
    EXPECT_EQ(FramePixels(*series, 2), original2);
    series->Redo();
    EXPECT_EQ(FramePixels(*series, 2), blurred2);
    EXPECT_EQ(FramePixels(*series, 4), original4);
    // Back at position 0, with two redo states ahead that the next operation has to discard.
    series->Undo();

    // A new operation after two undos: the redo states are gone, the images shown stay alive.
    series->SetCurrentIndex(0);
    series->InvertIntensity(FrameScope::CurrentFrame);
    // The two redo entries are cut off and the inversion is added to the loaded state: 1 + 1 = 2.
    // Appending without the cut would give 4.
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(6, 2));
    const std::vector<int> inverted0 = FramePixels(*series, 0);
    // No state lies ahead after the new operation, so Redo must change nothing; a blurred frame 2
    // or 4 here would mean that a discarded entry had survived.
    series->Redo();
    EXPECT_EQ(FramePixels(*series, 0), inverted0);
    EXPECT_EQ(FramePixels(*series, 2), original2);
    EXPECT_EQ(FramePixels(*series, 4), original4);
    series->Undo();
    EXPECT_NE(FramePixels(*series, 0), inverted0);
    EXPECT_EQ(series->GetFrame(0)->GetHistoryPosition(), 0);
}

TEST(SeriesOperations, RotateThenBlurUndoneTwiceRestoresTheLoadedGeometry)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    Slice s = Textured(1, 8, 4)[0];
    s.modality = "US";
    auto file = seriesfixtures::MakeSlice(s);
    // A graphics overlay with its first row set and one ultrasound region in the left half.
    std::vector<bool> bits(32, false);
    for (int x = 0; x < 8; ++x)
        bits[size_t(x)] = true;
    seriestest::AddOverlay(*file, 0x6000, "G", 4, 8, seriestest::PackBits(bits));
    using testdata::Element;
    using testdata::Numbers;
    // The region spans x 0 to 3 and y 0 to 3 with both ends included: the left half of an image 8
    // wide and 4 high, over its full height.
    seriestest::Put(*file, testdata::Sequence(0x0018, 0x6011,
                                              {testdata::Item({Element(0x0018, 0x6012, "US", Numbers<uint16_t>({1})),
                                                               Element(0x0018, 0x6018, "UL", Numbers<uint32_t>({0})),
                                                               Element(0x0018, 0x601A, "UL", Numbers<uint32_t>({0})),
                                                               Element(0x0018, 0x601C, "UL", Numbers<uint32_t>({3})),
                                                               Element(0x0018, 0x601E, "UL", Numbers<uint32_t>({3}))})}));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("US.dcm"));
    ASSERT_TRUE(seriestest::SaveAsPart10(*file, path));
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles({path}));
    // This pointer is read after each step below, so turn, undo and redo have to update this same
    // file object in place.
    CDicomFile* loaded = series.GetFrameFile(0);
    ASSERT_EQ(loaded->m_UltrasoundRegions.GetCount(), 1u);
    const QByteArray overlay = seriestest::ValueOf(*loaded, 0x6000, 0x3000);
    const QByteArray position = Text(*loaded, 0x0020, 0x0032);
    const std::vector<int> original = FramePixels(series, 0);
    const std::vector<int> turned = Turned(series.GetFrameImage(0), 0);

    series.RotateLeft();
    EXPECT_EQ(FramePixels(series, 0), turned);
    EXPECT_EQ(loaded->m_nColumns, 4u);
    EXPECT_EQ(loaded->m_nRows, 8u);
    EXPECT_EQ(Directions(Text(*loaded, 0x0020, 0x0037)), (std::vector<double>{0, 1, 0, -1, 0, 0}));
    // The position element must still be there but empty: its old value described another corner
    // pixel. A missing element would fail here, before its length is asked for.
    ASSERT_NE(loaded->FindTag(0x0020, 0x0032), nullptr);
    EXPECT_EQ(loaded->FindTag(0x0020, 0x0032)->GetLength(), 0u);
    EXPECT_NE(seriestest::ValueOf(*loaded, 0x6000, 0x3000), overlay);
    EXPECT_EQ(seriestest::DimensionOf(*loaded, 0x6000, 0x0010), 8u);
    RegionRect region;
    ASSERT_TRUE(loaded->m_UltrasoundRegions.GetAt(0)->GetRect(region));
    // Under the left turn old x 0 to 3 becomes y 7 to 4, so the region moves to the lower half and
    // cannot keep its old rectangle.
    EXPECT_NE(region, (RegionRect{0, 0, 3, 3}));

    series.Blur(FrameScope::CurrentFrame);
    // This undo belongs to the blur alone; the turned pixels must remain, and the geometry returns
    // only with the second undo.
    series.Undo();
    EXPECT_EQ(FramePixels(series, 0), turned);
    series.Undo();
    EXPECT_EQ(FramePixels(series, 0), original);
    EXPECT_EQ(Directions(Text(*loaded, 0x0020, 0x0037)), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Text(*loaded, 0x0020, 0x0032), position);
    EXPECT_EQ(seriestest::ValueOf(*loaded, 0x6000, 0x3000), overlay);
    EXPECT_EQ(loaded->m_nColumns, 8u);
    EXPECT_EQ(loaded->m_nRows, 4u);
    ASSERT_EQ(loaded->m_UltrasoundRegions.GetCount(), 1u);
    ASSERT_TRUE(loaded->m_UltrasoundRegions.GetAt(0)->GetRect(region));
    // The region is back at its loaded rectangle, just as overlay, position and size are. The data
    // set has to follow the history, not only the pixels.
    EXPECT_EQ(region, (RegionRect{0, 0, 3, 3}));

    // A redo comes back to the state the turn left: no position.
    series.Redo();
    EXPECT_EQ(FramePixels(series, 0), turned);
    EXPECT_EQ(loaded->FindTag(0x0020, 0x0032)->GetLength(), 0u);
    EXPECT_EQ(loaded->m_nColumns, 4u);
}

TEST(SeriesOperations, SizeFollowsTheImageThroughThePixelAspectRatio)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(2, 8, 4));
    ASSERT_TRUE(series);
    // The ratio is set on the files after loading, so from here each rewrite of Rows takes the
    // image height divided by 2.
    for (int k = 0; k < series->GetFileCount(); ++k)
        series->GetDistinctFile(k)->m_dPixelAspect = 2;
    series->RotateLeft();  // images 4 x 8: rows 8 / 2
    EXPECT_EQ(series->GetFrameFile(1)->m_nColumns, 4u);
    EXPECT_EQ(series->GetFrameFile(1)->m_nRows, 4u);

    // A rectangle that cuts nothing out leaves frames and files alone.
    for (const RegionRect& outside : {RegionRect{4, 0, 5, 3}, RegionRect{0, -1, 2, 2}, RegionRect{2, 2, 1, 3}}) {
        // The images are 4 wide and 8 high by now. The first rectangle starts at x = 4, just past
        // the last column; the second has a negative top; the third ends left of where it starts.
        // Each one is refused as a whole and not clipped.
        series->CropFrames(outside);
        EXPECT_EQ(series->GetFrame(0)->GetHistoryCount(), 2);
        EXPECT_EQ(series->GetFrameFile(1)->m_nColumns, 4u);
    }
    // The rectangle is left, top, right, bottom with both ends included: width 2 - 1 + 1 = 2 and
    // height 5 - 2 + 1 = 4. The file then gets 4 / 2 = 2 rows.
    series->CropFrames({1, 2, 2, 5});
    EXPECT_EQ(series->GetFrameImage(0)->GetWidth(), 2);
    EXPECT_EQ(series->GetFrameImage(0)->GetHeight(), 4);
    EXPECT_EQ(series->GetFrameFile(1)->m_nColumns, 2u);
    EXPECT_EQ(series->GetFrameFile(1)->m_nRows, 2u);
    series->Undo();
    series->Undo();
    EXPECT_EQ(series->GetFrameFile(0)->m_nColumns, 8u);
    EXPECT_EQ(series->GetFrameFile(0)->m_nRows, 2u);  // 4 / 2: the ratio stays in force
}

TEST(SeriesOperations, GeometryKeepsTheDeletedAnnotationsForUndo)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(3, 8, 8));
    ASSERT_TRUE(series);
    CDicomFrame* frame = series->GetFrame(1);
    // The id is kept so that the undo can be shown to bring back this same annotation, not merely
    // one of some kind.
    const int32_t id = frame->m_Annotations.CreateArrowAnnotation(1, 1, 6, 2)->m_nId;
    RegionRect selection{1, 1, 5, 5};
    frame->m_Region.NewRect(selection);
    ASSERT_GT(frame->m_Region.GetPointCount(), 0);
    const std::vector<int> original = FramePixels(*series, 1);

    series->FlipHorizontal();
    EXPECT_EQ(frame->m_Annotations.GetCount(), 0);
    EXPECT_EQ(frame->m_Region.GetPointCount(), 0) << "a mirrored image keeps no unmirrored selection";
    series->FlipHorizontal();
    // Two mirrorings cancel out for the pixels and the orientation, but the second is an operation
    // of its own and not an undo. The annotations stay deleted and the position stays empty.
    EXPECT_EQ(FramePixels(*series, 1), original);
    EXPECT_EQ(frame->m_Annotations.GetCount(), 0);
    EXPECT_EQ(Directions(Text(*frame->m_pFile, 0x0020, 0x0037)), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(frame->m_pFile->FindTag(0x0020, 0x0032)->GetLength(), 0u);

    // Both steps must be taken back, because the arrow belongs to the state before the first flip.
    series->Undo();
    series->Undo();
    ASSERT_EQ(frame->m_Annotations.GetCount(), 1);
    EXPECT_EQ(frame->m_Annotations.GetAt(0)->m_nId, id);
    // An item made on the mirrored image survives the round trip too.
    series->Redo();
    EXPECT_EQ(frame->m_Annotations.GetCount(), 0);
    // Made while the state after the first flip is shown. Each state keeps its own annotations:
    // going back shows the arrow again, going forward shows this text.
    const int32_t later = frame->m_Annotations.CreateTextAnnotation(QStringLiteral("t"))->m_nId;
    series->Undo();
    ASSERT_EQ(frame->m_Annotations.GetCount(), 1);
    EXPECT_EQ(frame->m_Annotations.GetAt(0)->m_nId, id);
    series->Redo();
    ASSERT_EQ(frame->m_Annotations.GetCount(), 1);
    EXPECT_EQ(frame->m_Annotations.GetAt(0)->m_nId, later);
}

TEST(SeriesOperations, OnDemandSeries)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(3, 8, 8), true);
    ASSERT_TRUE(series);
    const std::vector<int> original = FramePixels(*series, 1);
    series->Blur(FrameScope::CurrentFrame);
    series->CropFrames({0, 0, 3, 3});
    // On demand, a filter on the current frame and a crop both leave the frame as it was.
    EXPECT_EQ(FramePixels(*series, 1), original);

    series->m_FrameList.m_nRangeFirst = 0;
    series->m_FrameList.m_nRangeLast = 2;
    series->Rotate180();
    series->InvertIntensity(FrameScope::FrameRange);  // back to the loaded geometry, inverted, in the file's pixel data
    const std::vector<int> shown = FramePixels(*series, 1);
    EXPECT_NE(shown, original);
    // A fresh decode of the file's pixel data, which the caller owns (as a frame does).
    CDicomFile* file = series->GetFrameFile(1);
    // The index is the frame's number within its file. Each file here has one frame, so it is 0
    // although the series index is 1.
    const std::unique_ptr<MCImage> stored = file->TakeFrameImage(0);
    EXPECT_EQ(Pixels(stored.get()), shown);
    // A frame loaded whole would count at least 1 for its loaded state. On demand no states are
    // kept, and a change goes into the file's pixel data instead.
    EXPECT_EQ(series->GetFrame(1)->GetHistoryCount(), 0);

    series->m_SagittalSeries.push_back(std::make_unique<CDicomSeries>());
    series->Undo();
    series->Redo();
    // An undo followed by a redo has to end at the same picture, and the derived series is dropped
    // on the way.
    EXPECT_EQ(FramePixels(*series, 1), shown);
    EXPECT_TRUE(series->m_SagittalSeries.empty());

    // A frame that is not square cannot be turned by a quarter in its file: nothing happens.
    QTemporaryDir other;
    auto wide = LoadSeries(other, Textured(2, 8, 4), true);
    ASSERT_TRUE(wide);
    const std::vector<int> wideFrame = FramePixels(*wide, 0);
    wide->RotateLeft();
    wide->RotateRight();
    EXPECT_EQ(FramePixels(*wide, 0), wideFrame);
    // The width in the file is unchanged as well, so neither the pixels nor the data set was
    // touched by the quarter turns.
    EXPECT_EQ(wide->GetFrameFile(0)->m_nColumns, 8u);
}

TEST(SeriesOperations, ParallelOperationsOnThreeHundredFramesEqualTheSerialResults)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    Slice s = Textured(1, 24, 16)[0];
    s.frames = 300;
    // Adding f shifts the values from frame to frame, so a result stored at the wrong index shows
    // up. The largest possible value, 30 * 40 + 299 = 1499, fits in 16 bits.
    s.value = [](int x, int y, int f) { return ((x * 7 + y * 13 + f * 5) % 31) * 40 + f; };
    auto series = LoadSeries(folder, {s});
    ASSERT_TRUE(series);
    ASSERT_EQ(series->GetFrameCount(), 300);
    series->m_FrameList.m_nRangeFirst = 0;
    series->m_FrameList.m_nRangeLast = 299;
    std::vector<std::vector<int>> original, blurred, turned;
    for (int i = 0; i < 300; ++i) {
        const MCImage* image = series->GetFrameImage(i);
        original.push_back(Pixels(image));
        blurred.push_back(Blurred(image));
        // Blurred returns only values, but the turn needs an image, so the blur is repeated on a
        // copy and its result is turned. The order matches the operations below: blur first, then
        // turn.
        MCImage blurredImage(*image);
        std::unique_ptr<MCImage> b = ImageFilter(&blurredImage).ApplyMean(1);
        turned.push_back(Turned(b.get(), 1));
    }
    series->Blur(FrameScope::FrameRange);
    series->RotateRight();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(FramePixels(*series, i), turned[size_t(i)]) << "frame " << i;
    series->Undo();
    // The first undo must give the blurred frames in their old shape, and the next one the loaded
    // values. This shows that all 300 frames recorded both steps.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(FramePixels(*series, i), blurred[size_t(i)]) << "frame " << i;
    series->Undo();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(FramePixels(*series, i), original[size_t(i)]) << "frame " << i;
    // The frames share one file, whose width went from 24 to 16 with the turn and has to be back
    // at 24.
    EXPECT_EQ(series->GetFrameFile(0)->m_nColumns, 24u);
}

TEST(SeriesOperations, FixedKernelsAndTwoStepFilters)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    // A flat 500 with a bright dot at (5, 5) and one dark pixel far away (for the value range).
    Slice s;
    s.columns = s.rows = 12;
    s.instance = 1;
    // The flat surroundings make the effect of the kernel readable: a pixel can leave 500 only if
    // the dot or the dark corner lies under its kernel.
    s.value = [](int x, int y, int) { return x == 5 && y == 5 ? 600 : x == 0 && y == 0 ? 0 : 500; };
    auto series = LoadSeries(folder, {s});
    ASSERT_TRUE(series);
    series->EnhanceFocus(FrameScope::CurrentFrame);
    const MCImage* focused = series->GetFrameImage(0);
    EXPECT_EQ(Value(focused, 9, 9), 500) << "a flat area keeps its value";
    EXPECT_EQ(Value(focused, 5, 4), 500) << "the dot lies under the zero cell of the pixel above it";
    // Seven of the dot's eight neighbours; the eighth, (5, 4), is checked above and stays at 500.
    // Falling below 500 shows that the dot, brighter than its surroundings, enters them with a
    // negative weight.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}})
        EXPECT_LT(Value(focused, x, y), 500) << x << "," << y;
    // The next filter must start from the loaded image, since its expected result is computed from
    // the image shown after this undo.
    series->Undo();

    MCImage source(*series->GetFrameImage(0));
    // The smoothing comes first and the Laplacian runs on its result. The intermediate image has a
    // name because the second filter reads from it.
    std::unique_ptr<MCImage> gaussian = ImageFilter(&source).ApplyGaussianBlur(1.0);
    const std::vector<int> expected = Pixels(ImageFilter(gaussian.get()).ApplyLaplacian().get());
    series->LaplacianOfGaussian(FrameScope::CurrentFrame);
    EXPECT_EQ(FramePixels(*series, 0), expected);
    EXPECT_EQ(series->GetFrame(0)->GetHistoryCount(), 2);  // the undone focus entry went
}

TEST(SeriesOperations, FilterStaysInsideTheSelection)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(1, 12, 12));
    ASSERT_TRUE(series);
    const MCImage* image = series->GetFrameImage(0);
    const std::vector<int> original = Pixels(image);
    const std::vector<int> whole = Blurred(image);
    RegionRect rect{3, 3, 8, 8};
    series->GetFrame(0)->m_Region.NewRect(rect);
    series->Blur(FrameScope::CurrentFrame);
    const std::vector<int> inside = FramePixels(*series, 0);
    // Pixels puts two entries ahead of the pixel values, so (0, 0) is at index 2. Both corners lie
    // outside the selection of 3 to 8 and keep their loaded values.
    EXPECT_EQ(Value(series->GetFrameImage(0), 0, 0), original[2]);
    EXPECT_EQ(Value(series->GetFrameImage(0), 11, 11), original.back());
    // Pixel (5, 5) is at 2 + 5 * 12 + 5 = 67. It lies two pixels or more from the edge of the
    // selection, so its whole 3 x 3 neighbourhood is inside and the result equals that of the
    // unrestricted filter.
    EXPECT_EQ(Value(series->GetFrameImage(0), 5, 5), whole[2 + 5 * 12 + 5]);
    EXPECT_NE(inside, whole);
}

TEST(SeriesOperations, PaletteReachesEveryFrameWithoutHistory)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(5, 4, 4));
    ASSERT_TRUE(series);
    // A range of two frames is set to show that SetPalette ignores it: all five images take
    // palette 8.
    series->m_FrameList.m_nRangeFirst = 2;
    series->m_FrameList.m_nRangeLast = 3;
    series->m_CoronalSeries.push_back(std::make_unique<CDicomSeries>());
    series->SetPalette(8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(series->GetFrameImage(i)->m_nPalette, 8) << "frame " << i;
    EXPECT_EQ(series->m_nPalette, 8);
    // Still only the loaded state: a palette changes how the pixels are shown and not their
    // values, so there is no step to undo. For the same reason the derived series is kept, while
    // pixel operations drop it.
    EXPECT_EQ(HistoryCounts(*series), std::vector<int>(5, 1));
    EXPECT_EQ(series->m_CoronalSeries.size(), 1u);
    // Later images take the palette over.
    series->Blur(FrameScope::FrameRange);
    EXPECT_EQ(series->GetFrameImage(2)->m_nPalette, 8);
}

// The history outgrows a 16-bit count without harm.
TEST(SeriesOperations, HistoryBeyondThirtyTwoThousandEntries)
{
    ScopedHooks hooks;
    QTemporaryDir folder;
    auto series = LoadSeries(folder, Textured(1, 2, 1));
    ASSERT_TRUE(series);
    const int original = Value(series->GetFrameImage(0), 0, 0);
    // An even number of inversions ends at the loaded value, and each one adds an entry: 33000 + 1
    // = 33001, above the 32767 that a signed 16-bit count can hold.
    for (int k = 0; k < 33000; ++k)
        series->InvertIntensity(FrameScope::CurrentFrame);
    EXPECT_EQ(series->GetFrame(0)->GetHistoryCount(), 33001);
    EXPECT_EQ(Value(series->GetFrameImage(0), 0, 0), original);
    series->Undo();
    // One step back leaves 32999 inversions, an odd number, so the pixel is inverted. The position
    // is checked as well, because the pixel value alone repeats every two steps.
    EXPECT_NE(Value(series->GetFrameImage(0), 0, 0), original);
    EXPECT_EQ(series->GetFrame(0)->GetHistoryPosition(), 32999);
    series->Redo();
    EXPECT_EQ(Value(series->GetFrameImage(0), 0, 0), original);
}
