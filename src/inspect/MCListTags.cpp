/*
 * Shows the rows of a tag comparison without leaving any of them selected. A click stores its row
 * in m_nClickedRow and then clears the selection; a double click reports the stored row through
 * RowDoubleClicked. Clearing also passes the focus to m_pFocusTarget if one is set.
 */
#include "inspect/MCListTags.h"

#include "dicom/DicomTag.h"
#include "inspect/TagComparisonModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

// Keeps a reference to the model, which must outlive the view's use of it.
MCListTags::MCListTags(CTagComparisonModel& model, QWidget* parent) : QTableView(parent), m_Model(model)
{
    setModel(&model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows of one height, so thousands of rows lay out without measuring each.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Needs a width for each of the model's ColumnCount columns.
    const int widths[] = {95, 70, 240, 70, 240};
    for (int column = 0; column < CTagComparisonModel::ColumnCount; ++column)
        setColumnWidth(column, widths[column]);
    connect(this, &QAbstractItemView::clicked, this, &MCListTags::RememberClickedRow);
}

// The text reads like "(0010, 0010), PN, " and the name, cut to 79 characters. A tag without a VR
// gives no text, so no tip appears.
QString MCListTags::ToolTipTextAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return QString();
    const TagComparisonRow& row = m_Model.Row(index.row());
    const CDicomTag known(row.group, row.element);
    const QString vr = known.GetTagVR();
    if (vr.isEmpty())
        return QString();
    return QString::asprintf("(%04X, %04X), ", row.group, row.element).append(vr).append(QStringLiteral(", "))
        .append(known.GetName()).left(79);
}

bool MCListTags::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipTextAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        // Handled here in full, so the view's default tip handling is skipped.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void MCListTags::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right press selects nothing and does not reach the base class.
        ClearRowStates();
        return;
    }
    QTableView::mousePressEvent(event);
}

void MCListTags::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has already stored the row. It is reset after the signal, so
    // each report needs a new click.
    if (event->button() == Qt::LeftButton && m_nClickedRow >= 0) {
        const int row = m_nClickedRow;
        Q_EMIT RowDoubleClicked(row);
        m_nClickedRow = -1;
    }
    ClearRowStates();
}

void MCListTags::RememberClickedRow()
{
    // The row has to be read before ClearRowStates empties the selection.
    const QModelIndexList selected = selectionModel()->selectedRows();
    m_nClickedRow = selected.isEmpty() ? -1 : selected.first().row();
    ClearRowStates();
}

void MCListTags::ClearRowStates()
{
    clearSelection();
    // clearSelection keeps the current index, so that is removed separately. m_nClickedRow is left
    // alone for a following double click.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (m_pFocusTarget)
        m_pFocusTarget->setFocus();
}
