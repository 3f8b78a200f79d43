#pragma once
// The "Open Series" box shown while the series of a DICOMDIR open: a text line, a progress
// bar and a Cancel button that sets the box's cancel flag (the box stays open). SetText
// brings the box to the top and pumps pending events, so the box repaints and Cancel works.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class MCDlgOpenSeriesProgress : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgOpenSeriesProgress(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetRange(int low, int high);
    void SetPosition(int position);
    QString Text() const;
    int Position() const;

    int m_bCancel = 0;  // 1 once Cancel was pressed

protected:
    void reject() override;  // Escape and Cancel

private:
    QLabel* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
};
