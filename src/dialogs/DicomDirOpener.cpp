/*
 * Opens the chosen series of a study one after another while a progress box shows how far it is
 * and lets the user stop.
 */
#include "dialogs/DicomDirOpener.h"

#include "dialogs/OpenSeriesProgress.h"

void OpenStudySeriesWithProgress(MCDicomDirOpener& opener, const CDicomDir& dicomDir, int patient, int study,
                                 const std::vector<int>& slots, int count, const QString& firstText)
{
    opener.BeginPumpedLoop();
    {
        // The inner scope destroys the box before EndPumpedLoop is called.
        MCDlgOpenSeriesProgress box(opener.MainWindow());
        box.show();
        if (!firstText.isEmpty())
            box.SetText(firstText);
        box.SetRange(0, count);
        box.SetPosition(0);
        int n = 0;
        for (const int slot : slots) {
            if (box.m_bCancel)
                break;
            ++n;
            box.SetPosition(n);
            box.SetText(QString::asprintf("Opening series %d from %d...", n, count));
            // Cancel may have been pressed while the box was updated, so it is checked again
            // before the series opens.
            if (box.m_bCancel)
                break;
            opener.OpenSeries(dicomDir, patient, study, slot);
        }
    }
    opener.EndPumpedLoop();
}
