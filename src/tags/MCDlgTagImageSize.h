#pragma once
// "Image Size": the new Rows and Columns of an image in pixels or percent of the size at
// opening, the proportions kept on request, with the size estimate in kilobytes. OK with the
// size unchanged closes as Cancel. The frames are resampled to the new size when the file is
// saved (the saved pixel data always follow Rows and Columns).
#include "dicom/ImageSizeRules.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

class MCDlgTagImageSize : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 119;
    enum Control {
        kCurrentGroupId = 33104, kCurrentWidthId = 33102, kCurrentHeightId = 33101, kNewGroupId = 33103,
        kWidthId = 32719, kWidthPercentId = 32720, kHeightId = 32717, kHeightPercentId = 32718,
        kResampleId = 33062, kConstrainId = 33202, kHelpId = 33301,
    };
    MCDlgTagImageSize(int helpId, QWidget* parent = nullptr);
    ~MCDlgTagImageSize() override;
    void accept() override;

    QSpinBox* Edit(int id) const;
    QCheckBox* Constrain() const { return m_pConstrain; }
    QLabel* CurrentWidth() const { return m_pCurrentWidth; }
    QLabel* CurrentHeight() const { return m_pCurrentHeight; }
    QGroupBox* CurrentGroup() const { return m_pCurrentGroup; }
    QGroupBox* NewGroup() const { return m_pNewGroup; }

    int m_nHelpId;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
    int m_nResample = 1;
    double m_dBytesPerPixel = 3.0;

protected:
    bool OnInitDialog() override;

private:
    void Changed(int id, int value);
    void ShowNumbers();

    std::unique_ptr<CImageSizeRules> m_pRules;
    QGroupBox* m_pCurrentGroup = nullptr;
    QGroupBox* m_pNewGroup = nullptr;
    QLabel* m_pCurrentWidth = nullptr;
    QLabel* m_pCurrentHeight = nullptr;
    QComboBox* m_pResample = nullptr;
    QCheckBox* m_pConstrain = nullptr;
};
