#pragma once
// The values of a binary number element (SS, US, SL, UL, FL, FD) as a list, one row per value.
// MCDlgTagNumber edits them in a working copy of the element (each value through the single
// value editor of its VR; rows appended, deleted and moved with the move bar); OK stores the
// rows into the copy, which the opener takes as the new element. Rows keep their values' bytes,
// so a value that was not edited is stored back exactly. MCDlgTagNumberSmall only lists the
// values, of IS and DS texts too.
#include "dicom/ValueEditorRules.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <memory>

class CDicomTag;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class MCDlgTagNumber : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34419;
    static constexpr int kListId = 33040;
    static constexpr int kEditValueId = 33302;
    static constexpr int kInsertValueId = 33303;
    static constexpr int kDeleteValueId = 33304;
    enum MoveCommand { kMoveFirst = 40001, kMoveUp = 40002, kMoveDown = 40003, kMoveLast = 40004 };

    MCDlgTagNumber(const CDicomTag* element, QWidget* parent = nullptr);
    ~MCDlgTagNumber() override;

    void OnClickValueList();
    void OnBnClickedEditValue();
    void OnBnClickedInsertValue();
    void OnBnClickedDeleteValue();
    void Move(MoveCommand command);

    QListWidget* ValueList() const { return m_pList; }
    QPushButton* EditButton() const { return m_pEditValue; }
    QPushButton* DeleteButton() const { return m_pDeleteValue; }

    const CDicomTag* m_pTag;
    std::unique_ptr<CDicomTag> m_pWorkTag; // the result after OK
    QString m_strTagName;

protected:
    bool OnInitDialog() override;

private:
    void ShowRows();
    // Runs the single-value editor on the value; true with the edited value.
    bool EditOneValue(const NumberBytes& value, NumberBytes& edited);

    CNumberValueList m_Values;
    QLabel* m_pTagText = nullptr;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pEditValue = nullptr;
    QPushButton* m_pDeleteValue = nullptr;
};

class MCDlgTagNumberSmall : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34420;

    MCDlgTagNumberSmall(const CDicomTag* element, QWidget* parent = nullptr);
    void AddValueRow(const QString& text);
    QListWidget* ValueList() const { return m_pList; }

    const CDicomTag* m_pTag;
    QString m_strTagName;

protected:
    bool OnInitDialog() override;

private:
    QLabel* m_pTagText = nullptr;
    QListWidget* m_pList = nullptr;
};
