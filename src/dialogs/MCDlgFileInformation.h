#pragma once
// View > File Information: the opener's text about the files of the current series, read-only
// (no caret), with a vertical scroll bar and lines that are not wrapped.
#include <QDialog>

class QPlainTextEdit;

class MCDlgFileInformation : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgFileInformation(QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 33331;

    QString m_strText;

    int DoModal();
    QPlainTextEdit* TextBox() const { return m_pText; }

private:
    QPlainTextEdit* m_pText = nullptr;
};
