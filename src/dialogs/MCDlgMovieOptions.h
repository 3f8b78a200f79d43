#pragma once
// Movie > Options: the frame time of the current series in milliseconds or as frames per
// second (each derived from the other to two decimals as it is typed), with "Original Value"
// bringing back the file's own frame time.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class MCDlgMovieOptions : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgMovieOptions(QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33110;

    double m_dFrameTime = 0;
    double m_dFramesPerSecond = 0;
    int m_bUpdateHeader = 0;
    double m_dDefaultFrameTime = 0;

    int DoModal();
    // 1000 / value to two decimals (0 for a value of 0 or below).
    static double Reciprocal(double value);

    QLineEdit* FrameTimeEdit() const { return m_pFrameTime; }
    QLineEdit* FramesPerSecondEdit() const { return m_pFramesPerSecond; }

protected:
    void accept() override;

private:
    void OnInitDialog();
    bool ReadControls();
    void FillControls(const QLineEdit* typing = nullptr);
    void UpdateOriginalValue();
    void OnTimingMode(int selection);

    QComboBox* m_pMode = nullptr;
    QLineEdit* m_pFrameTime = nullptr;
    QLineEdit* m_pFramesPerSecond = nullptr;
    QCheckBox* m_pUpdateHeader = nullptr;
    QPushButton* m_pOriginal = nullptr;
    bool m_bFilling = false;
};
