#pragma once
// The tabbed main view: "Frames " (the image view), "Series " and "MPR ". A tab change
// refreshes the status and the image views; it does not change the view commands reach.
#include <QTabWidget>

class CCommandTable;
class CImageView;
class CSeriesView;
class MCAppState;
class MCDocument;

class COrvekDicomView : public QTabWidget {
    Q_OBJECT
public:
    COrvekDicomView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent = nullptr);

    CImageView* ImageView() const { return m_pImageView; }
    CSeriesView* SeriesView() const { return m_pSeriesView; }

private:
    void OnActiveTabChanged(int index);

    MCDocument& m_Document;
    CImageView* m_pImageView = nullptr;
    CSeriesView* m_pSeriesView = nullptr;
    int m_nLastTab = 0;
};
