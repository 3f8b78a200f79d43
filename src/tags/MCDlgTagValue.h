#pragma once
// The value editors of one element, chosen by its VR: a text editor per text VR (the two name
// editors among them), the attribute tag editor and the integer string editor. Each shows the
// element's name, edits a copy of its value in its own members and, after OK, builds the new
// element from its result (BuildResult); it never changes the element it was given. "Help..."
// shows the VR's definition. MCDlgTagEditorBase is the frame they share with the binary
// number editors: the tag text above, the value below, OK, Cancel and Help... in a row.
#include "dicom/ValueEditorRules.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <array>
#include <memory>

class CDicomTag;
class MCDialogTemplate;
class MCEditHex;
class QLabel;
class QLineEdit;
class QWidget;

class MCDlgTagEditorBase : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTagTextId = 33091;
    static constexpr int kValueId = 32703;
    static constexpr int kHelpId = 33301;

    // The element must outlive the dialog; the editor only reads it.
    MCDlgTagEditorBase(const CDicomTag* element, QString vr, QWidget* parent);

    // The new element built from the result after OK (null for none); the opener gives it the
    // old element's VR and normalises it (FinishResultElement). Text results are encoded under
    // the character set given.
    virtual std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const = 0;

    const CDicomTag* m_pTag;
    QString m_strTagName;

protected:
    // Builds the frame of the template: caption, size, the tag text in its frame, the three
    // buttons at the bottom; a value frame labelled "Value" when valueFrame is set.
    MCDialogTemplate Frame(int templateId, const char* caption, int width, int height, bool valueFrame);
    bool OnInitDialog() override;
    // Fills the value members from the element (the VR has been checked).
    virtual void FillValue() = 0;
    // The edit that gets the focus with its text selected.
    virtual QWidget* FirstEdit() const = 0;
    void FocusFirstEdit() const;
    // Shows the VR's help and focuses the first edit again.
    void ShowHelp();
    // The maximum-length check of a text: prompts and focuses the edit when it is too long.
    bool CheckLength(const QString& text, int maxChars, QWidget* edit);

    QString m_strVR;
    QLabel* m_pTagText = nullptr;
};

// AE, AS, CS, DA, DS, DT, LO, LT, SH, ST, TM, UI, UT and the one-line name editor.
class MCDlgTagText : public MCDlgTagEditorBase {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    MCDlgTagText(ValueEditor editor, const CDicomTag* element, const QString& characterSet, QWidget* parent = nullptr);
    std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const override;

    const ValueEditorTraits& Traits() const { return m_Traits; }
    QWidget* ValueEdit() const { return m_pEdit; }
    QString EditText() const;
    void SetEditText(const QString& text);

    QString m_strValue;
    QString m_strCharset;

protected:
    void FillValue() override;
    QWidget* FirstEdit() const override { return m_pEdit; }

private:
    const ValueEditorTraits& m_Traits;
    QWidget* m_pEdit = nullptr;
};

class MCDlgTagAT : public MCDlgTagEditorBase {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kGroupId = 32704;
    static constexpr int kElementId = 32705;

    MCDlgTagAT(const CDicomTag* element, QWidget* parent = nullptr);
    std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const override;

    MCEditHex* GroupEdit() const { return m_pGroup; }
    MCEditHex* ElementEdit() const { return m_pElement; }

    QString m_strGroup;
    QString m_strElement;
    uint16_t m_nGroup = 0;
    uint16_t m_nElement = 0;

protected:
    void FillValue() override;
    QWidget* FirstEdit() const override;

private:
    MCEditHex* m_pGroup = nullptr;
    MCEditHex* m_pElement = nullptr;
};

class MCDlgTagIS : public MCDlgTagEditorBase {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    MCDlgTagIS(const CDicomTag* element, QWidget* parent = nullptr);
    std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const override;
    QLineEdit* ValueEdit() const { return m_pEdit; }

    int m_nValue = 0;

protected:
    void FillValue() override;
    QWidget* FirstEdit() const override;

private:
    QLineEdit* m_pEdit = nullptr;
};

// The five components of a person's name.
class MCDlgTagPN : public MCDlgTagEditorBase {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kFirstComponentId = 32709;

    MCDlgTagPN(const CDicomTag* element, const QString& characterSet, QWidget* parent = nullptr);
    std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const override;
    QLineEdit* ComponentEdit(int index) const { return m_Edits[size_t(index)]; }

    NameComponents m_Components;
    QString m_strValue;
    QString m_strCharset;

protected:
    void FillValue() override;
    QWidget* FirstEdit() const override;

private:
    std::array<QLineEdit*, 5> m_Edits{};
};

// The editor of a value editor kind (null for the kinds these classes do not cover).
std::unique_ptr<MCDlgTagEditorBase> MakeValueEditor(ValueEditor editor, const CDicomTag* element,
                                                    const QString& characterSet, QWidget* parent);
