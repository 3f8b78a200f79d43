/*
 * Shows the header dialog in one of two forms, editable over the whole series or for the current
 * frame's file alone, and does nothing without a series.
 */
#include "app/FileHeaderCommand.h"

#include "app/OrvekDicomDoc.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "ui/AppServices.h"
#include "ui/MCPrompter.h"

void OpenFileHeader(COrvekDicomDoc& document, bool controlHeld)
{
    CDicomSeries* series = document.GetSeriesAtCurrentIndex();
    if (!series)
        return;
    QWidget* parent = AppServices().MainWindow();
    if (controlHeld) {
        // The editable form: OK carries the edits into every file of the series.
        CDlgDicomHeader header(CDlgDicomHeader::kFileHeaderHelpId, series, 1, parent);
        header.m_bEditable = 1;
        RunModalDialog(header);
        return;
    }
    // Without a current frame the dialog is still shown, with a null file.
    const CDicomFrame* frame = series->GetCurrentFrame();
    CDlgDicomHeader header(frame ? frame->m_pFile : nullptr, parent);
    RunModalDialog(header);
}
