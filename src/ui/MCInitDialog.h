#pragma once
// A modal dialog whose openers set it up after construction (data, presets, mode) and whose
// initialisation then runs once, right before it shows: OnInitDialog fills the controls from
// what the opener set, and a dialog that finds nothing to show ends at once with -1, which
// callers treat as a cancel. Tests that answer the dialog through the prompter call
// InitDialog themselves, as exec does.
#include <QDialog>

class MCInitDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEndedAtOnce = -1;

    explicit MCInitDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // Runs OnInitDialog the first time; false when it ended the dialog.
    bool InitDialog()
    {
        if (!m_bInitialised) {
            m_bInitialised = true;
            m_bEnded = !OnInitDialog();
        }
        return !m_bEnded;
    }
    int exec() override { return InitDialog() ? QDialog::exec() : kEndedAtOnce; }

protected:
    // Fills the controls; false ends the dialog with -1.
    virtual bool OnInitDialog() { return true; }

private:
    bool m_bInitialised = false;
    bool m_bEnded = false;
};
