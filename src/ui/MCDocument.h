#pragma once
// What every window knows of the document: the series it shows, the navigation and the
// level-window it asks for, and the broadcasts it listens to. The document tells, the windows
// listen: a view connects to these signals in its constructor and never calls the document's
// owner. The signals are sent in the order the document's operations describe; a listener
// connected earlier hears them first.
#include "series/FrameScope.h"

#include <QObject>
#include <QPointer>
#include <vector>

class CDicomSeries;
class CImageView;

class MCDocument : public QObject {
    Q_OBJECT
public:
    // --- Series.
    // The series most commands act on; null when none.
    virtual CDicomSeries* GetCurrentSeries() const = 0;
    // A loaded series, or the scout, coronal or sagittal series one of them links; null when none.
    virtual CDicomSeries* FindSeriesById(int id) const = 0;
    // The loaded series in list order; null outside 0..count-1.
    virtual int GetSeriesCount() const = 0;
    // The entry at the current index, whatever view is shown (the multiplanar view's planes
    // all come from it); null when none.
    virtual CDicomSeries* GetSeriesAtCurrentIndex() const = 0;
    virtual CDicomSeries* GetSeries(int index) const = 0;
    // Makes a series current (by list position, -1 for none, or by serial id) and tells the
    // views; the status bar follows, with the thumbnails when asked.
    virtual void SetCurrentSeries(int index, bool updateThumbnails) = 0;
    virtual void SetCurrentSeriesById(int id, bool updateThumbnails) = 0;
    // Closes one loaded series (deferred while a pumped loop runs).
    virtual void CloseSeries(int index) = 0;
    // The coronal and sagittal volumes of the current series while the multiplanar view is
    // shown (again only when forced).
    virtual void BuildMprVolumes(bool force) = 0;

    // --- Frames and level-window (centre and width in modality units).
    virtual void GoToFirstFrame() = 0;
    virtual void GoToPreviousFrame() = 0;
    virtual void GoToNextFrame() = 0;
    virtual void GoToLastFrame() = 0;
    // Moves the current frame and repaints nothing (the caller repaints).
    virtual void SetCurrentFrame(int index) = 0;
    virtual void ApplyWindow(int centre, int width) = 0;
    // The frames a selection or an annotation acts on ("Apply Selection To Range", "Apply
    // Annotations To Range" of Edit > Apply To All Frames).
    virtual FrameScope SelectionScope() const = 0;
    virtual FrameScope AnnotationScope() const = 0;
    // Zoom acts on every tile ("Zoom Actions" of Edit > Apply To All Frames).
    virtual bool AppliesZoomToRange() const = 0;

    // --- Broadcasts the windows may ask for.
    // Keeps the current frame inside every image view's tiles and repaints; then the frame
    // position of the status bar.
    virtual void RefreshImageViews() = 0;
    // The same for the status bar's own frame controls: the views only.
    virtual void RefreshImageViewsNoStatus() = 0;
    // Every view repaints.
    void RedrawAllViews() { Q_EMIT RedrawRequested(); }
    // The status bar in step with the series and frame (slider range and position, number).
    void UpdateStatus(bool updateThumbnails) { Q_EMIT StatusChanged(updateThumbnails); }

    // Every image view appends itself as it is made; entries are never removed (not owned):
    // the entry of a view that was destroyed reads null.
    void RegisterView(QObject* view) { m_Views.emplace_back(view); }
    std::vector<QPointer<QObject>> m_Views;

Q_SIGNALS:
    // A series entered or left the list (its serial id).
    void SeriesAdded(int id);
    void SeriesRemoved(int id);
    // The current series changed (or none is current any more): the views refit.
    void CurrentSeriesChanged();
    // The current frame moved (or the views must show it again): each image view keeps the
    // frame of the given series inside its tiles and repaints.
    void CurrentFrameChanged(const CDicomSeries* series);
    // The frame slider and the frame number follow the current frame.
    void FramePositionChanged();
    // Level-window values changed in at least one series.
    void WindowChanged();
    // The pixels, geometry or palette of the current series changed.
    void ImageEdited();
    // Repaint, new layout with a fit, the tool cursor over the given series.
    void RedrawRequested();
    void RelayoutRequested();
    void ToolCursorRequested(CDicomSeries* series);
    // The status bar and panes catch up with series and frame.
    void StatusChanged(bool updateThumbnails);
};
