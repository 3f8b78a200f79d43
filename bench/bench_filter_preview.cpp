// The preview of each filter dialog on a 512 x 512 16-bit frame, from a parameter change (the
// slider moved) to the preview repainted, against the filter library's own time for that frame
// plus one repaint. Target: the preview at most 1.5 times the library's time plus the repaint
// (counters preview_ms, library_repaint_ms, ratio, target_met).
#include "GuiBenchmarks.h"

#include "dialogs/CDlgFilterParameters.h"
#include "dialogs/CDlgSimpleMask.h"
#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Both the frame and the view widget take this side, so the bitmap is drawn into a rectangle of
// the frame's own dimensions.
constexpr int kSide = 512;

std::unique_ptr<CDicomSeries> Frame512()
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(kSide) * kSide * 2);
    // The fixed seed makes the noise the same in every run, so timings from separate runs compare
    // the same pixels.
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            // A gradient that wraps at 3000 plus noise of 0 to 199 gives at most 2999 + 199 =
            // 3198, which stays below the 3200 passed to the image.
            const int v = (x * 5 + y * 3) % 3000 + int((noise >> 16) % 200);
            // The low byte goes first: 3198 is 0x0C7E and is stored as 7E 0C.
            pixels.push_back(uint8_t(v & 0xFF));
            pixels.push_back(uint8_t(v >> 8));
        }
    MCImage image(pixels.data(), kSide, kSide, 16, false, 0, 3200, 1600, 3200);
    auto series = std::make_unique<CDicomSeries>();
    series->CreateFromBitmap(&image, QStringLiteral("/tmp/bench.png"));
    return series;
}

// A view of the frame: its display bitmap (rebuilt when dropped) drawn over the widget.
class FrameView : public QWidget {
public:
    // The view keeps only a reference, so the frame must outlive it.
    explicit FrameView(CDicomFrame& frame) : m_Frame(frame) { resize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Building here puts the cost of a dropped bitmap inside whichever repaint is being timed.
        // If there is still no bitmap afterwards, nothing is drawn.
        m_Frame.BuildDisplayBitmap();
        if (const QImage* bitmap = m_Frame.GetDisplayBitmap()) {
            QPainter painter(this);
            painter.drawImage(rect(), *bitmap);
        }
    }

private:
    CDicomFrame& m_Frame;
};

// One filter under test. For the same step, change and library must arrive at the same parameter
// value, or the two timings would measure different work.
struct Mode {
    std::function<std::unique_ptr<CDlgFilterPreviewBase>(CDicomSeries*)> make;
    // Changes the dialog's parameter to the value of step (alternating), as the user would.
    std::function<void(CDlgFilterPreviewBase&, int step)> change;
    // The library's own call with the same parameter.
    std::function<std::unique_ptr<MCImage>(const ImageFilter&, int step)> library;
};

// Returns a factory, so no dialog exists until the benchmark has a series for it. The mode is
// stored after construction but before the benchmark calls InitDialog. D needs an m_nMode member,
// even where the mode is just 0.
template <typename D>
std::function<std::unique_ptr<CDlgFilterPreviewBase>(CDicomSeries*)> Make(int mode)
{
    return [mode](CDicomSeries* series) {
        auto dialog = std::make_unique<D>(0, series, nullptr);
        dialog->m_nMode = mode;
        return std::unique_ptr<CDlgFilterPreviewBase>(std::move(dialog));
    };
}

std::function<void(CDlgFilterPreviewBase&, int)> Slide(int sliderId, int first, int second)
{
    // The slider is looked up by object name, such as "id5807", and the result is used without a
    // null check, so the id must belong to the dialog being driven. QSlider signals a change only
    // when its value differs, which is why successive steps alternate between two values.
    return [=](CDlgFilterPreviewBase& dialog, int step) {
        dialog.findChild<QSlider*>(QStringLiteral("id%1").arg(sliderId))->setValue(step % 2 ? second : first);
    };
}

// The library's counterpart of Slide with the same parity rule: odd steps take second, even steps
// first. Pick(1, 2, 3) is 3, as is the slider's value at step 1.
int Pick(int step, int first, int second)
{
    return step % 2 ? second : first;
}

const Mode& ModeAt(int index)
{
    // Built on the first call and shared by later runs. The position in the list is the benchmark
    // argument, so a new entry also needs a wider DenseRange and a new number in the list above
    // the registration. Slide moves one control only; the constants in the library calls, such as
    // radius 1, must therefore match what the dialog's other controls hold.
    static const std::vector<Mode> modes = {
        {Make<CDlgRadius>(CDlgRadius::Mean), Slide(5807, 2, 3),
         [](const ImageFilter& f, int s) { return f.ApplyMean(Pick(s, 2, 3)); }},
        {Make<CDlgRadius>(CDlgRadius::Minimum), Slide(5807, 2, 3),
         [](const ImageFilter& f, int s) { return f.ApplyMinimum(Pick(s, 2, 3)); }},
        {Make<CDlgRadius>(CDlgRadius::Maximum), Slide(5807, 2, 3),
         [](const ImageFilter& f, int s) { return f.ApplyMaximum(Pick(s, 2, 3)); }},
        {Make<CDlgRadius>(CDlgRadius::Median), Slide(5807, 2, 3),
         [](const ImageFilter& f, int s) { return f.ApplyMedian(Pick(s, 2, 3)); }},
        {Make<CDlgRadiusThreshold>(CDlgRadiusThreshold::LocalAveraging), Slide(5808, 400, 500),
         [](const ImageFilter& f, int s) { return f.ApplyLocalAveraging(1, Pick(s, 400, 500)); }},
        {Make<CDlgRadiusThreshold>(CDlgRadiusThreshold::DustAndScratches), Slide(5808, 40, 50),
         [](const ImageFilter& f, int s) { return f.ApplyDustAndScratches(1, Pick(s, 40, 50)); }},
        {Make<CDlgRadiusAmountThreshold>(0), Slide(5809, 150, 200),
         [](const ImageFilter& f, int s) { return f.ApplyUnsharpMask(1, Pick(s, 150, 200), 0); }},
        {Make<CDlgAmount>(0), Slide(5809, 40, 60),
         [](const ImageFilter& f, int s) { return f.ApplyEdgeEnhance(Pick(s, 40, 60)); }},
        {[](CDicomSeries* series) { return std::unique_ptr<CDlgFilterPreviewBase>(std::make_unique<CDlgSimpleMask>(0, series, nullptr)); },
         [](CDlgFilterPreviewBase& dialog, int step) {
             // The cast is valid because this entry's own factory creates a CDlgSimpleMask.
             auto& mask = static_cast<CDlgSimpleMask&>(dialog);
             mask.Cell(3, 3)->setText(QString::number(Pick(step, 8, 9)));
         },
         [](const ImageFilter& f, int s) {
             // The kernel below takes pointers to these statics. They keep their values between
             // calls, so the cells are cleared before the 3 x 3 block is written.
             static int cells[49];
             static int divisor, offset;
             std::fill(std::begin(cells), std::end(cells), 0);
             for (int dx = -1; dx <= 1; ++dx)
                 for (int dy = -1; dy <= 1; ++dy)
                     cells[ConvolutionKernel::CellIndex(dx, dy)] = -1;
             // With eight neighbours of -1, a centre of 8 makes the cells add up to 0 and a centre
             // of 9 makes them add up to 1.
             cells[ConvolutionKernel::CellIndex(0, 0)] = Pick(s, 8, 9);
             divisor = Pick(s, 1, 1);
             offset = 0;
             ConvolutionKernel kernel;
             kernel.m_nRadius = 1;
             kernel.m_nCount = 1;
             kernel.m_pCells = cells;
             kernel.m_pDivisors = &divisor;
             kernel.m_pOffsets = &offset;
             return f.ApplyKernels(kernel);
         }},
    };
    // The index is not range-checked; it must be 0 to 8.
    return modes[size_t(index)];
}

// Each iteration times both paths on the same frame and view with separate clock readings. The
// benchmark's own time per iteration covers the two together, so the comparison is in the
// counters.
void BM_PreviewAgainstLibrary(benchmark::State& state)
{
    const Mode& mode = ModeAt(int(state.range(0)));
    auto series = Frame512();
    CDicomFrame& frame = *series->GetCurrentFrame();
    // Kept so that the frame's own image can be put back after each library measurement.
    MCImage* own = frame.GetImage();
    FrameView view(frame);
    // A hidden widget ignores repaint(), so the view is shown, and its pending events handled,
    // before anything is timed.
    view.show();
    QApplication::processEvents();
    auto dialog = mode.make(series.get());
    dialog->InitDialog();
    // Other dialogs give a null cast and skip this. The loop writes -1 to the centre cell as well,
    // which the change function overwrites with 8 or 9 in every iteration.
    if (auto* mask = dynamic_cast<CDlgSimpleMask*>(dialog.get()))
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                mask->Cell(3 + dy, 3 + dx)->setText(QStringLiteral("-1"));

    double previewNs = 0, libraryNs = 0;
    int step = 0;
    for (auto _ : state) {
        // Incremented first, so the first iteration is step 1 and uses the second value of each
        // pair.
        ++step;
        // The library on the frame, then one repaint of what it made.
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<MCImage> direct = mode.library(ImageFilter::ImageFilterMasked(own, &frame.m_Region), step);
        // The frame now points at an image that direct owns, so the pointer must be put back
        // before direct is released.
        frame.m_pImage = direct.get();
        frame.DropDisplayBitmap();
        // repaint() paints before it returns, whereas update() would only queue the work and leave
        // it out of the reading.
        view.repaint();
        libraryNs += double(clock.nsecsElapsed());
        // Restoring comes after the clock is read, so it is not charged to the library. Dropping
        // the bitmap again keeps the library's picture from being shown for the frame's own image.
        frame.m_pImage = own;
        frame.DropDisplayBitmap();
        direct.reset();

        // The dialog: the parameter changed, Preview, the repaint.
        clock.restart();
        // Same step as the library call above, hence the same parameter value.
        mode.change(*dialog, step);
        dialog->OnBnClickedPreview();
        view.repaint();
        previewNs += double(clock.nsecsElapsed());
    }
    // Closed after the loop, so its cost is not measured. The dialog is declared last and so is
    // destroyed before the view and the series it was given.
    dialog->reject();
    const double iterations = double(state.iterations());
    // Nanosecond totals become milliseconds per iteration: 400,000,000 ns over 20 iterations is 20
    // ms.
    const double previewMs = previewNs / iterations / 1e6, libraryMs = libraryNs / iterations / 1e6;
    state.counters["preview_ms"] = previewMs;
    state.counters["library_repaint_ms"] = libraryMs;
    state.counters["ratio"] = previewMs / libraryMs;
    // With a library time of 10 ms, a preview of up to 15 ms meets the target.
    state.counters["target_met"] = previewMs <= 1.5 * libraryMs ? 1 : 0;
}
// 0 mean, 1 minimum, 2 maximum, 3 median, 4 local averaging, 5 dust and scratches, 6 unsharp
// mask, 7 edge enhancement, 8 simple mask.
BENCHMARK(BM_PreviewAgainstLibrary)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the choice has to come
    // first.
    guibench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
