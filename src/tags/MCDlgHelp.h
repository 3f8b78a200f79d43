#pragma once
// "Help": the definition of a value representation, shown read-only and scrollable; the value
// editors open it from their "Help..." buttons and when a typed value has the wrong form.
#include "ui/MCInitDialog.h"

#include <QString>

class QPlainTextEdit;

class MCDlgHelp : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34418;
    static constexpr int kTextId = 32714;

    // Made without a parent, so the main window owns it (the argument is not used).
    explicit MCDlgHelp(QWidget* parent = nullptr);

    QString m_strText;
    QPlainTextEdit* TextEdit() const { return m_pText; }

protected:
    bool OnInitDialog() override;

private:
    QPlainTextEdit* m_pText = nullptr;
};

// Shows the help of the VR modally through the prompter.
void ShowVRHelp(QWidget* parent, const QString& vr);
