#pragma once
// Options > Other Options: three option flags, read from and written to the options record
// by the dialog itself (on OK).
#include <QDialog>

class QCheckBox;
class CUserOptions;

class CDlgOtherOptions : public QDialog {
    Q_OBJECT
public:
    CDlgOtherOptions(CUserOptions& options, QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33283;

    int m_bShowAnnotationsInUS = 0;
    int m_bShowAnnotationsInOT = 0;
    int m_bLoadSeriesAutomatically = 0;

    int DoModal();

protected:
    void accept() override;

private:
    CUserOptions& m_Options;
    QCheckBox* m_pUS = nullptr;
    QCheckBox* m_pOT = nullptr;
    QCheckBox* m_pLoad = nullptr;
};
