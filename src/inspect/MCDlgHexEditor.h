#pragma once
// "HEX Editor": the value bytes of one element in the hexadecimal window beside the readings of
// the bytes at the caret; in edit mode bytes are typed over, added after the caret, deleted,
// reloaded, loaded from any file and exported. Its file mode (m_bTagDataMode cleared before
// it runs) shows and rewrites a whole file chosen from the recent list ("Recent HEX File").
//
// The dialog owns its block of bytes (m_pData, malloc'd) and shares it with the window: after
// an operation of the window that can move it the dialog takes it back from the window, and
// hands every new block of its own to the window.
#include "inspect/MCWndHexEditor.h"
#include "inspect/RecentPathSlots.h"
#include "ui/MCInitDialog.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class MCDropFilesCombo;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class MCDlgHexEditor : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34428;
    enum Control {
        kFileLabelId = 33098, kFileComboId = 33055, kBrowseId = 33306, kDescriptionId = 33099,
        kPlaceholderId = 33100, kValueListId = 33043, kSizeId = 33097, kAddBytesId = 33309,
        kDeleteId = 33304, kReloadId = 33308, kCalculatorId = 33307, kExportId = 33311,
        kLoadId = 33310, kHelpId = 33301,
    };
    static const QString& RecentSection();

    MCDlgHexEditor(int helpId, bool editable, QWidget* parent = nullptr);
    ~MCDlgHexEditor() override;

    // A fresh copy of the bytes (none for null or 0 bytes, or when the copy cannot be made).
    void SetData(const uint8_t* bytes, uint32_t size);

    // The buttons' work (the handlers of the controls call them).
    void AddBytes(uint32_t count);
    void OnBnClickedAddBytes();
    void OnBnClickedDelete();
    void OnBnClickedReload();
    void OnBnClickedExportToFile();
    void OnBnClickedLoadFromFile();
    void OnBnClickedCalculator();
    void OnBnClickedBrowse();
    // File mode: loads the file the combo box names (or its text when nothing is selected).
    void OnLoadData();
    void AddToRecentList(const QString& path);
    void RemoveFromRecentList(const QString& path);
    // The readings of the bytes at the window's caret.
    void OnHexSelectionChanged();

    int m_bTagDataMode = 1;
    int m_bEditable = 0;
    CRecentPathSlots m_Recent{RecentSection()};
    QString m_strFilePath;
    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
    int m_nHelpId = 0;
    QString m_strSize = QStringLiteral("Size : 0");
    QString m_strDescription;

    MCWndHexEditor& HexWindow() { return m_wndHex; }
    QTreeWidget* ValueList() const { return m_pValueList; }
    MCDropFilesCombo* FileCombo() const { return m_pFileCombo; }
    QPushButton* Button(int id) const;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitValueList();
    void TakeBackFromWindow();
    void ShowSize();
    void EnableEditButtons(bool enable);
    void UpdateAfterWindowChange();
    bool SaveBytesTo(const QString& path) const;
    void MoveButton(int id, int toId);

    MCWndHexEditor m_wndHex;
    MCDropFilesCombo* m_pFileCombo = nullptr;
    QLabel* m_pDescription = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QTreeWidget* m_pValueList = nullptr;
    QWidget* m_pPlaceholder = nullptr;
};

// "Add Bytes": how many zero bytes to insert.
class MCDlgAddBytes : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 34429;
    static constexpr int kCountId = 32716;

    explicit MCDlgAddBytes(QWidget* parent = nullptr);
    uint32_t m_nBytes = 0;
    QLineEdit* CountEdit() const { return m_pCount; }

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* m_pCount = nullptr;
};
