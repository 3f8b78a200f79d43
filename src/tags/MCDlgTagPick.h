#pragma once
// The editors that pick a value from a list: the transfer syntax ("Transfer syntax UID"), the
// patient's sex ("Patient's Sex") and the modality ("Modality"). They change no data; the
// opener reads the choice after OK.
#include "dicom/PickedValueRules.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <vector>

class QComboBox;
class QLabel;

class MCDlgTagTransferSyntax : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34423;
    static constexpr int kValueId = 33051;
    static constexpr int kDescriptionId = 33092;
    explicit MCDlgTagTransferSyntax(QWidget* parent = nullptr);
    // OK without a selection closes as Cancel.
    void accept() override;
    void OnValueChanged();
    QComboBox* ValueList() const { return m_pValue; }

    int m_nSelected = -1;
    QString m_strDescription;
    QString m_strUid;
    int m_bAllowRle = 1;
    int m_bAllowJpegLossless = 1;
    // Offer only the syntaxes the frames can be saved in (the header editor sets it).
    bool m_bOnlySavable = false;
    int m_nBitsAllocated = 0;
    std::vector<TransferSyntaxEntry> m_vecOffered;

protected:
    bool OnInitDialog() override;

private:
    QComboBox* m_pValue = nullptr;
    QLabel* m_pDescription = nullptr;
};

class MCDlgTagSex : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34426;
    static constexpr int kValueId = 33053;
    static constexpr int kCaptionId = 33094;
    explicit MCDlgTagSex(QWidget* parent = nullptr);
    void accept() override;
    void OnSelChangeValue();
    QComboBox* ValueList() const { return m_pValue; }

    int m_nValue = 0;
    QString m_strCaption;

protected:
    bool OnInitDialog() override;

private:
    QComboBox* m_pValue = nullptr;
    QLabel* m_pCaption = nullptr;
};

class MCDlgTagModality : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34421;
    static constexpr int kValueId = 33050;
    static constexpr int kDescriptionId = 33092;
    explicit MCDlgTagModality(QWidget* parent = nullptr);
    void OnSelChangeValue();
    QComboBox* ValueList() const { return m_pValue; }

    int m_nModalityId = 0;
    QString m_strDescription;

protected:
    bool OnInitDialog() override;

private:
    QComboBox* m_pValue = nullptr;
    QLabel* m_pDescription = nullptr;
};
