#pragma once
// File > Open > Open Folder...: the DICOM files lying directly in a folder (no DICOMDIR needed),
// scanned into a record tree behind the report window and listed by study or by series. Open
// hands the chosen study or series to the opener and the dialog stays open; Copy to folder
// copies its files elsewhere and builds a DICOMDIR there; Create DICOMDIR writes one into the
// scanned folder. The last folder is kept in "Settings"/"Open Folder Path".
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomDirStudy;
struct DicomDirPosition;
class MCDicomDirOpener;
class QComboBox;
class QPushButton;
class QTableWidget;

class CDlgOpenFolder : public QDialog {
    Q_OBJECT
public:
    // An empty folder: the folder picker comes first.
    CDlgOpenFolder(const QString& folder, MCDicomDirOpener& opener, QWidget* parent = nullptr);
    ~CDlgOpenFolder() override;

    static constexpr int kHelpId = 0x20000 + 1007;
    // The combo box's items.
    enum Mode { SeriesMode = 0, StudyMode = 1 };
    // Where the picker starts when no folder was kept (the platform's "C:\").
    static QString DefaultFolder();

    // -1 when the folder picker is cancelled; else the dialog's result (IDCANCEL from Close).
    int DoModal();
    void ScanFolder(const QString& folder);
    void OnOK();
    void OnBnClickedPreview();
    void OnBnClickedCopyToFolder();
    void OnBnClickedCreateDicomDir();
    void OnSelChangeMode();

    QString m_strFolder;       // ends in '/' once scanned
    QString m_strTemplatePath; // the series template of the DICOMDIRs written
    int m_bBusy = 0;
    const CDicomDir& DicomDir() const { return *m_pDicomDir; }

public Q_SLOTS:
    void accept() override; // Enter: Open, the dialog stays open
    void reject() override; // Close, Escape: ignored while busy; keeps the folder

private:
    int CurrentMode() const;
    void SetupStudyColumns();
    void SetupSeriesColumns();
    void FillList();
    void AddRow(const QStringList& texts);
    void UpdateButtons();
    int SelectedRow() const;
    const CDicomDirStudy& StudyAt(const DicomDirPosition& position) const;
    // The series of a row: the one series, or every non-empty series slot of the study.
    std::vector<const CDicomDirSeries*> RowSeries(const DicomDirPosition& position) const;
    // Copies the files of the series, asking as it goes; false when one failed or the user
    // cancelled (cancelled tells which).
    bool CopySeriesFiles(const std::vector<const CDicomDirSeries*>& series, const QString& destination,
                         bool& cancelled);

    MCDicomDirOpener& m_Opener;
    std::unique_ptr<CDicomDir> m_pDicomDir;
    std::vector<DicomDirPosition> m_Rows; // where each row's study or series is in the tree
    QTableWidget* m_pList = nullptr;
    QComboBox* m_pModeCombo = nullptr;
    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pPreview = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pCreate = nullptr;
};
