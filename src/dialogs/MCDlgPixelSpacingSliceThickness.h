#pragma once
// Options > Pixel Spacing & Slice Thickness Setup: the horizontal and vertical pixel spacing
// and the slice thickness (mm), editable; "From Header" brings back the values of the header
// and is enabled only while one value differs from them.
#include <QDialog>

class QLineEdit;
class QPushButton;

class MCDlgPixelSpacingSliceThickness : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgPixelSpacingSliceThickness(QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33206;

    double m_dSpacingX = 0;
    double m_dSpacingY = 0;
    double m_dThickness = 0;
    double m_dHeaderSpacingX = 0;
    double m_dHeaderSpacingY = 0;
    double m_dHeaderThickness = 0;

    int DoModal();
    QPushButton* FromHeaderButton() const { return m_pFromHeader; }

protected:
    void accept() override;

private:
    void FillControls();
    bool ReadControls(bool prompt);
    void UpdateFromHeader();

    QLineEdit* m_pSpacingX = nullptr;
    QLineEdit* m_pSpacingY = nullptr;
    QLineEdit* m_pThickness = nullptr;
    QPushButton* m_pFromHeader = nullptr;
    bool m_bFilling = false;
};
