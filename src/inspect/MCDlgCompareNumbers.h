#pragma once
// "Compare Values": the values of a multi-valued number element (US, SS, UL, SL, FL or FD) of
// the two compared files side by side, coloured as a whole: light red on every value when the
// elements differ, light green or cyan when only one side has the element. Any other element,
// mismatched VRs or no element at all end the dialog before it shows (exec gives -1).
#include <QDialog>

class CDicomTag;
class QPushButton;
class QTableWidget;

class MCDlgCompareNumbers : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34424;
    static constexpr int kValueListId = 33041;
    static constexpr int kCloseId = 1;

    // Neither element is owned; either may be null.
    MCDlgCompareNumbers(const CDicomTag* left, const CDicomTag* right, QWidget* parent = nullptr);

    // Whether the dialog ended while it was set up: exec then returns -1 without showing it.
    bool EndedAtInit() const { return m_bEndedAtInit; }
    int exec() override;

    QTableWidget* ValueList() const { return m_pValues; }
    // The value texts of an element, as the list shows them ("%f" for FL and FD; US and UL
    // unsigned); as many as its held bytes give.
    static QStringList ValueTexts(const CDicomTag& element);

private:
    void FillValueList();
    void ClearRowStates();

    const CDicomTag* m_pLeftTag;
    const CDicomTag* m_pRightTag;
    QTableWidget* m_pValues = nullptr;
    QPushButton* m_pClose = nullptr;
    bool m_bEndedAtInit = false;
};
