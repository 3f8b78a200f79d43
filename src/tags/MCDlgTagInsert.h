#pragma once
// "Insert Tag": a group, an element and a VR for a new element; the dictionary name and VR of
// the tag show as it is typed, "From List..." takes the tag from the dictionary browser. OK
// accepts one of the insertable VRs. "SQ Size Type" asks whether a new sequence or item gets
// an explicit or an undefined length.
#include "ui/MCInitDialog.h"

#include <QString>
#include <cstdint>

class MCEditTag;
class QLabel;
class QLineEdit;
class QPushButton;

class MCDlgTagInsert : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34432;
    enum Control { kGroupId = 32721, kElementId = 32722, kVRId = 32724, kFromListId = 33312, kDescriptionId = 33092, kHelpId = 33301 };

    MCDlgTagInsert(int helpId, QWidget* parent = nullptr);

    // Whether the VR is one of the 26 a new element may take.
    static bool IsInsertableVR(const QString& vr);

    void LookUpTag();
    void OnEnChangeVR();
    void OnBnClickedFromList();

    MCEditTag* GroupEdit() const { return m_pGroup; }
    MCEditTag* ElementEdit() const { return m_pElement; }
    QLineEdit* VREdit() const { return m_pVR; }
    QLabel* Description() const { return m_pDescription; }
    QPushButton* OkButton() const { return m_pOk; }

    int m_nHelpId;
    QString m_strGroup;
    QString m_strElement;
    QString m_strVR;
    QString m_strDescription;
    uint16_t m_nGroup = 0;
    uint16_t m_nElement = 0;

protected:
    bool OnInitDialog() override;

private:
    void FromControls();
    void ToControls();

    MCEditTag* m_pGroup = nullptr;
    MCEditTag* m_pElement = nullptr;
    QLineEdit* m_pVR = nullptr;
    QLabel* m_pDescription = nullptr;
    QPushButton* m_pOk = nullptr;
};

class MCDlgSQSize : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34435;
    static constexpr int kExplicitId = 33160;
    static constexpr int kUndefinedId = 33161;

    explicit MCDlgSQSize(QWidget* parent = nullptr);
    // 0 "Explicit Size", 1 "Undefined Size"; the opener sets it before running the dialog.
    int m_nSizeType = 0;

protected:
    bool OnInitDialog() override;
};
