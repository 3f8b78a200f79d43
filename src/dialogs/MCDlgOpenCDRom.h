#pragma once
// "Select CD-Rom Drive": the optical drives that hold a medium, one chosen. The opening command
// calls FindCDRomDrives first and shows the dialog only when there is more than one.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;

class MCDlgOpenCDRom : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgOpenCDRom(QWidget* parent = nullptr);

    static constexpr int kMaxDrives = 26;

    // The mounted optical media (at most kMaxDrives), in the order of the system's mount list.
    void FindCDRomDrives();
    // The root of the drive at the index; empty when out of range.
    QString GetDrive(int index) const;
    int DoModal();

    int m_nSelected = -1;
    int m_nDriveCount = 0;
    QStringList m_szDrives;

protected:
    void accept() override;

private:
    QStringList m_Labels; // the volume names, beside m_szDrives
    QComboBox* m_pDrives = nullptr;
};
