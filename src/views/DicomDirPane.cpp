#include "views/DicomDirPane.h"

#include "series/DicomSeries.h"
#include "ui/MCTreeDicomDir.h"

#include <QVBoxLayout>

CDicomDirPane::CDicomDirPane(std::function<void(int, int, int)> openSeries, QWidget* parent)
    : QWidget(parent), m_OpenSeries(std::move(openSeries))
{
    setObjectName(QStringLiteral("DicomDirPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pTree = new MCTreeDicomDir(this);
    layout->addWidget(m_pTree);
    // Queued: opening a series refills the tree, which must not happen inside the tree's own
    // notification; the handler reads the current item afresh.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CDicomDirPane::OnTreeSelChanged, Qt::QueuedConnection);
}

void CDicomDirPane::ShowDicomDirOf(const CDicomSeries* current)
{
    // The records point into the series' tree: refilled whenever another series is current.
    const int id = current ? current->m_nSerialNumber : -1;
    if (id == m_nShownSeriesId)
        return;
    m_nShownSeriesId = id;
    if (current)
        m_pTree->SetDicomDir(&current->m_DicomDir, true, false);
    else
        m_pTree->SetDicomDir(nullptr, true, true);
}

void CDicomDirPane::OnTreeSelChanged()
{
    const MCTreeDicomDirItem* record = m_pTree->CurrentRecord();
    if (!record || !record->record || record->level != 3 || !m_OpenSeries)
        return;
    m_OpenSeries(record->patient, record->study, record->series);
}
