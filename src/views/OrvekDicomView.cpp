#include "views/OrvekDicomView.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomDoc.h"
#include "views/ImageView.h"

COrvekDicomView::COrvekDicomView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("TabView"));
    m_pImageView = new CImageView(this);
    addTab(m_pImageView, QStringLiteral("Frames "));
    // The series and multiplanar windows come with their own views; their tabs stand empty.
    auto* series = new QWidget(this);
    series->setObjectName(QStringLiteral("SeriesTab"));
    addTab(series, QStringLiteral("Series "));
    auto* mpr = new QWidget(this);
    mpr->setObjectName(QStringLiteral("MprTab"));
    addTab(mpr, QStringLiteral("MPR "));
    setTabEnabled(1, false);
    setTabEnabled(2, false);
    connect(this, &QTabWidget::currentChanged, this, &COrvekDicomView::OnActiveTabChanged);
}

void COrvekDicomView::OnActiveTabChanged(int index)
{
    if (index != m_nLastTab && g_pDocument) {
        if (g_pDocument->m_pMainFrame)
            g_pDocument->m_pMainFrame->UpdateStatus(true);
        g_pDocument->RefreshImageViews();
    }
    m_nLastTab = index;
}
