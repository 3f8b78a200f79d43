#pragma once
// The one report window of the process, where the DICOMDIR builder writes which file it is at.
// The builder calls the core's report-text function; InitReportDialog points that function at
// SetReportWindowText. The window is made at its first show (never before the application object)
// and destroyed when the application object goes, before anything of Qt's is torn down;
// between a show and the next hide it is visible.
#include <QDialog>

class QLabel;

class CDlgReport : public QDialog {
    Q_OBJECT
public:
    explicit CDlgReport(QWidget* parent = nullptr);
    QString Text() const;
    void SetText(const QString& text);

private:
    QLabel* m_pText = nullptr;
};

// Points the core's report-text function at SetReportWindowText.
void InitReportDialog();
// Makes the window when there is none (parent: the given main window) and shows it.
void ShowReportWindow(QWidget* mainWindow = nullptr);
// Only when the window exists: the caption and the text; messages are pumped only while the
// window is shown (a hidden window needs no repaint, and a pump would run the user's commands
// in the middle of a scan that nobody sees progressing). A shown window takes a new text and
// pumps at most every 40 ms (the first text after a show at once); the texts between are
// passed over, as a scan reports far more files than anyone can read.
void SetReportWindowText(QString caption, QString text);
// Only when the window exists: hides it and empties its caption and text for the next show.
void HideReportWindow();
// The window, or null before the first show.
CDlgReport* ReportWindow();
