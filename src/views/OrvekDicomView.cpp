/*
 * Builds the three views as tabs over one document and refreshes them when the shown tab changes.
 * The views are children of the tab widget, which deletes them with itself.
 */
#include "views/OrvekDicomView.h"

#include "ui/MCDocument.h"
#include "views/ImageView.h"
#include "views/MprView.h"
#include "views/SeriesView.h"

#include <QMenu>
#include <QTabBar>

COrvekDicomView::COrvekDicomView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : QTabWidget(parent), m_Document(document)
{
    setObjectName(QStringLiteral("TabView"));
    m_pImageView = new CImageView(document, state, commands, this);
    addTab(m_pImageView, QStringLiteral("Frames "));
    m_pSeriesView = new CSeriesView(document, state, commands, this);
    addTab(m_pSeriesView, QStringLiteral("Series "));
    m_pMprView = new CMPRView(document, state, commands, this);
    addTab(m_pMprView, QStringLiteral("MPR "));
    // A right click on the tab strip shows the Edit menu.
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (m_pEditMenu)
            m_pEditMenu->popup(tabBar()->mapToGlobal(point));
    });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged; m_nLastTab starts at 0 to match that tab.
    connect(this, &QTabWidget::currentChanged, this, &COrvekDicomView::OnActiveTabChanged);
}

void COrvekDicomView::OnActiveTabChanged(int index)
{
    if (index != m_nLastTab) {
        m_Document.UpdateStatus(true);
        // The build call precedes the refresh, so the repaint can show its result.
        m_Document.BuildMprVolumes(false);
        m_Document.RefreshImageViews();
    }
    m_nLastTab = index;
}

CMPRView* COrvekDicomView::ShownMprView() const
{
    return currentWidget() == m_pMprView ? m_pMprView : nullptr;
}
