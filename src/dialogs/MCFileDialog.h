#pragma once
// File > Open File's dialog: the file dialog (several files at once) with a preview column
// beside it. For the first selected file it shows a thumbnail (DICOM images, pictures, JPEG 2000
// files), the size and date, and for DICOM files the patient, study ID, study date, modality and
// number of frames; it also shows the memory the selected DICOM files need once decoded against
// the memory available, blinking the need when it does not fit. "Preview File..." shows the
// previewed DICOM file in the series preview.
#include "dialogs/MemoryFigures.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class CDicomFile;
class MCImage;
class MCFileDialog;
class QLabel;

// The "Enable Image Preview" box: keeps its state in the settings when it goes.
class CMyCheckButton : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    ~CMyCheckButton() override;
};

// "Preview File...": the series preview of its dialog's previewed DICOM file.
class CHeaderButton : public QPushButton {
public:
    explicit CHeaderButton(const QString& text, QWidget* parent = nullptr);
    void SetFileDialog(MCFileDialog* dialog) { m_pFileDialog = dialog; }

private:
    void OnClicked();

    MCFileDialog* m_pFileDialog = nullptr;
};

class MCFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // The memory available in MB; the machine's figure unless a test gives its own.
    using MemoryGauge = std::function<double()>;

    explicit MCFileDialog(QWidget* parent = nullptr, MemoryGauge availableMemoryMB = {});
    ~MCFileDialog() override;

    static constexpr int kBlinkMs = kMemoryBlinkMs;
    static const QString kFilter;  // in the template form of the file choosers

    // Previews the first selected file and sums the memory of all; run at every selection change.
    void OnFileNameChange();
    // Timer 1: the memory needed shown and hidden in turn.
    void OnTimer();
    // The texts at rest and the placeholder picture.
    void ResetPreview();

    // The file of the last DICOM preview (whether its header loaded or not); null before any.
    CDicomFile* PreviewedFile() const { return m_pPreviewedFile.get(); }
    const QTimer& BlinkTimer() const { return m_BlinkTimer; }

    QImage m_PreviewBitmap;     // the picture on the preview button
    QString m_strPreviewedPath; // the last DICOM file whose header loaded
    double m_dMemoryRequired = 0;
    QStringList m_SelectedNames;

public Q_SLOTS:
    void done(int result) override;

private:
    void OnInitDialog();
    QWidget* BuildPreviewColumn();
    // The selected files as paths, in the dialog's order.
    void ParseSelectedNames();
    void SumSelectedMemory();
    void ShowFileFacts(const QString& path);
    void PreviewPicture(const QImage& picture);
    void PreviewJpeg2000(const QString& path);
    void PreviewDicom(const QString& path);
    void ShowThumbnail(const CDicomFile* dataSet, const MCImage* image);

    MemoryGauge m_AvailableMemoryMB;
    std::unique_ptr<CDicomFile> m_pPreviewedFile;
    QTimer m_BlinkTimer;
    QPushButton* m_pPreview = nullptr;
    QLabel* m_pPatient = nullptr;
    QLabel* m_pStudyId = nullptr;
    QLabel* m_pDate = nullptr;
    QLabel* m_pModality = nullptr;
    QLabel* m_pFrames = nullptr;
    QLabel* m_pSize = nullptr;
    QLabel* m_pMemoryRequired = nullptr;
    QLabel* m_pMemoryAvailable = nullptr;
    CMyCheckButton* m_pShowPreview = nullptr;
    CHeaderButton* m_pPreviewFile = nullptr;
};
