#pragma once
// The tabbed main view: "Frames " (the image view), "Series " and "MPR ". A tab change
// refreshes the status and the image views; it does not change the view commands reach.
#include <QTabWidget>

class CCommandTable;
class CImageView;
class CMPRView;
class CSeriesView;
class QMenu;
class MCAppState;
class MCDocument;

class COrvekDicomView : public QTabWidget {
    Q_OBJECT
public:
    COrvekDicomView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent = nullptr);

    CImageView* ImageView() const { return m_pImageView; }
    CSeriesView* SeriesView() const { return m_pSeriesView; }
    CMPRView* MprView() const { return m_pMprView; }
    // The MPR view while its tab is shown, else null.
    CMPRView* ShownMprView() const;
    // The menu a right click on the tab strip shows (the main menu's Edit menu; not owned).
    void SetEditMenu(QMenu* menu) { m_pEditMenu = menu; }
    QMenu* EditMenu() const { return m_pEditMenu; }

private:
    void OnActiveTabChanged(int index);

    MCDocument& m_Document;
    CImageView* m_pImageView = nullptr;
    CSeriesView* m_pSeriesView = nullptr;
    CMPRView* m_pMprView = nullptr;
    QMenu* m_pEditMenu = nullptr;
    int m_nLastTab = 0;
};
