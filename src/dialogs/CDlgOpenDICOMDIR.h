#pragma once
// File > Open > Open Series...: the patients and studies of a DICOMDIR in a tree, the series of
// the chosen study in a list beside a 128 x 128 preview of one of their images, the memory the
// selected series need against the memory available (blinking when too much), and Open Series
// (behind the progress box, the dialog stays open) and Copy to folder (the selected series'
// files copied, a DICOMDIR built there).
#include "dialogs/MemoryFigures.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>
#include <memory>

class CDicomDir;
class CDicomDirContent;
class CDicomDirSeries;
class CDicomFile;
class MCDicomDirOpener;
class MCSliderButton;
class MCTreeDicomDir;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgOpenDICOMDIR : public QDialog {
    Q_OBJECT
public:
    // folder ends in '/'; the data set is the DICOMDIR the caller loaded (not owned).
    CDlgOpenDICOMDIR(const QString& folder, const CDicomFile* dicomDirFile, MCDicomDirOpener& opener,
                     QWidget* parent = nullptr);
    ~CDlgOpenDICOMDIR() override;

    static constexpr int kHelpId = 0x10000 + 32786;
    static constexpr int kBlinkMs = kMemoryBlinkMs;

    // -1 at once without a data set or folder.
    int DoModal();
    void OnBnClickedOpenSeries();
    void OnBnClickedCopyToFolder();
    void OnBnClickedPreviewSeries();

    QString m_strFolder;
    QString m_strTemplatePath;  // the series template of the DICOMDIR built after a copy
    int m_bShowPreview = 1;
    int m_bCalculateMemory = 1;
    QString m_strMemoryRequired;
    QString m_strMemoryAvailable;
    double m_dMemoryRequired = 0;
    int m_nImageNumber = 0;
    QImage m_PreviewBitmap;
    int m_bBusy = 0;

protected:
    void done(int result) override;

private:
    void ShowTreeSelection();
    void FillSeriesList(const CDicomDirContent* studyRecord);
    void OnClickSeriesList();
    void UpdateButtons();
    void UpdateMemoryRequired();
    void UpdatePreview();
    void OnBlink();
    void ShowAvailableMemory();
    void UpdateTexts();
    // The focused row when selected, else the first selected row; its series (null for none).
    CDicomDirSeries* ChosenSeries() const;
    std::vector<CDicomDirSeries*> SelectedSeries() const;

    const CDicomFile* m_pDicomDirFile;
    MCDicomDirOpener& m_Opener;
    std::unique_ptr<CDicomDir> m_pDicomDir;
    MCTreeDicomDir* m_pTree = nullptr;
    QTreeWidget* m_pList = nullptr;
    QCheckBox* m_pShowPreview = nullptr;
    QCheckBox* m_pCalculate = nullptr;
    QPushButton* m_pPreview = nullptr;
    MCSliderButton* m_pImageNumber = nullptr;
    QLabel* m_pRequired = nullptr;
    QLabel* m_pAvailable = nullptr;
    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pPreviewSeries = nullptr;
    QPushButton* m_pCopy = nullptr;
    QTimer m_Blink;
};
