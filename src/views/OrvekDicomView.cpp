#include "views/OrvekDicomView.h"

#include "ui/MCDocument.h"
#include "views/ImageView.h"

COrvekDicomView::COrvekDicomView(MCDocument& document, MCAppState& state, CCommandTable& commands, QWidget* parent)
    : QTabWidget(parent), m_Document(document)
{
    setObjectName(QStringLiteral("TabView"));
    m_pImageView = new CImageView(document, state, commands, this);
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
    if (index != m_nLastTab) {
        m_Document.UpdateStatus(true);
        m_Document.RefreshImageViews();
    }
    m_nLastTab = index;
}
