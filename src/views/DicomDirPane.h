#pragma once
// The DICOMDIR pane's content: the tree of the current series' DICOMDIR (patients, studies and
// series), refilled when the current series changes; choosing a series node opens that series
// (the opener does not load a series twice).
#include <QWidget>
#include <functional>

class CDicomSeries;
class MCTreeDicomDir;

class CDicomDirPane : public QWidget {
    Q_OBJECT
public:
    // openSeries (patient, study, series) opens a series of the current series' DICOMDIR.
    explicit CDicomDirPane(std::function<void(int, int, int)> openSeries, QWidget* parent = nullptr);

    // Shows the DICOMDIR of the series (series shown, images hidden), or an empty tree.
    void ShowDicomDirOf(const CDicomSeries* current);
    MCTreeDicomDir* Tree() const { return m_pTree; }

private:
    void OnTreeSelChanged();

    std::function<void(int, int, int)> m_OpenSeries;
    MCTreeDicomDir* m_pTree = nullptr;
    int m_nShownSeriesId = -2;  // the series whose tree is shown; -1 none, -2 never filled
};
