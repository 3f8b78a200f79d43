// Windows in modality units, VOI LUT choice, the value under the mouse, measured lengths, and
// the history of a range of frames stepping together.
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/DicomSeries.h"
#include "series/Polyline.h"
#include "series/SeriesHooks.h"

#include <gtest/gtest.h>

using seriesfixtures::Slice;

namespace {

// Writes the slices into the folder and loads them as one series, or returns null when loading
// fails. The caller owns the folder, whose destructor deletes the files.
std::unique_ptr<CDicomSeries> LoadSlices(const QTemporaryDir& folder, const std::vector<Slice>& slices)
{
    auto series = std::make_unique<CDicomSeries>();
    if (!series->LoadFiles(seriesfixtures::WriteSeries(folder, slices)))
        return nullptr;
    return series;
}

// The rescale text is slope, backslash, intercept, so "2\\-1024" maps a stored 500 to 500 x 2 -
// 1024 = -24. Tests that don't depend on a rescale pass nullptr.
Slice RescaledSlice(int instance, const char* rescale)
{
    Slice s;
    s.instance = instance;
    s.rescale = rescale;
    s.value = [](int x, int y, int) { return 100 * y + x * 300; };  // 0 .. 2800
    return s;
}

} // namespace

TEST(SeriesAttributes, WindowInModalityUnits)
{
    QTemporaryDir folder;
    auto series = LoadSlices(folder, {RescaledSlice(1, "1\\-1024"), RescaledSlice(2, "0\\-1024"), RescaledSlice(3, "2\\-1024")});
    ASSERT_TRUE(series);
    series->SetWindowLevel(40, 400, FrameScope::CurrentFrame);
    const CDicomFrame* frame = series->GetFrame(0);
    // The frame keeps its window in stored pixel units: (40 + 1024) / 1 = 1064. The width is only
    // divided by the slope, and GetWindowCenter converts back to 40.
    EXPECT_EQ(frame->m_nCenter, 1064);
    EXPECT_EQ(frame->m_nWidthValue, 400);
    EXPECT_EQ(series->GetWindowCenter(0), 40);
    EXPECT_EQ(series->GetWindowWidth(0), 400);

    // Over a range each frame converts with its own file's rescale (a slope of 0 counts as 1).
    series->SetWindowLevel(-24, 1000, FrameScope::FrameRange);
    EXPECT_EQ(series->GetFrame(0)->m_nCenter, 1000);
    EXPECT_EQ(series->GetFrame(1)->m_nCenter, 1000);
    // Slope 2 halves both numbers: (-24 + 1024) / 2 = 500 for the centre and 1000 / 2 = 500 for
    // the width.
    EXPECT_EQ(series->GetFrame(2)->m_nCenter, 500);
    EXPECT_EQ(series->GetFrame(2)->m_nWidthValue, 500);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series->GetWindowCenter(i), -24) << i;

    // The current frame only (the document's choice while the Control key is held): no wait
    // cursor, the other frames keep their window.
    SeriesHooks saved = GetSeriesHooks();
    int waits = 0;
    GetSeriesHooks().beginWaitCursor = [&] { ++waits; };
    series->SetWindowLevel(0, 600, FrameScope::CurrentFrame);
    EXPECT_EQ(series->GetFrame(0)->m_nCenter, 1024);
    EXPECT_EQ(series->GetFrame(1)->m_nCenter, 1000);
    EXPECT_EQ(waits, 0);
    // The counting hook refers to the local variable waits, so it must be gone from the shared
    // hooks before this test returns.
    GetSeriesHooks() = saved;

    // Values in modality units go past 16 bits without wrapping.
    QTemporaryDir steep;
    auto scaled = LoadSlices(steep, {RescaledSlice(1, "100\\0")});
    int value = 0;
    uint8_t r, g, b;
    // The false result speaks only of colour; the value is filled in all the same. Stored 2800 x
    // slope 100 = 280000, well above 65535.
    EXPECT_FALSE(scaled->GetPixelValue(0, 7, 7, value, r, g, b));  // grey: no colour
    EXPECT_EQ(value, (700 + 7 * 300) * 100);
}

TEST(SeriesAttributes, VoiLutChoiceNeedsEveryFile)
{
    QTemporaryDir folder;
    auto series = LoadSlices(folder, {RescaledSlice(1, nullptr), RescaledSlice(2, nullptr)});
    ASSERT_TRUE(series);
    EXPECT_FALSE(series->HasVoiLut());
    // Neither file carries a VOI LUT, so the request is ignored and the flag stays false.
    series->SetUseVoiLut(true);
    EXPECT_FALSE(series->m_bUseVoiLut);
    ASSERT_TRUE(series->GetFrameBitmap(0, false));
    series->SetUseVoiLut(false);
    // The bitmap built just above is dropped even though the flag was already false, so the next
    // draw can't reuse a stale one.
    EXPECT_EQ(series->GetFrame(0)->GetDisplayBitmap(), nullptr);
    EXPECT_EQ(series->GetVoiLutCount(), 0);
}

TEST(SeriesAttributes, MeasurementText)
{
    QTemporaryDir folder;
    Slice s;
    auto series = LoadSlices(folder, {s});
    ASSERT_TRUE(series);
    // The spacing is put into the loaded header, not the file on disk, so ReadPixelSpacing must
    // run again before lengths in mm follow it.
    seriestest::SetText(*series->GetDistinctFile(0), 0x0028, 0x0030, "0.5\\0.5");
    series->GetDistinctFile(0)->ReadPixelSpacing();
    CPolyline polyline;
    ASSERT_TRUE(polyline.Start(10, 5, 19, 5));
    series->m_nMeasurementUnit = 1;
    // Both end pixels count: 19 - 10 + 1 = 10 across and 5 - 5 + 1 = 1 down, so the length is
    // sqrt(101) = 10.05 pixels, times 0.5 mm = 5.02 mm.
    EXPECT_EQ(series->GetMeasurementText(0, &polyline), QStringLiteral(" 5.02mm "));
    series->m_nMeasurementUnit = 2;
    EXPECT_EQ(series->GetMeasurementText(0, &polyline), QStringLiteral(" 0.50cm "));
    series->m_nMeasurementUnit = 0;
    EXPECT_EQ(series->GetMeasurementText(0, &polyline), QStringLiteral(" 10px "));
    series->m_nMeasurementUnit = 3;  // not ultrasound: pixels
    EXPECT_EQ(series->GetMeasurementText(0, &polyline), QStringLiteral(" 10px "));
    EXPECT_EQ(series->GetMeasurementText(0, nullptr), QStringLiteral("0.0"));

    QTemporaryDir us;
    Slice ultrasound;
    ultrasound.modality = "US";
    auto usSeries = LoadSlices(us, {ultrasound});
    usSeries->m_nMeasurementUnit = 3;
    // With ultrasound, unit 3 gives the same 10.05 pixels with two decimals, where plain pixels
    // show a whole number.
    EXPECT_EQ(usSeries->GetMeasurementText(0, &polyline), QString::asprintf(" %.2fpx ", std::sqrt(101.0)));
    EXPECT_EQ(UltrasoundUnitName(8), QString::fromUtf8("cm\u00B2"));
    // A code without a name gives an empty string.
    EXPECT_EQ(UltrasoundUnitName(13), QString());
}

// One operation over a range pushes one entry on every frame, so undo and redo move all frames
// together; a header edit made outside the history survives undoing an image operation.
TEST(SeriesAttributes, UndoAndRedoInLockStepAcrossARange)
{
    QTemporaryDir folder;
    auto series = LoadSlices(folder, {RescaledSlice(1, nullptr), RescaledSlice(2, nullptr), RescaledSlice(3, nullptr)});
    ASSERT_TRUE(series);
    std::vector<MCImage*> atLoad;
    for (int i = 0; i < 3; ++i)
        atLoad.push_back(series->GetFrameImage(i));
    // Gives every frame a changed copy of its current image and one history entry. Working on a
    // copy leaves the earlier image intact for undo; the first pixel carries the value that tells
    // the steps apart.
    auto operate = [&](int value) {
        std::vector<MCImage*> results;
        for (int i = 0; i < series->GetFrameCount(); ++i) {
            CDicomFrame* frame = series->GetFrame(i);
            auto* image = new MCImage(*frame->GetImage());
            reinterpret_cast<uint16_t*>(image->GetPixels())[0] = uint16_t(value);
            frame->SetImage(image);
            frame->PushHistory(image, nullptr);
            results.push_back(image);
        }
        return results;
    };
    const std::vector<MCImage*> first = operate(11);
    const std::vector<MCImage*> second = operate(22);
    const CDicomTag edit(0x0010, 0x0010, QStringLiteral("EDITED^NAME"), QString());
    series->ApplyTagToAllFiles(&edit, true);
    auto undoAll = [&] {
        for (int i = 0; i < 3; ++i)
            series->GetFrame(i)->Undo();
    };
    auto redoAll = [&] {
        for (int i = 0; i < 3; ++i)
            series->GetFrame(i)->Redo();
    };
    undoAll();
    // Pointers are compared, not pixels: undo must bring back the very image object of the earlier
    // step.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series->GetFrameImage(i), first[size_t(i)]);
    undoAll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(series->GetFrameImage(i), atLoad[size_t(i)]);
        EXPECT_EQ(series->GetFrameFile(i)->GetPatientName(), QStringLiteral("EDITED^NAME")) << i;
    }
    redoAll();
    redoAll();
    // Two redos pass through 11 and end at 22, the last operation.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(series->GetFrameImage(i)->GetPixels())[0], 22);
}
