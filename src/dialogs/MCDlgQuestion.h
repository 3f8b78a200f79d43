#pragma once
// The four-way question of a copy that meets existing files: Yes, Yes to all, No, No to all.
// Escape or the close box answer No.
#include <QDialog>

class QLabel;

class MCDlgQuestion : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgQuestion(const QString& applicationTitle, QWidget* parent = nullptr);

    QString m_strText;
    int m_bYes = 0;
    int m_bYesToAll = 0;
    int m_bNo = 1;
    int m_bNoToAll = 0;

    int DoModal();
    // Sets the answers and ends the dialog as the button does (ids 1, 32400, 2, 32401).
    void Answer(int buttonId);

private:
    QLabel* m_pText = nullptr;
};
