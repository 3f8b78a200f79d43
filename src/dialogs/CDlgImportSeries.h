#pragma once
// Select series: the series loaded in the document, one row each, for the series view's Load
// Series. Only a series read from DICOM files (a file or a DICOMDIR) can be chosen: its row
// enables Open and Preview...; any other row leaves the choice at -1. The opener reads
// m_nSelected back after IDOK.
#include "ui/MCInitDialog.h"

class CDicomSeries;
class MCDocument;
class QPushButton;
class QTableWidget;

class CDlgImportSeries : public MCInitDialog {
    Q_OBJECT
public:
    explicit CDlgImportSeries(const MCDocument& document, QWidget* parent = nullptr);

    static constexpr int kTemplateId = 1026;

    int m_nSelected = -1;  // the document's index of the chosen series, -1 until one is usable

    QTableWidget* List() const { return m_pList; }
    QPushButton* OpenButton() const { return m_pOpen; }
    QPushButton* PreviewButton() const { return m_pPreview; }

    // The selection changed: the first selected row decides.
    void OnItemChangedSeriesList();
    void OnBnClickedPreview();

protected:
    bool OnInitDialog() override;

private:
    void SetupColumns();
    void FillList();
    // The document's series at the row when it was read from DICOM files; null otherwise.
    const CDicomSeries* DicomSeriesAt(int row) const;

    const MCDocument& m_Document;
    QTableWidget* m_pList = nullptr;
    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pPreview = nullptr;
};
