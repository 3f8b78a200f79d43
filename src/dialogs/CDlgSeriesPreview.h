#pragma once
// Series Preview: the pictures and the header of one series or one file before anything is
// opened into the document. A slider (with its edit and spin) runs over the images of a
// DICOMDIR series record (each read by its first frame only, when the position changes), over
// the frames of a DICOM file, or over the enabled frames of a loaded series; the "Image" tab
// draws the current one scaled to fit with the corner texts, the "Header" tab lists the
// top-level elements of its file, and a double click there opens the read-only viewer of the
// element. It changes nothing and hands nothing back.
#include "ui/MCInitDialog.h"

#include <QString>
#include <memory>

class CDicomDirSeries;
class CDicomFile;
class CDicomHeader;
class CDicomSeries;
class MCBitmap;
class MCEditDisabled;
class MCSpinButton;
class QPainter;
class QSlider;
class QTabBar;
class QTableWidget;
class QWidget;

class CDlgSeriesPreview : public MCInitDialog {
    Q_OBJECT
public:
    // Each source is borrowed; the other two stay null. A dialog without a source ends at once.
    explicit CDlgSeriesPreview(const CDicomDirSeries* seriesRecord, QWidget* parent = nullptr);
    explicit CDlgSeriesPreview(CDicomFile* file, QWidget* parent = nullptr);
    explicit CDlgSeriesPreview(const CDicomSeries* series, QWidget* parent = nullptr);
    ~CDlgSeriesPreview() override;

    static constexpr int kTemplateId = 1001;

    int GetIndex() const { return m_nIndex; }
    int GetCount() const { return m_nCount; }
    // The file whose header the list shows and whose corner texts the picture carries: the
    // borrowed file, or the one loaded for the record's current image; null for a loaded series.
    const CDicomFile* GetFile() const { return m_pFile; }
    bool HasPicture() const { return m_pBitmap != nullptr; }

    // The position handlers: the slider's new position, the spin's step (-1 up, +1 down).
    void OnHScroll(int sliderPosition);
    void OnDeltaPosFile(int delta);
    void OnSelChangeTab(int tab);
    // Opens the read-only viewer of the element of the first selected header row.
    void OnDblClkHeaderList();

protected:
    bool OnInitDialog() override;

private:
    CDlgSeriesPreview(QWidget* parent, const CDicomDirSeries* seriesRecord, CDicomFile* file,
                      const CDicomSeries* series);
    void BuildControls();
    void SetupHeaderColumns();
    // Loads the picture (and for a record the file) of position m_nIndex.
    void LoadPreview();
    void LoadRecordPreview();
    void LoadFilePreview();
    void LoadSeriesPreview();
    void FillHeaderList(const CDicomHeader& dataSet);
    // The shared tail of the slider and spin handlers.
    void MoveTo(int index);
    void DrawPreview(QPainter& painter, int width, int height);
    QString CaptionOfSource() const;
    int CountOfSource() const;

    const CDicomDirSeries* m_pSeriesRecord = nullptr;
    CDicomFile* m_pFile = nullptr;
    // The file loaded for the record (m_pFile points at it); null for the other sources.
    std::unique_ptr<CDicomFile> m_pOwnedFile;
    const CDicomSeries* m_pSeries = nullptr;
    int m_nIndex = 0;
    int m_nCount = 0;
    std::unique_ptr<MCBitmap> m_pBitmap;

    QWidget* m_pPicture = nullptr;
    QTableWidget* m_pHeaderList = nullptr;
    QSlider* m_pSlider = nullptr;
    MCEditDisabled* m_pIndexEdit = nullptr;
    MCSpinButton* m_pSpin = nullptr;
    QTabBar* m_pTabs = nullptr;
};
