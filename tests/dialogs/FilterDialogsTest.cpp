// The filter parameter dialogs: each mode's preview against a direct call of the filter library
// inside the frame's selection, the frame given back its own image object after OK and Cancel,
// the radius and threshold bounds of the frame's size and value range, and the spins' clamps.
#include "DialogControls.h"
#include "TestSupport.h"

#include "dialogs/CDlgFilterParameters.h"
#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QCryptographicHash>
#include <QSlider>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A series of one frame of the given size and depth with pixel values from the function.
std::unique_ptr<CDicomSeries> SeriesOf(int width, int height, int bits, const std::function<int(int, int)>& value)
{
    std::vector<uint8_t> pixels;
    // The start values lie beyond what the callers' functions return, so the first pixel replaces
    // both.
    int low = 1 << 30, high = -(1 << 30);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = value(x, y);
            low = std::min(low, v);
            high = std::max(high, v);
            // The low byte goes first and 8-bit images get no second byte. Rows follow each other
            // without padding, so a 16-bit row of 40 pixels takes 80 bytes.
            pixels.push_back(uint8_t(v & 0xFF));
            if (bits == 16)
                pixels.push_back(uint8_t(v >> 8));
        }
    // The last four arguments are the lowest and highest value, their midpoint and the number of
    // values in the range: for 0..255 that is 0, 255, 127 and 256.
    MCImage image(pixels.data(), width, height, uint8_t(bits), false, low, high, (low + high) / 2, high - low + 1);
    auto series = std::make_unique<CDicomSeries>();
    // The image and its pixel buffer die when this function returns, so the series must not depend
    // on them afterwards. EXPECT is used because the function returns a value.
    EXPECT_TRUE(series->CreateFromBitmap(&image, QStringLiteral("/tmp/filter.png")));
    return series;
}

// A 16-bit ramp with a bright spot, so that every filter changes something.
int Ramp(int x, int y)
{
    // The remainder makes sharp steps, from 999 at x = 27 to 36 at x = 28 in row 0. The spot is
    // 354 + 3000 = 3354 and lies inside the selection used below; images too small to hold it have
    // the ramp alone.
    return (x * 37 + y * 91) % 1000 + ((x == 12 && y == 10) ? 3000 : 0);
}

// Only pixel bytes are hashed, so two different objects with the same pixels give the same hash.
// Where the object itself matters the tests compare pointers.
QByteArray Hash(const MCImage* image)
{
    return QCryptographicHash::hash(testsupport::PixelBytes(image), QCryptographicHash::Sha1);
}

void SetValue(QDialog& dialog, int sliderId, int value)
{
    // The dialog learns of the value through the slider's change signal, as when a user drags it.
    // The slider holds the value within its range and signals nothing if it is unchanged.
    Control<QSlider>(dialog, sliderId)->setValue(value);
}

enum class Ending { Ok, Cancel };

// One row describes a dialog and the direct library call it must agree with. The parameters stand
// in both sliders and expected, so change them together. make is a function because each ending
// needs a fresh dialog.
struct ModeCase {
    const char* name;
    std::function<std::unique_ptr<CDlgFilterParameters>(CDicomSeries*)> make;
    std::vector<std::pair<int, int>> sliders;  // slider id, value
    std::function<std::unique_ptr<MCImage>(const ImageFilter&)> expected;
};

TEST(FilterDialogs, PreviewShowsTheFilterInsideTheSelectionAndTheFrameGetsItsOwnImageBack)
{
    auto radius = [](int mode) {
        // The mode is captured by value because the outer lambda has returned by the time this one
        // runs. It is set before InitDialog, which can choose start values by it.
        return [mode](CDicomSeries* s) {
            auto d = std::make_unique<CDlgRadius>(1, s, nullptr);
            d->m_nMode = mode;
            return std::unique_ptr<CDlgFilterParameters>(std::move(d));
        };
    };
    auto radiusThreshold = [](int mode) {
        return [mode](CDicomSeries* s) {
            auto d = std::make_unique<CDlgRadiusThreshold>(1, s, nullptr);
            d->m_nMode = mode;
            return std::unique_ptr<CDlgFilterParameters>(std::move(d));
        };
    };
    // Slider 5807 is the radius, 5808 the threshold and 5809 the amount. ApplyUnsharpMask takes
    // radius, amount, threshold, so the sliders of that row are listed out of numeric order.
    const ModeCase cases[] = {
        {"mean", radius(CDlgRadius::Mean), {{5807, 2}}, [](const ImageFilter& f) { return f.ApplyMean(2); }},
        {"minimum", radius(CDlgRadius::Minimum), {{5807, 3}}, [](const ImageFilter& f) { return f.ApplyMinimum(3); }},
        {"maximum", radius(CDlgRadius::Maximum), {{5807, 1}}, [](const ImageFilter& f) { return f.ApplyMaximum(1); }},
        {"median", radius(CDlgRadius::Median), {{5807, 2}}, [](const ImageFilter& f) { return f.ApplyMedian(2); }},
        {"local averaging", radiusThreshold(CDlgRadiusThreshold::LocalAveraging), {{5807, 2}, {5808, 400}},
         [](const ImageFilter& f) { return f.ApplyLocalAveraging(2, 400); }},
        {"dust and scratches", radiusThreshold(CDlgRadiusThreshold::DustAndScratches), {{5807, 1}, {5808, 50}},
         [](const ImageFilter& f) { return f.ApplyDustAndScratches(1, 50); }},
        {"unsharp mask",
         [](CDicomSeries* s) { return std::unique_ptr<CDlgFilterParameters>(std::make_unique<CDlgRadiusAmountThreshold>(1, s, nullptr)); },
         {{5807, 2}, {5809, 250}, {5808, 10}}, [](const ImageFilter& f) { return f.ApplyUnsharpMask(2, 250, 10); }},
        {"edge enhancement",
         [](CDicomSeries* s) { return std::unique_ptr<CDlgFilterParameters>(std::make_unique<CDlgAmount>(1, s, nullptr)); },
         {{5809, 70}}, [](const ImageFilter& f) { return f.ApplyEdgeEnhance(70); }},
    };
    for (const ModeCase& c : cases)
        for (Ending ending : {Ending::Ok, Ending::Cancel}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ending == Ending::Ok ? "OK" : "Cancel");
            auto series = SeriesOf(40, 30, 16, Ramp);
            CDicomFrame* frame = series->GetCurrentFrame();
            // The pointer is kept from before the preview, because m_pImage points to another
            // object while one is shown.
            MCImage* own = frame->GetImage();
            ASSERT_NE(own, nullptr);
            RegionRect inside{5, 4, 25, 20};
            frame->m_Region.NewRect(inside);
            ASSERT_TRUE(frame->m_Region.HasMask());
            const QByteArray ownBytes = testsupport::PixelBytes(own);
            const QByteArray ownHash = Hash(own);
            // Computed before the dialog exists, from the untouched image and the same selection,
            // so nothing the dialog does can influence the expected pixels.
            const std::unique_ptr<MCImage> expected = c.expected(ImageFilter::ImageFilterMasked(own, &frame->m_Region));
            ASSERT_NE(expected, nullptr);

            auto dialog = c.make(series.get());
            // This has to come before the sliders are set: their ranges follow the frame, and a
            // value set earlier could be cut to another range.
            ASSERT_TRUE(dialog->InitDialog());
            for (const auto& [id, value] : c.sliders)
                SetValue(*dialog, id, value);
            Click(*dialog, 8001);
            ASSERT_NE(dialog->PreviewImage(), nullptr);
            EXPECT_EQ(frame->m_pImage, dialog->PreviewImage()) << "the frame shows the preview";
            // The cached bitmap still held the unfiltered picture; if it were kept, painting would
            // not show the preview.
            EXPECT_EQ(frame->GetDisplayBitmap(), nullptr) << "the next paint rebuilds the bitmap";
            const QByteArray shown = testsupport::PixelBytes(frame->m_pImage);
            EXPECT_EQ(shown, testsupport::PixelBytes(expected.get()));
            EXPECT_NE(shown, ownBytes) << "the filter changed something";
            // Outside the selection every pixel is the frame's own.
            const int row = 2 * 40;
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    if (!frame->m_Region.Contains(x, y)) {
                        // Pixel (x, y) starts at byte y * 80 + 2 * x, for example 166 for (3, 2).
                        // ASSERT stops at the first difference instead of reporting up to 1200
                        // pixels.
                        ASSERT_EQ(shown.mid(y * row + 2 * x, 2), ownBytes.mid(y * row + 2 * x, 2)) << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(Hash(own), ownHash) << "the frame's own image is untouched";

            // Control 1 is OK and 2 is Cancel. Both must give the frame its image back: OK accepts
            // the parameters and does not leave the preview in place.
            Click(*dialog, ending == Ending::Ok ? 1 : 2);
            EXPECT_EQ(dialog->result(), ending == Ending::Ok ? QDialog::Accepted : QDialog::Rejected);
            // The pointer is checked besides the hash, since a copy with equal pixels would
            // satisfy the hash alone.
            EXPECT_EQ(frame->m_pImage, own) << "its own image object again";
            EXPECT_EQ(Hash(frame->m_pImage), ownHash);
            EXPECT_EQ(dialog->PreviewImage(), nullptr);
            EXPECT_EQ(frame->GetHistoryCount(), 1) << "a preview leaves no history";
        }
}

TEST(FilterDialogs, SecondPreviewStartsFromTheUnfilteredImage)
{
    auto series = SeriesOf(40, 30, 16, Ramp);
    MCImage* own = series->GetCurrentFrame()->GetImage();
    CDlgRadius dialog(1, series.get(), nullptr);
    dialog.m_nMode = CDlgRadius::Mean;
    ASSERT_TRUE(dialog.InitDialog());
    SetValue(dialog, 5807, 3);
    Click(dialog, 8001);
    // Had the second preview worked on the first one's result, the pixels would be a mean of
    // radius 1 over a mean of radius 3 and would not match the single pass below.
    SetValue(dialog, 5807, 1);
    Click(dialog, 8001);
    const auto once = ImageFilter(own).ApplyMean(1);
    EXPECT_EQ(testsupport::PixelBytes(series->GetCurrentFrame()->m_pImage), testsupport::PixelBytes(once.get()));
    EXPECT_EQ(dialog.m_nRadius, 1);
}

TEST(FilterDialogs, RadiusAndThresholdBoundsFollowTheFrame)
{
    // The bounds listed agree with half the shorter side less one, held within 1 to 12: 20 gives 9
    // and 26 gives 12, 30 would give 14 and stops at 12, 2 would give 0 and is raised to 1. The
    // pair 200 x 26 and 26 x 200 shows that either side can be the limit.
    const struct {
        int width, height, maxRadius;
    } sizes[] = {{4, 4, 1}, {3, 2, 1}, {30, 100, 12}, {20, 20, 9}, {200, 26, 12}, {26, 200, 12}, {8, 9, 3}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        auto series = SeriesOf(size.width, size.height, 16, Ramp);
        CDlgRadius dialog(1, series.get(), nullptr);
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(dialog.m_nMaxRadius, size.maxRadius);
        auto* slider = Control<QSlider>(dialog, 5807);
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), size.maxRadius);
    }

    // Values 0..255: the threshold goes to 255 and local averaging starts half-way.
    auto grey = SeriesOf(16, 16, 8, [](int x, int y) { return (x + 16 * y) % 256; });
    // The 16 x 16 image holds each value from 0 to 255 once. Half of 255 in whole numbers is 127;
    // the other mode starts at 0, so the mode has to be set before InitDialog.
    for (const auto& [mode, start] : {std::pair{CDlgRadiusThreshold::LocalAveraging, 127}, std::pair{CDlgRadiusThreshold::DustAndScratches, 0}}) {
        CDlgRadiusThreshold dialog(1, grey.get(), nullptr);
        dialog.m_nMode = mode;
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(dialog.m_nMaxThreshold, 255);
        EXPECT_EQ(dialog.m_nThreshold, start);
        EXPECT_EQ(Control<QSlider>(dialog, 5808)->maximum(), 255);
        EXPECT_EQ(Control<MCEditDisabled>(dialog, 7038)->text(), QString::number(start));
        EXPECT_EQ(dialog.m_nMaxRadius, 7);
    }
}

TEST(FilterDialogs, WithoutImageTheRadiusDialogEndsAtOnceAndTheOthersPreviewNothing)
{
    CDlgRadius radius(1, nullptr, nullptr);
    EXPECT_FALSE(radius.InitDialog());
    // exec must return without entering its event loop; if it did enter it, the test would hang
    // here, as nobody closes the dialog.
    EXPECT_EQ(radius.exec(), MCInitDialog::kEndedAtOnce);

    CDlgRadiusThreshold threshold(1, nullptr, nullptr);
    ASSERT_TRUE(threshold.InitDialog());
    // A bound of 0 occurs here because there is no image to measure; even the smallest images
    // above give 1.
    EXPECT_EQ(threshold.m_nMaxRadius, 0);
    // The preview button stays usable without an image, so its handler has to cope with the
    // missing frame, and OK must still close the dialog normally.
    Click(threshold, 8001);
    EXPECT_EQ(threshold.PreviewImage(), nullptr);
    Click(threshold, 1);
    EXPECT_EQ(threshold.result(), QDialog::Accepted);
}

TEST(FilterDialogs, SpinsStepTheValueWithinTheirClamps)
{
    auto series = SeriesOf(40, 30, 16, Ramp);
    CDlgRadiusAmountThreshold dialog(1, series.get(), nullptr);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.m_nHelpId, 0x10000 + 33237) << "its own help topic";
    // The ids follow the same order in two groups: spins 6013, 6014, 6015 and edits 7037, 7038,
    // 7039 stand for radius, threshold and amount.
    auto spin = [&](int id) { return Control<MCSpinButton>(dialog, id); };
    auto edit = [&](int id) { return Control<MCEditDisabled>(dialog, id)->text(); };
    EXPECT_EQ(edit(7037), QStringLiteral("1"));
    EXPECT_EQ(edit(7039), QStringLiteral("100"));
    EXPECT_EQ(edit(7038), QStringLiteral("0"));

    // Down from 0 keeps the threshold at 0 and leaves the radius alone.
    spin(6014)->DownButton()->click();
    EXPECT_EQ(dialog.m_nThreshold, 0);
    EXPECT_EQ(dialog.m_nRadius, 1);
    // The up arrow raises the radius by one, the slider following.
    spin(6013)->UpButton()->click();
    EXPECT_EQ(dialog.m_nRadius, 2);
    EXPECT_EQ(edit(7037), QStringLiteral("2"));
    EXPECT_EQ(Control<QSlider>(dialog, 5807)->value(), 2);
    // The amount goes past its slider's end.
    SetValue(dialog, 5809, 500);
    EXPECT_EQ(edit(7039), QStringLiteral("500"));
    spin(6015)->UpButton()->click();
    // The slider ends at 500 but the value goes on, so m_nAmount is what counts. Moving the slider
    // along must not write its own 500 back over the 501.
    EXPECT_EQ(dialog.m_nAmount, 501);
    EXPECT_EQ(edit(7039), QStringLiteral("501"));
    EXPECT_EQ(Control<QSlider>(dialog, 5809)->value(), 500);
    // The radius stops at its bound (40 x 30: 12).
    for (int i = 0; i < 20; ++i)
        spin(6013)->UpButton()->click();
    // The radius was 2, so ten of the twenty clicks reach 12 and the other ten must change
    // nothing.
    EXPECT_EQ(dialog.m_nRadius, 12);

    // This dialog uses the same spin and slider ids for its amount but other limits: 0 to 100,
    // with the arrows held at both ends, where the dialog above lets the amount pass 500.
    CDlgAmount amount(7, series.get(), nullptr);
    ASSERT_TRUE(amount.InitDialog());
    EXPECT_EQ(amount.m_nHelpId, 0x10000 + 33261);
    EXPECT_EQ(amount.m_nAmount, 0);
    Control<MCSpinButton>(amount, 6015)->DownButton()->click();
    EXPECT_EQ(amount.m_nAmount, 0);
    SetValue(amount, 5809, 100);
    Control<MCSpinButton>(amount, 6015)->UpButton()->click();
    EXPECT_EQ(amount.m_nAmount, 100) << "the amount stops at 100";
}

} // namespace
