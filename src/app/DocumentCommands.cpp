#include "app/DocumentCommands.h"

#include "ui/CommandTable.h"
#include "app/OrvekDicomDoc.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"

namespace {

// The filters that ask for nothing, by command.
const struct {
    int id;
    void (CDicomSeries::*filter)();
} kFilters[] = {
    {33220, &CDicomSeries::Blur},
    {33226, &CDicomSeries::BlurMore},
    {33227, &CDicomSeries::GaussianBlur},
    {33235, &CDicomSeries::Sharpen},
    {33236, &CDicomSeries::SharpenMore},
    {33238, &CDicomSeries::EnhanceFocus},
    {33245, &CDicomSeries::Laplacian},
    {33246, &CDicomSeries::LaplacianOfGaussian},
    {33247, &CDicomSeries::Prewitt},
    {33248, &CDicomSeries::Sobel},
    {33249, &CDicomSeries::Kirsch},
    {33256, &CDicomSeries::EnhanceEdgesLaplacian},
    {33257, &CDicomSeries::EnhanceEdgesPrewitt},
    {33258, &CDicomSeries::EnhanceEdgesSobel},
    {33259, &CDicomSeries::EnhanceEdgesKirsch},
};

} // namespace

void RegisterDocumentCommands(CCommandTable& table, COrvekDicomDoc& document)
{
    COrvekDicomDoc* doc = &document;
    auto enabledWhen = [](auto condition) { return [condition] { return CommandState{condition(), false}; }; };
    auto hasCurrentImage = enabledWhen([doc] {
        const CDicomSeries* s = doc->GetCurrentSeries();
        return s && CurrentFrameHasImage(*s);
    });

    table.SetHandler(32798, [doc] { doc->OnEditProcessingActions(); },
                     [doc] { return CommandState{true, doc->m_bApplyProcessingToRange}; }, true);

    const struct {
        int id;
        void (COrvekDicomDoc::*handler)();
    } imageCommands[] = {
        {32897, &COrvekDicomDoc::OnImageRotate90Left},  {32898, &COrvekDicomDoc::OnImageRotate90Right},
        {32899, &COrvekDicomDoc::OnImageRotate180},     {32900, &COrvekDicomDoc::OnImageFlipHorizontal},
        {32901, &COrvekDicomDoc::OnImageFlipVertical},  {32870, &COrvekDicomDoc::OnImageInvertIntensity},
    };
    for (const auto& command : imageCommands)
        table.SetHandler(command.id, [doc, handler = command.handler] { (doc->*handler)(); }, hasCurrentImage);

    table.SetHandler(33194, [doc] { doc->OnImageInvertFrameOrder(); }, enabledWhen([doc] {
        const CDicomSeries* s = doc->GetCurrentSeries();
        return s && s->GetFrameCount() > 1;
    }));

    for (int palette = 0; palette < kPaletteCount; ++palette)
        table.SetHandler(kFirstPaletteCommand + palette, [doc, palette] { doc->OnImagePalette(palette); },
                         enabledWhen([doc] { return doc->CanApplyPalette(); }));

    table.SetHandler(57643, [doc] { doc->OnEditUndo(); }, enabledWhen([doc] { return doc->CanUndo(); }));
    table.SetHandler(57644, [doc] { doc->OnEditRedo(); }, enabledWhen([doc] { return doc->CanRedo(); }));

    table.SetHandler(33070, [doc] { doc->OnFileRevert(); },
                     enabledWhen([doc] { return doc->GetSeriesAtCurrentIndex() != nullptr; }));

    for (int unit = 0; unit < 4; ++unit) {
        const int id = unit == 3 ? 32984 : 32980 + unit;
        table.SetHandler(id, [doc, unit] { doc->OnOptionsMeasurementUnit(unit); }, [doc, unit] {
            const CDicomSeries* s = doc->GetSeriesAtCurrentIndex();
            return CommandState{doc->CanSetMeasurementUnit(unit), s && s->m_nMeasurementUnit == unit};
        }, true);
    }

    using Step = COrvekDicomDoc::RegionStep;
    const struct {
        int id;
        Step step;
    } regionCommands[] = {{33093, Step::First}, {33094, Step::Previous}, {33095, Step::Next}, {33096, Step::Last}};
    for (const auto& command : regionCommands)
        table.SetHandler(command.id, [doc, step = command.step] { doc->OnViewUltrasoundRegion(step); },
                         enabledWhen([doc, step = command.step] { return doc->CanStepUltrasoundRegion(step); }));

    const struct {
        int id;
        int mode;
    } movies[] = {{33100, COrvekDicomDoc::MoviePlay},
                  {33102, COrvekDicomDoc::MoviePlayReverse},
                  {33104, COrvekDicomDoc::MoviePlayLoop},
                  {33106, COrvekDicomDoc::MoviePlaySweep},
                  {33108, COrvekDicomDoc::MoviePlayFastForward}};
    auto canPlay = enabledWhen([doc] { return doc->CanPlayMovie(); });
    for (const auto& movie : movies)
        table.SetHandler(movie.id, [doc, mode = movie.mode] { doc->PlayMovie(mode); }, canPlay);
    table.SetHandler(33109, [doc] { doc->OnMovieRewind(); }, canPlay);

    for (const auto& entry : kFilters)
        table.SetHandler(entry.id, [doc, filter = entry.filter] { doc->RunFilter(filter); },
                         enabledWhen([doc] { return doc->CanFilter(); }));
}
