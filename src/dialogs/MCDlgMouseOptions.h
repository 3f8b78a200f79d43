#pragma once
// Options > Mouse Options: the middle-button and right-button tools and the wheel action for
// each of the three left-button tool sets (Pan Hand, Level-Window, Zoom Tool), the wheel action
// for every other tool, and the level-window mouse sensitivity (1..100, slider and spin). The
// opener copies the values in and, after OK, out.
#include <QDialog>
#include <array>

class QButtonGroup;
class QComboBox;
class QSlider;
class MCEditDisabled;
class MCSpinButton;

class MCDlgMouseOptions : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgMouseOptions(QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33210;

    int m_nToolSet = 0;
    int m_nMiddleTool = 0;
    int m_nRightTool = 0;
    int m_nMiddleScroll = 0;
    int m_nOtherScroll = 0;
    std::array<int, 3> m_nMiddleTools{};
    std::array<int, 3> m_nRightTools{};
    std::array<int, 3> m_nMiddleScrolls{};
    int m_nSensitivity = 0;

    // Shows the members preset by the opener and runs the dialog (through the prompter).
    int DoModal();

protected:
    void accept() override;

private:
    void OnInitDialog();
    void ReadControls();
    void FillControls();
    void OnSelChangeToolSet();
    void SetSensitivity(int value);

    QComboBox* m_pToolSet = nullptr;
    QComboBox* m_pMiddleTool = nullptr;
    QComboBox* m_pRightTool = nullptr;
    QButtonGroup* m_pMiddleScroll = nullptr;
    QButtonGroup* m_pOtherScroll = nullptr;
    QSlider* m_pSensitivity = nullptr;
    MCEditDisabled* m_pSensitivityText = nullptr;
    MCSpinButton* m_pSpin = nullptr;
    bool m_bFilling = false;
};
