#pragma once
// File > New DICOMDIR...: the folder whose files the DICOMDIR lists, where it goes (the folder
// or, by default, its parent) and whether sub-folders are searched. The command reads the
// members back after IDOK and does the work.
#include <QDialog>
#include <QString>

class QCheckBox;
class QRadioButton;
class MCEditDisabled;

class CDlgCreateDICOMDIR : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCreateDICOMDIR(QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33046;

    // Starts with the process's current folder; the result code (IDOK, IDCANCEL).
    int DoModal();

    QString m_strFolder;            // ends in '/' once chosen
    int m_nDestination = 1;         // 0 the folder itself, 1 its parent
    int m_bIncludeSubFolders = 1;

protected:
    void accept() override;

private:
    void OnBrowse();
    void UpdateData(bool save);

    MCEditDisabled* m_pFolder = nullptr;
    QRadioButton* m_pHere = nullptr;
    QRadioButton* m_pParent = nullptr;
    QCheckBox* m_pSubFolders = nullptr;
};
