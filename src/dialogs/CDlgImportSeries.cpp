/*
 * Lists the document's series in a table and turns the selection into a series index for the
 * opener. The dialog is filled once at initialisation, columns before rows, and from then on the
 * selection handler alone decides m_nSelected and the state of the two buttons. Table row and
 * document index are the same number throughout, so rows must not be sorted, filtered or moved.
 * DicomSeriesAt is the one test of whether a row can be chosen, shared by the selection handler
 * and the preview.
 */
#include "dialogs/CDlgImportSeries.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/DialogButtons.h"
#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDocument.h"
#include "ui/MCPrompter.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

CDlgImportSeries::CDlgImportSeries(const MCDocument& document, QWidget* parent)
    : MCInitDialog(parent), m_Document(document)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Select series"), 462, 287);
    m_pList = layout.Add<QTableWidget>(4004, 7, 7, 448, 253);
    m_pOpen = AddDialogButtons(layout, *this, {{1, "Open", 297, 266}, {2, "Cancel", 405, 266}});
    m_pPreview = layout.Add<QPushButton>(8001, 351, 266, 50, 14, QStringLiteral("Preview..."));
    // Tab order as the template lists them: Open, Preview..., Cancel.
    if (auto* cancel = findChild<QPushButton*>(ControlName(2)))
        setTabOrder(m_pPreview, cancel);
    setTabOrder(m_pOpen, m_pPreview);
    connect(m_pList, &QTableWidget::itemSelectionChanged, this, &CDlgImportSeries::OnItemChangedSeriesList);
    connect(m_pPreview, &QPushButton::clicked, this, &CDlgImportSeries::OnBnClickedPreview);
}

bool CDlgImportSeries::OnInitDialog()
{
    // Columns come first because the cells set by FillList need existing columns to go into.
    SetupColumns();
    FillList();
    m_pOpen->setEnabled(false);
    m_pPreview->setEnabled(false);
    return true;
}

void CDlgImportSeries::SetupColumns()
{
    // The order must match the order in which FillList appends its texts, since cells are placed
    // by position.
    const std::pair<const char*, int> columns[] = {{"#", 30},
                                                   {"Patient Name", 140},
                                                   {"Study Description", 110},
                                                   {"Study Date", 80},
                                                   {"Series Description", 110},
                                                   {"Acquisition Date", 90},
                                                   {"Acquisition Time", 100}};
    m_pList->setColumnCount(int(std::size(columns)));
    QStringList labels;
    for (const auto& [text, width] : columns)
        labels << QString::fromLatin1(text);
    m_pList->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < int(std::size(columns)); ++c)
        m_pList->setColumnWidth(c, columns[c].second);
    // One line a row, as a report list shows them: long texts are cut, not wrapped.
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    m_pList->setWordWrap(false);
    // Clicking a header does nothing, which fits a table whose row order has to stay that of the
    // document.
    m_pList->horizontalHeader()->setSectionsClickable(false);
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

const CDicomSeries* CDlgImportSeries::DicomSeriesAt(int row) const
{
    // The row is tested before the document is asked, so the -1 that stands for no selection
    // yields null.
    const CDicomSeries* series = row >= 0 ? m_Document.GetSeries(row) : nullptr;
    return series && series->IsDicomSeries() ? series : nullptr;
}

void CDlgImportSeries::FillList()
{
    // Going through zero rows drops the old cells, so a row that gets fewer texts than before
    // keeps none of them.
    m_pList->setRowCount(0);
    const int count = m_Document.GetSeriesCount();
    m_pList->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // The number shown counts from 1 while the row and m_nSelected count from 0: series 0
        // reads "1".
        QStringList texts{QString::asprintf("%d", i + 1)};
        if (const CDicomSeries* series = m_Document.GetSeries(i)) {
            // A series not read from DICOM files still gets its row, with two cells filled and the
            // rest empty, so that the following rows keep their document index. The same text
            // appears when a DICOM series has no current file.
            const CDicomFile* file = series->IsDicomSeries() ? series->GetCurrentFile() : nullptr;
            if (file)
                texts << file->GetPatientName() << file->GetStudyDescription() << file->GetStudyDate()
                      << file->GetSeriesDescription() << file->GetAcquisitionDate() << file->GetAcquisitionTime();
            else
                texts << QStringLiteral("(is not a dicom file)");
        }
        for (int c = 0; c < texts.size(); ++c)
            m_pList->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
}

void CDlgImportSeries::OnItemChangedSeriesList()
{
    // Several rows can be selected and Qt does not promise their order, so the lowest is searched
    // for. With rows 4 and 2 selected, 2 decides; if it is not a DICOM series the choice is -1,
    // even when row 4 would do.
    int first = -1;
    for (const QModelIndex& index : m_pList->selectionModel()->selectedRows())
        first = first < 0 ? index.row() : std::min(first, index.row());
    // An emptied selection leaves first at -1, which finds no series and disables both buttons.
    const bool usable = DicomSeriesAt(first) != nullptr;
    m_nSelected = usable ? first : -1;
    m_pOpen->setEnabled(usable);
    m_pPreview->setEnabled(usable);
}

void CDlgImportSeries::OnBnClickedPreview()
{
    // The series is looked up again from the index, so a choice of -1 ends the method before a
    // preview dialog is built.
    const CDicomSeries* series = DicomSeriesAt(m_nSelected);
    if (!series)
        return;
    // The preview runs modally on top of this dialog, which stays open with its selection.
    CDlgSeriesPreview preview(series, this);
    RunModalDialog(preview);
}
