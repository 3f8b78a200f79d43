#include "views/OrvekDicomView.h"

#include "ui/MCDocument.h"
#include "views/ImageView.h"
#include "views/SeriesView.h"

COrvekDicomView::COrvekDicomView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : QTabWidget(parent), m_Document(document)
{
    setObjectName(QStringLiteral("TabView"));
    m_pImageView = new CImageView(document, state, commands, this);
    addTab(m_pImageView, QStringLiteral("Frames "));
    m_pSeriesView = new CSeriesView(document, state, commands, this);
    addTab(m_pSeriesView, QStringLiteral("Series "));
    // The multiplanar window comes with its own view; its tab stands empty.
    auto* mpr = new QWidget(this);
    mpr->setObjectName(QStringLiteral("MprTab"));
    addTab(mpr, QStringLiteral("MPR "));
    setTabEnabled(2, false);
    connect(this, &QTabWidget::currentChanged, this, &COrvekDicomView::OnActiveTabChanged);
}

void COrvekDicomView::OnActiveTabChanged(int index)
{
    if (index != m_nLastTab) {
        m_Document.UpdateStatus(true);
        m_Document.RefreshImageViews();
    }
    m_nLastTab = index;
}
