#pragma once
// View > US Region > US Region's Details: the ultrasound regions of the current file, one
// entry each; the chosen one becomes the file's current region at once and the view repaints.
#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class CDicomHeader;
class UltrasoundRegion;

// The names of the region codes; a code past its table is shown as its number.
QString RegionDataTypeName(int code);
QString RegionSpatialFormatName(int code);
QString PhysicalUnitsName(int code);

class MCDlgUSRegionDetails : public QDialog {
    Q_OBJECT
public:
    MCDlgUSRegionDetails(CDicomHeader* header, QWidget* view, QWidget* parent = nullptr);

    int m_nRegion = -1;
    std::array<QString, 5> m_strDetails;

    // -1 at once without a data set.
    int DoModal();
    QComboBox* Regions() const { return m_pRegions; }

private:
    void ShowRegion(const UltrasoundRegion* region);
    void OnSelChangeRegion();

    CDicomHeader* m_pHeader = nullptr;
    QWidget* m_pView = nullptr;
    QComboBox* m_pRegions = nullptr;
    std::array<QLabel*, 5> m_pDetails{};
    QWidget* m_pClose = nullptr;
};
