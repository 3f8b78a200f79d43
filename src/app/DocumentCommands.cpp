/*
 * Binds command ids to actions of the document, each mostly with an update rule that says whether
 * the command is enabled and checked. The handlers and rules are lambdas that hold a pointer to
 * the document and ask it for its state when they are called, so nothing has to be registered
 * again when the series change. Groups of similar commands are registered from small tables in
 * loops. The document has to outlive the use of the table, since the lambdas keep pointers and
 * references into it.
 */
#include "app/DocumentCommands.h"

#include "app/FileHeaderCommand.h"
#include "app/FilterDialogCommands.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "series/DicomSeries.h"
#include "series/SeriesFrames.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/UserOptions.h"
#include "views/SeriesView.h"

#include <QGuiApplication>

namespace {

// The filters that ask for nothing, by command.
const struct {
    int id;
    // A pointer to a member function that is handed to the document's RunFilter. The FrameScope it
    // takes is not chosen in this table.
    void (CDicomSeries::*filter)(FrameScope);
} kFilters[] = {
    {cmd::FilterBlur, &CDicomSeries::Blur},
    {cmd::FilterBlurMore, &CDicomSeries::BlurMore},
    {cmd::FilterGaussianBlur, &CDicomSeries::GaussianBlur},
    {cmd::FilterSharpen, &CDicomSeries::Sharpen},
    {cmd::FilterSharpenMore, &CDicomSeries::SharpenMore},
    {cmd::FilterEnhanceFocus, &CDicomSeries::EnhanceFocus},
    {cmd::FilterLaplacian, &CDicomSeries::Laplacian},
    {cmd::FilterLaplacianOfGaussian, &CDicomSeries::LaplacianOfGaussian},
    {cmd::FilterPrewitt, &CDicomSeries::Prewitt},
    {cmd::FilterSobel, &CDicomSeries::Sobel},
    {cmd::FilterKirsch, &CDicomSeries::Kirsch},
    {cmd::FilterEnhanceEdgesLaplacian, &CDicomSeries::EnhanceEdgesLaplacian},
    {cmd::FilterEnhanceEdgesPrewitt, &CDicomSeries::EnhanceEdgesPrewitt},
    {cmd::FilterEnhanceEdgesSobel, &CDicomSeries::EnhanceEdgesSobel},
    {cmd::FilterEnhanceEdgesKirsch, &CDicomSeries::EnhanceEdgesKirsch},
};

} // namespace

void RegisterDocumentCommands(CCommandTable& table, COrvekDicomDoc& document)
{
    COrvekDicomDoc* doc = &document;
    // Turns a yes-or-no condition into an update rule that never shows a check mark. The condition
    // is copied into the rule and evaluated at each call.
    auto enabledWhen = [](auto condition) { return [condition] { return CommandState{condition(), false}; }; };
    // A series alone is not enough: its current frame must have an image as well.
    auto hasCurrentImage = enabledWhen([doc] {
        const CDicomSeries* s = doc->GetCurrentSeries();
        return s && CurrentFrameHasImage(*s);
    });
    // The rule keeps a reference to the flag and reads its present value at each call. Pass it
    // only a flag that lives as long as the document, never a temporary.
    auto checked = [](const bool& flag) { return [&flag] { return CommandState{true, flag}; }; };

    // Close, the apply-to-range switches (remembered in the options), navigation, the frame's
    // own window, synchronisation.
    table.SetHandler(cmd::FileClose, [doc] { doc->CloseCurrentSeries(); },
                     enabledWhen([doc] { return doc->GetSeriesAtCurrentIndex() != nullptr; }));
    table.SetHandler(cmd::FileCloseAll, [doc] { doc->CloseAllSeries(); },
                     enabledWhen([doc] { return doc->GetSeriesCount() > 0; }));
    // Makes a handler that flips the document's flag and copies the new value to the matching
    // option. The options are looked up when the command runs, and without them the flag still
    // flips.
    auto applySwitch = [](bool& flag, bool CUserOptions::*option) {
        return [&flag, option] {
            flag = !flag;
            if (g_pOptions)
                g_pOptions->*option = flag;
        };
    };
    table.SetHandler(cmd::EditAnnotationActions,
                     applySwitch(doc->m_bApplyAnnotationsToRange, &CUserOptions::m_bApplyAnnotationsToRange),
                     checked(doc->m_bApplyAnnotationsToRange), true);
    table.SetHandler(cmd::EditZoomActions, applySwitch(doc->m_bApplyZoomToRange, &CUserOptions::m_bApplyZoomToRange),
                     checked(doc->m_bApplyZoomToRange), true);
    table.SetHandler(cmd::ImageFirstImage, [doc] { doc->GoToFirstFrame(); }, hasCurrentImage);
    table.SetHandler(cmd::ImagePreviousImage, [doc] { doc->GoToPreviousFrame(); }, hasCurrentImage);
    table.SetHandler(cmd::ImageNextImage, [doc] { doc->GoToNextFrame(); }, hasCurrentImage);
    table.SetHandler(cmd::ImageLastImage, [doc] { doc->GoToLastFrame(); }, hasCurrentImage);
    // Registered without an update rule, unlike the navigation commands above.
    table.SetHandler(cmd::ImageDefaultWindow, [doc] { doc->ResetWindow(); });
    // The two synchronisation switches change only the document's flags; unlike the apply-to-range
    // switches they are not copied to the options here.
    table.SetHandler(cmd::ViewSynchronizedSeriesFrames, [doc] { doc->m_bSyncFrames = !doc->m_bSyncFrames; },
                     checked(doc->m_bSyncFrames), true);
    table.SetHandler(cmd::ViewSynchronizedSeriesLevelWindow, [doc] { doc->m_bSyncLevelWindow = !doc->m_bSyncLevelWindow; },
                     checked(doc->m_bSyncLevelWindow), true);

    // The flag is not flipped here but left to the document's own handler, and the rule only
    // reports the result as a check mark.
    table.SetHandler(cmd::EditProcessingActions, [doc] { doc->OnEditProcessingActions(); },
                     [doc] { return CommandState{true, doc->m_bApplyProcessingToRange}; }, true);

    const struct {
        int id;
        void (COrvekDicomDoc::*handler)();
    } imageCommands[] = {
        {cmd::ImageRotate90Left, &COrvekDicomDoc::OnImageRotate90Left},  {cmd::ImageRotate90Right, &COrvekDicomDoc::OnImageRotate90Right},
        {cmd::ImageRotate180, &COrvekDicomDoc::OnImageRotate180},     {cmd::ImageFlipHorizontal, &COrvekDicomDoc::OnImageFlipHorizontal},
        {cmd::ImageFlipVertical, &COrvekDicomDoc::OnImageFlipVertical},  {cmd::ImageInvertIntensity, &COrvekDicomDoc::OnImageInvertIntensity},
    };
    // The table is local and gone once registration returns, so each lambda takes its own copy of
    // the member pointer instead of a reference to the entry.
    for (const auto& command : imageCommands)
        table.SetHandler(command.id, [doc, handler = command.handler] { (doc->*handler)(); }, hasCurrentImage);

    // With a single frame there is no order to invert, so more than one is required.
    table.SetHandler(cmd::ImageInvertFrameOrder, [doc] { doc->OnImageInvertFrameOrder(); }, enabledWhen([doc] {
        const CDicomSeries* s = doc->GetCurrentSeries();
        return s && s->GetFrameCount() > 1;
    }));

    // The palette ids are consecutive: palette 3 answers to kFirstPalette + 3. The index is
    // captured by value because the loop variable changes and then goes away.
    for (int palette = 0; palette < cmd::kPaletteCount; ++palette)
        table.SetHandler(cmd::kFirstPalette + palette, [doc, palette] { doc->OnImagePalette(palette); },
                         enabledWhen([doc] { return doc->CanApplyPalette(); }));

    table.SetHandler(cmd::EditUndo, [doc] { doc->OnEditUndo(); }, enabledWhen([doc] { return doc->CanUndo(); }));
    table.SetHandler(cmd::EditRedo, [doc] { doc->OnEditRedo(); }, enabledWhen([doc] { return doc->CanRedo(); }));

    // The Ctrl key is read at the moment the command runs, so one command id serves both forms of
    // the header dialog.
    table.SetHandler(cmd::ViewFileHeader,
                     [doc] { OpenFileHeader(*doc, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); },
                     enabledWhen([doc] { return doc->GetCurrentSeries() != nullptr; }));

    table.SetHandler(cmd::FileRevert, [doc] { doc->OnFileRevert(); },
                     enabledWhen([doc] { return doc->GetSeriesAtCurrentIndex() != nullptr; }));

    for (int unit = 0; unit < 4; ++unit) {
        // The first three units have consecutive ids, so unit 2 is OptionsUnitsPixels + 2. Unit 3
        // has an id of its own outside that run.
        const int id = unit == 3 ? cmd::OptionsUnitsRegion : cmd::OptionsUnitsPixels + unit;
        table.SetHandler(id, [doc, unit] { doc->OnOptionsMeasurementUnit(unit); }, [doc, unit] {
            // Enabling is the document's decision, while the check mark compares the series' unit
            // with this one; without a series no unit is checked.
            const CDicomSeries* s = doc->GetSeriesAtCurrentIndex();
            return CommandState{doc->CanSetMeasurementUnit(unit), s && s->m_nMeasurementUnit == unit};
        }, true);
    }

    using Step = COrvekDicomDoc::RegionStep;
    const struct {
        int id;
        Step step;
    } regionCommands[] = {{cmd::ViewFirstUsRegion, Step::First}, {cmd::ViewPreviousUsRegion, Step::Previous}, {cmd::ViewNextUsRegion, Step::Next}, {cmd::ViewLastUsRegion, Step::Last}};
    // The step is copied into both the handler and the rule, so each command is enabled according
    // to its own direction.
    for (const auto& command : regionCommands)
        table.SetHandler(command.id, [doc, step = command.step] { doc->OnViewUltrasoundRegion(step); },
                         enabledWhen([doc, step = command.step] { return doc->CanStepUltrasoundRegion(step); }));

    const struct {
        int id;
        int mode;
    } movies[] = {{cmd::MoviePlay, COrvekDicomDoc::MoviePlay},
                  {cmd::MoviePlayReverse, COrvekDicomDoc::MoviePlayReverse},
                  {cmd::MoviePlayLoop, COrvekDicomDoc::MoviePlayLoop},
                  {cmd::MoviePlaySweep, COrvekDicomDoc::MoviePlaySweep},
                  {cmd::MoviePlayFastForward, COrvekDicomDoc::MoviePlayFastForward}};
    // One rule is shared by the play commands and Rewind, so they are enabled and disabled
    // together.
    auto canPlay = enabledWhen([doc] { return doc->CanPlayMovie(); });
    for (const auto& movie : movies)
        table.SetHandler(movie.id, [doc, mode = movie.mode] { doc->PlayMovie(mode); }, canPlay);
    table.SetHandler(cmd::MovieRewind, [doc] { doc->OnMovieRewind(); }, canPlay);

    // All the filters share one condition, and RunFilter receives the member pointer of the chosen
    // entry.
    for (const auto& entry : kFilters)
        table.SetHandler(entry.id, [doc, filter = entry.filter] { doc->RunFilter(filter); },
                         enabledWhen([doc] { return doc->CanFilter(); }));
    RegisterFilterDialogCommands(table, document);

    // The rule asks only for an open series, so the handler looks the view up itself and does
    // nothing when there is none.
    table.SetHandler(cmd::ViewSynchronizeFieldOfView, [doc] {
        if (CSeriesView* view = doc->FindSeriesView())
            COrvekDicomDoc::SynchronizeFieldOfView(*view);
    }, enabledWhen([doc] { return doc->GetSeriesCount() > 0; }));
}
