#pragma once
// The small modeless boxes a long operation on the UI thread shows while it works: the
// operation creates one, writes its caption, text line and progress, pumps messages between
// its steps (so the box repaints and its Cancel works), reads the cancel flag and destroys the
// box when done. None of them does anything of its own making.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The text every box starts with.
QString PleaseWaitText();

// A caption and the line "Please wait...": no bar, no button.
class CDlgWait : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWait(QWidget* parent = nullptr);
    // The box of one operation, named by its caption.
    CDlgWait(const QString& caption, QWidget* parent);
    QString Text() const;

private:
    QLabel* m_pText = nullptr;
};

// What the progress boxes share: a text line and a progress bar.
class CWaitProgressBox : public QDialog {
    Q_OBJECT
public:
    void SetText(const QString& text);
    QString Text() const;
    void SetRange(int low, int high);
    // A position past the end shows the bar full.
    void SetPosition(int position);
    int Position() const;
    QProgressBar* Bar() const { return m_pBar; }

protected:
    CWaitProgressBox(QWidget* parent, int templateId, int heightUnits, int textHeightUnits, int barTop);

    QLabel* m_pText = nullptr;
    QProgressBar* m_pBar = nullptr;
};

// A text line (two lines high) and a progress bar, no button.
class CDlgWaitProgress : public CWaitProgressBox {
    Q_OBJECT
public:
    explicit CDlgWaitProgress(QWidget* parent = nullptr);
};

// A text line, a progress bar and a Cancel button that sets the caller's abort flag. After a
// cancel the box shows "Please wait..." and a full bar until the caller, finishing its step,
// closes it; texts written meanwhile are dropped.
class CDlgWaitCancel : public CWaitProgressBox {
    Q_OBJECT
public:
    explicit CDlgWaitCancel(QWidget* parent = nullptr);

    int* m_pbAbort = nullptr;  // the caller's flag, not owned; set before the box is shown

    void SetText(const QString& text);
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void reject() override;  // Cancel and Escape

private:
    bool Aborted() const { return m_pbAbort && *m_pbAbort; }

    QPushButton* m_pCancel = nullptr;
};
