/*
 * Runs the filters that need parameters, all through RunFilterDialog. Each command has a row with
 * two functions: one makes the preview dialog, the other reads the values from the closed dialog
 * and calls the series operation. Dialog and With build these functions for a given dialog class,
 * so a new filter usually needs only a new row. The series is changed by the apply function only
 * after OK.
 */
#include "app/FilterDialogCommands.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomDoc.h"
#include "dialogs/CDlgFilterParameters.h"
#include "dialogs/CDlgSimpleMask.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"

#include <functional>

namespace {

using MakeDialog = std::function<std::unique_ptr<CDlgFilterPreviewBase>(int helpId, CDicomSeries*, COrvekDicomDoc&)>;
using ApplyFilter = std::function<void(CDicomSeries&, FrameScope, const CDlgFilterPreviewBase&)>;

// The help topic of each dialog is that of the command opening it.
constexpr int HelpIdOf(int command)
{
    // Adds 65536 to the command id, so command 100 has help id 65636.
    return 0x10000 + command;
}

void RunFilterDialog(COrvekDicomDoc& doc, int command, const MakeDialog& make, const ApplyFilter& apply)
{
    CDicomSeries* series = doc.GetCurrentSeries();
    // Series flagged m_bOnDemand are refused. The range check comes last because it needs a series
    // and should not run for one that is refused anyway.
    if (!series || series->m_bOnDemand || !doc.CheckProcessingRange(*series))
        return;
    // Owned here until the function returns, because the apply function reads the values from the
    // dialog after it has closed.
    const std::unique_ptr<CDlgFilterPreviewBase> dialog = make(HelpIdOf(command), series, doc);
    const bool ok = RunModalDialog(*dialog) == IDOK;
    if (ok) {
        CWaitCursor wait;
        // The scope is asked for after the dialog has closed, so it follows the processing switch
        // as it stands then. The volumes are rebuilt afterwards, from the filtered frames.
        apply(*series, doc.ProcessingScope(), *dialog);
        doc.BuildMprVolumes(true);
    }
    // The preview may have changed what was shown.
    doc.RedrawAllViews();
    // Sent last, once the data, the volumes and the views are up to date, and not at all after a
    // cancel.
    if (ok)
        Q_EMIT doc.ImageEdited();
}

// A dialog of class D with its caption and mode.
template <typename D>
MakeDialog Dialog(const char* caption, int mode)
{
    // Only the pointer to the caption is captured and it is read when the dialog is made, so it
    // must be a string literal or live just as long.
    return [caption, mode](int helpId, CDicomSeries* series, COrvekDicomDoc& doc) {
        auto dialog = std::make_unique<D>(helpId, series, &doc, doc.m_pMainFrame);
        dialog->m_strCaption = QString::fromLatin1(caption);
        dialog->m_nMode = mode;
        return std::unique_ptr<CDlgFilterPreviewBase>(std::move(dialog));
    };
}

// The series operation with the values a dialog of class D returned.
template <typename D, typename F>
ApplyFilter With(F operation)
{
    // The cast is not checked at run time: the class given to With must be the class of the dialog
    // that the same row makes.
    return [operation](CDicomSeries& series, FrameScope scope, const CDlgFilterPreviewBase& dialog) {
        operation(series, scope, static_cast<const D&>(dialog));
    };
}

} // namespace

void RegisterFilterDialogCommands(CCommandTable& table, COrvekDicomDoc& document)
{
    using R = CDlgRadius;
    using RT = CDlgRadiusThreshold;
    using RAT = CDlgRadiusAmountThreshold;
    const struct {
        int id;
        MakeDialog make;
        ApplyFilter apply;
    } commands[] = {
        {cmd::FilterSmoothing, Dialog<R>("Smoothing", R::Mean),
         With<R>([](CDicomSeries& s, FrameScope f, const R& d) { s.Smooth(f, d.m_nRadius); })},
        {cmd::FilterMinMask, Dialog<R>("Min Mask", R::Minimum),
         With<R>([](CDicomSeries& s, FrameScope f, const R& d) { s.MinMask(f, d.m_nRadius); })},
        {cmd::FilterMedianMask, Dialog<R>("Median Mask", R::Median),
         With<R>([](CDicomSeries& s, FrameScope f, const R& d) { s.MedianMask(f, d.m_nRadius); })},
        {cmd::FilterMaxMask, Dialog<R>("Max Mask", R::Maximum),
         With<R>([](CDicomSeries& s, FrameScope f, const R& d) { s.MaxMask(f, d.m_nRadius); })},
        {cmd::FilterLocalAveraging, Dialog<RT>("Local Averaging", RT::LocalAveraging),
         With<RT>([](CDicomSeries& s, FrameScope f, const RT& d) { s.LocalAverage(f, d.m_nRadius, d.m_nThreshold); })},
        {cmd::FilterDustAndScratches, Dialog<RT>("Dust And Scratches", RT::DustAndScratches),
         With<RT>([](CDicomSeries& s, FrameScope f, const RT& d) { s.DustAndScratches(f, d.m_nRadius, d.m_nThreshold); })},
        {cmd::FilterUnsharpMask, Dialog<RAT>("Unsharp Mask", 0),
         With<RAT>([](CDicomSeries& s, FrameScope f, const RAT& d) { s.UnsharpMask(f, d.m_nRadius, d.m_nAmount, d.m_nThreshold); })},
        {cmd::FilterAdjustEdgeEnhancement, Dialog<CDlgAmount>("Adjust Edge Enhancement", 0),
         With<CDlgAmount>([](CDicomSeries& s, FrameScope f, const CDlgAmount& d) { s.AdjustEdgeEnhancement(f, d.m_nAmount); })},
        // The mask dialog has its own caption; its kernel lives until the dialog goes.
        {cmd::FilterSimpleMask,
         [](int helpId, CDicomSeries* series, COrvekDicomDoc& doc) {
             // Built directly instead of through Dialog, which would set a caption and a mode.
             return std::unique_ptr<CDlgFilterPreviewBase>(std::make_unique<CDlgSimpleMask>(helpId, series, &doc, doc.m_pMainFrame));
         },
         With<CDlgSimpleMask>([](CDicomSeries& s, FrameScope f, const CDlgSimpleMask& d) { s.SimpleMask(f, &d.m_Kernel); })},
    };
    COrvekDicomDoc* doc = &document;
    // The rows are local to this function, so the id and both functions are copied into the
    // handler.
    for (const auto& command : commands)
        table.SetHandler(command.id,
                         [doc, id = command.id, make = command.make, apply = command.apply] {
                             RunFilterDialog(*doc, id, make, apply);
                         },
                         [doc] { return CommandState{doc->CanFilter(), false}; });
}
