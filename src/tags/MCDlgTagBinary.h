#pragma once
// The editors of one value of a binary number VR (SS, US, SL, UL, FL, FD), opened by the number
// list editor on a temporary element that holds just that value: the value is shown as its VR
// writes it ("%.6g" for FL, "%.15g" for FD), read back on OK with the VR's range and prompts.
#include "tags/MCDlgTagValue.h"

class QLineEdit;

class MCDlgTagBinary : public MCDlgTagEditorBase {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    // The VR is one of SS, US, SL, UL, FL, FD.
    MCDlgTagBinary(const QString& vr, const CDicomTag* element, QWidget* parent = nullptr);
    std::unique_ptr<CDicomTag> BuildResult(const QString& characterSet) const override;

    QLineEdit* ValueEdit() const { return m_pEdit; }
    // The value after OK, as stored (little endian, the VR's size).
    NumberBytes m_Value{};

protected:
    void FillValue() override;
    QWidget* FirstEdit() const override;

private:
    const NumberVR& m_Type;
    QLineEdit* m_pEdit = nullptr;
};
