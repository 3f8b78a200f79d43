#pragma once
// "UID Generator": a new SOP instance, series or study UID on the configured root of its kind,
// made at once on opening, on "Generate" (also Enter) and on every change of the kind; "Copy
// to Clipboard" hands it on. The dialog changes no data.
#include "ui/MCInitDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

class MCDlgUIDGenerator : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34434;
    static constexpr int kUidId = 32725;
    static constexpr int kInstanceId = 33162;
    static constexpr int kSeriesId = 33164;
    static constexpr int kStudyId = 33163;
    static constexpr int kCopyId = 33313;
    static constexpr int kHelpId = 33301;

    MCDlgUIDGenerator(int helpId, QWidget* parent = nullptr);
    // The default button makes a UID instead of closing.
    void accept() override { OnBnClickedGenerate(); }
    void OnBnClickedGenerate();
    void OnBnClickedCopyToClipboard();
    void OnEnChangeUid();

    QLineEdit* UidEdit() const { return m_pUid; }
    QPushButton* CopyButton() const { return m_pCopy; }
    QRadioButton* KindButton(int kind) const { return m_pKinds[kind]; }

    int m_nHelpId;
    QString m_strUid;
    int m_nKind = 0;

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* m_pUid = nullptr;
    QPushButton* m_pCopy = nullptr;
    QRadioButton* m_pKinds[3] = {};
};
