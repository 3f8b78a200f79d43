#pragma once
// File > Open > Open Study...: the patients and studies of a DICOMDIR in a tree; "Open Study"
// opens every series of the chosen study behind the progress box and the dialog stays open
// until "Done".
#include <QDialog>
#include <QString>
#include <memory>

class CDicomDir;
class CDicomFile;
class MCDicomDirOpener;
class MCTreeDicomDir;
class QPushButton;

class CDlgOpenStudy : public QDialog {
    Q_OBJECT
public:
    // folder ends in '/'; the data set is the DICOMDIR the caller loaded (not owned).
    CDlgOpenStudy(const QString& folder, const CDicomFile* dicomDirFile, MCDicomDirOpener& opener,
                  QWidget* parent = nullptr);
    ~CDlgOpenStudy() override;

    static constexpr int kHelpId = 0x10000 + 32787;

    // -1 at once without a data set or folder.
    int DoModal();
    void OnBnClickedOpenStudy();

    QString m_strFolder;
    int m_bBusy = 0;

protected:
    void done(int result) override;

private:
    void UpdateOpenButton();

    const CDicomFile* m_pDicomDirFile;
    MCDicomDirOpener& m_Opener;
    std::unique_ptr<CDicomDir> m_pDicomDir;
    MCTreeDicomDir* m_pTree = nullptr;
    QPushButton* m_pOpen = nullptr;
};
