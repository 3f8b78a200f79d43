#pragma once
// The single document: every loaded series (owned), the current one, frame navigation with
// synchronisation, level-window application, and the broadcasts that tell the image views
// what to do. Views keep series ids, never pointers, and find a series again with
// FindSeriesById. Loading and navigation show no message box; their callers report failures.
// The commands (OrvekDicomDocCommands.cpp, OrvekDicomDocSeriesCommands.cpp,
// OrvekDicomDocMovie.cpp) change a series and then refresh the views; the one message they
// show is the frame-range stop message.
#include "series/FrameScope.h"
#include "ui/MCDocument.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomSeries;
class CFilePrefetch;
class CImageView;
class CMainFrame;
class MCMovieClock;
class COrvekDicomView;
class CSeriesView;

// The broadcasts are the signals of MCDocument: the views, the tab view and the main frame
// connect to them; the document calls none of them.
class COrvekDicomDoc : public MCDocument {
public:
    COrvekDicomDoc();
    ~COrvekDicomDoc() override;
    COrvekDicomDoc(const COrvekDicomDoc&) = delete;
    COrvekDicomDoc& operator=(const COrvekDicomDoc&) = delete;

    // --- Series list.
    CDicomSeries* GetSeries(int index) const override;
    int GetSeriesCount() const override { return static_cast<int>(m_Series.size()); }
    // The series most commands act on (the entry at the current index); null when none.
    CDicomSeries* GetCurrentSeries() const override;
    // The series at the current index, whatever view is shown.
    CDicomSeries* GetSeriesAtCurrentIndex() const override { return GetSeries(m_nCurrentSeries); }
    CDicomSeries* FindSeriesById(int id) const override;
    int IndexOfSeriesId(int id) const;
    void SetCurrentSeries(int index, bool updateThumbnails) override;
    void SetCurrentSeriesById(int id, bool updateThumbnails) override;
    // The first registered series view; null when none.
    CSeriesView* FindSeriesView() const;
    // Closes one series (the current one through CloseCurrentSeries). Deferred while a pumped
    // loop runs.
    void CloseSeries(int index) override;
    void CloseCurrentSeries();  // File > Close
    void CloseAllSeries();      // File > Close All

    // --- Loading (OrvekDicomDocLoad.cpp). Each returns false, leaving no trace, when nothing
    // with an image could be loaded; none shows a message.
    // One file: DICOM, then a 16-bit TIFF, a picture, a JPEG 2000 file.
    bool OpenImageFile(const QString& path);
    // One series of a DICOMDIR tree, by the indices of its records (files that the prefetch
    // read ahead taken from it).
    bool OpenSeriesFromDicomDir(const CDicomDir& dicomDir, int patient, int study, int series,
                                CFilePrefetch* prefetch = nullptr);
    // The same for the tree of the current series, unless that series is loaded already.
    bool OpenSeriesOfCurrentDicomDir(int patient, int study, int series);
    // A CT localizer becomes the scout of the other series of its study, or the study's
    // localizer becomes the scout of a CT series.
    void LinkScoutSeries(CDicomSeries& series);
    // The coronal and sagittal volumes, built only while a multiplanar view is shown (none
    // exists yet, so this does nothing).
    void BuildMprVolumes(bool force) override;
    // The last steps of every open: tolerance, window limits, the title, the path name of the
    // first series, the list, scouts (DICOMDIR road), and the display.
    void AddLoadedSeries(std::unique_ptr<CDicomSeries> series, const QString& title, const QString& folder,
                         bool fromDicomDir = false);
    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }

    // --- Frames and level-window (centre and width in modality units).
    void GoToFirstFrame() override;
    void GoToPreviousFrame() override;
    void GoToNextFrame() override;
    void GoToLastFrame() override;
    void SetCurrentFrame(int index) override;
    void ResetWindow();
    void ApplyWindow(int centre, int width) override;
    bool AppliesZoomToRange() const override { return m_bApplyZoomToRange; }
    void ApplyWindowToSeries(int centre, int width, bool toRange);

    // --- Image commands (OrvekDicomDocCommands.cpp): each acts on the current series (nothing
    // without one) and then rebuilds the reformatted volumes and refreshes the views.
    void OnEditProcessingActions();
    void OnImageRotate90Left();
    void OnImageRotate90Right();
    void OnImageRotate180();
    void OnImageFlipHorizontal();
    void OnImageFlipVertical();
    void OnImageInvertIntensity();
    void OnImageInvertFrameOrder();
    void OnImagePalette(int palette);
    void OnEditUndo();
    void OnEditRedo();
    // A filter without parameters (a series member such as &CDicomSeries::Blur).
    void RunFilter(void (CDicomSeries::*filter)(FrameScope));
    // The update rules of those commands.
    bool CanFilter() const;
    bool CanApplyPalette() const;
    bool CanUndo() const;
    bool CanRedo() const;
    // With processing applied to the range of a series of several frames, the current frame
    // must lie inside the range; otherwise the stop message is shown and false returned.
    bool CheckProcessingRange(const CDicomSeries& series) const;
    // The frames each kind of operation acts on, from the apply-to-range switches.
    FrameScope ProcessingScope() const { return m_bApplyProcessingToRange ? FrameScope::FrameRange : FrameScope::CurrentFrame; }
    FrameScope SelectionScope() const override { return m_bApplySelectionToRange ? FrameScope::FrameRange : FrameScope::CurrentFrame; }
    FrameScope AnnotationScope() const override { return m_bApplyAnnotationsToRange ? FrameScope::FrameRange : FrameScope::CurrentFrame; }

    // --- Series commands (OrvekDicomDocSeriesCommands.cpp), on the series at the current index.
    // File > Revert: the series read again from its files (its embedded DICOMDIR record).
    void OnFileRevert();
    // Measurement units: 0 pixels, 1 millimetres, 2 centimetres, 3 ultrasound-region units;
    // millimetres and centimetres need a pixel spacing, region units an ultrasound region.
    bool CanSetMeasurementUnit(int unit) const;
    void OnOptionsMeasurementUnit(int unit);
    // The ultrasound region shown: first, previous, next or last of the current file's list.
    enum class RegionStep { First, Previous, Next, Last };
    bool CanStepUltrasoundRegion(RegionStep step) const;
    void OnViewUltrasoundRegion(RegionStep step);
    // View > Synchronize Field of View over the tiles of a view (the series view's, once it
    // exists): every tile takes the zoom of the active tile, and its pan position when its
    // image has the same size; other sizes keep the same part of the field of view (the zoom
    // scaled by the ratio of the fit zooms).
    static void SynchronizeFieldOfView(CImageView& view);

    // --- Cine playback (OrvekDicomDocMovie.cpp) of the series at the current index: a loop
    // inside the command that paces the frames on the clock while serving events, and ends
    // when the mouse tool is no longer the movie tool (a click, a tool command, a close), at
    // the end for Play, Fast Forward and Reverse, or when the application is asked to quit.
    enum MovieMode { MoviePlay = 1, MoviePlayReverse = 2, MoviePlayLoop = 3, MoviePlaySweep = 4, MoviePlayFastForward = 5 };
    void PlayMovie(int mode = MoviePlay);
    void OnMovieRewind();
    bool CanPlayMovie() const;
    // Closing ends a running movie: the tool goes back to Pan.
    void StopMovie();
    // The movie's time and waiting (the event loop's clock unless a test gave another).
    void SetMovieClock(std::unique_ptr<MCMovieClock> clock);

    // --- Broadcasts (through the signals of MCDocument).
    void RelayoutAllViews();
    void UpdateAllToolCursors(CDicomSeries* series);
    // Keeps the current frame inside every image view's tiles, repaints, moves the frame slider.
    void RefreshImageViews() override;
    void RefreshImageViewsNoStatus() override;
    void DropDisplayBitmaps();

    // --- Pumped loops: while one runs, closing a series or the window waits until it ends.
    class PumpScope {
    public:
        explicit PumpScope(COrvekDicomDoc& document);
        ~PumpScope();
        PumpScope(const PumpScope&) = delete;
        PumpScope& operator=(const PumpScope&) = delete;

    private:
        COrvekDicomDoc& m_Document;
    };
    bool IsInPumpedLoop() const { return m_nPumpDepth > 0; }
    // Runs the action now, or when the outermost pumped loop has ended.
    void RunWhenIdle(std::function<void()> action);

    COrvekDicomView* m_pTabView = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    int m_nCurrentSeries = -1;
    bool m_bApplyProcessingToRange = false;
    bool m_bApplySelectionToRange = false;
    bool m_bApplyWindowToRange = true;
    bool m_bApplyAnnotationsToRange = false;
    bool m_bApplyZoomToRange = true;
    bool m_bSyncFrames = false;
    bool m_bSyncLevelWindow = false;
    // Whether the Control key is held now (a window then goes to the current frame only).
    std::function<bool()> m_ControlKeyHeld;

private:
    bool m_bBuildingMprVolumes = false;  // the wait box's pump must not start a second build
    void UpdateMainFrameStatus(bool updateThumbnails) { UpdateStatus(updateThumbnails); }
    // The scroll rule of every image view for the series' current frame, then a repaint.
    void KeepCurrentFrameVisible(const CDicomSeries* series);
    void RemoveSeriesAt(int index);
    template <typename Step>
    void NavigateFrames(Step step);
    // A turn or mirror of every frame, then a new layout with a fit.
    void ApplyGeometry(void (CDicomSeries::*operation)(), bool clearRegionsFirst);
    void StepHistory(bool back);

    std::vector<std::unique_ptr<CDicomSeries>> m_Series;
    QString m_strTitle;
    QString m_strPathName;
    int m_nPumpDepth = 0;
    std::vector<std::function<void()>> m_DeferredActions;
    std::unique_ptr<MCMovieClock> m_pMovieClock;
};

extern COrvekDicomDoc* g_pDocument;

// The title with the nine characters that cannot stand in a file name turned into spaces.
QString PathSafeTitle(const QString& title);
