#pragma once
// How the open dialogs of a DICOMDIR hand a series to the document, and the progress loop they
// share: the series opened one by one behind the "Open Series" box, whose Cancel stops before
// the next one. The box pumps events, so the owner is told when such a loop begins and ends
// (the document defers closing series until then).
#include <QString>
#include <vector>

class CDicomDir;
class QWidget;

class MCDicomDirOpener {
public:
    virtual ~MCDicomDirOpener() = default;
    virtual void OpenSeries(const CDicomDir& dicomDir, int patient, int study, int series) = 0;
    virtual void BeginPumpedLoop() {}
    virtual void EndPumpedLoop() {}
    // The window that owns the progress box.
    virtual QWidget* MainWindow() const { return nullptr; }
};

// Opens the series slots of one study in turn behind the progress box (range 0..count, first
// text firstText unless empty); the box's text counts "Opening series n from count...".
void OpenStudySeriesWithProgress(MCDicomDirOpener& opener, const CDicomDir& dicomDir, int patient, int study,
                                 const std::vector<int>& slots, int count, const QString& firstText);
