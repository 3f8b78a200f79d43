#pragma once
// "Pixel Module": the seven elements that describe the pixel data, picked as one consistent set
// from lists that depend on one another (PixelModuleChoices holds the rules). The opener sets
// the seven values before it runs the dialog; they steer the preselections, and after OK they
// hold the chosen ones. OK while a list has no entry selected closes as Cancel. The dialog
// changes no data.
#include "dicom/PixelModuleChoices.h"
#include "ui/MCInitDialog.h"

#include <QString>

class QComboBox;
class QLineEdit;

class MCDlgPixelModule : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34433;
    enum Control {
        kBitsAllocatedId = 33058, kBitsStoredId = 33059, kHighBitId = 32723, kSamplesId = 33056,
        kPhotometricId = 33057, kPixelRepresentationId = 33060, kPlanarId = 33061, kHelpId = 33301,
    };
    explicit MCDlgPixelModule(QWidget* parent = nullptr);
    ~MCDlgPixelModule() override;
    void accept() override;

    // The user's choices in the three lists the others depend on.
    void OnSelChangeBitsAllocated();
    void OnSelChangeSamplesPerPixel();
    void OnSelChangeBitsStored();

    QComboBox* List(int id) const;
    QLineEdit* HighBitEdit() const { return m_pHighBit; }

    void SetValues(const PixelModuleValues& values);
    PixelModuleValues Values() const;

    int m_nBitsAllocated = 0;
    int m_nBitsStored = 0;
    int m_nHighBit = 0;
    int m_nSamplesPerPixel = 0;
    int m_nPixelRepresentation = 0;
    int m_nPlanarConfiguration = 0;
    QString m_strPhotometric;

protected:
    bool OnInitDialog() override;

private:
    void ShowList(int id, const PixelModuleList& list);
    PixelModuleList Shown(int id) const;
    void ShowHighBit();

    QLineEdit* m_pHighBit = nullptr;
    int m_nOpeningSamplesIndex = -1;
};
