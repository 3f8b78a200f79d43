#pragma once
// Select Frame (the status bar's frame number): a list of the frame indexes 0 to count - 1
// with the current one chosen; the opener makes the chosen one current after OK.
#include <QDialog>

class QComboBox;

class MCDlgSelectFrame : public QDialog {
    Q_OBJECT
public:
    MCDlgSelectFrame(int frameCount, int frame, QWidget* parent = nullptr);

    int m_nFrameCount = 0;
    int m_nFrame = 0;

    int DoModal();
    QComboBox* Frames() const { return m_pFrames; }

protected:
    void accept() override;

private:
    QComboBox* m_pFrames = nullptr;
};
