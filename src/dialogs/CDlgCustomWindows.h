#pragma once
// Window Presets: the level-window presets edited in a list of title, level and window (cells
// edited in place, rows dragged or moved by the First, Previous, Next and Last buttons, rows
// inserted and deleted), a row tried on the current series with Apply Window. The list is the
// working copy: OK writes it back into the presets and saves the presets file (an empty list
// too); Cancel leaves the presets as they were.
#include "ui/MCInPlaceEditList.h"

#include <QDialog>
#include <vector>

struct WindowPreset;
class MCDocument;
class MCDragDropListCtrl;
class QPushButton;

class CDlgCustomWindows : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpId = 0x20000 + 1038;

    // The presets are rewritten on OK; the document (may be null) takes Apply Window.
    CDlgCustomWindows(std::vector<WindowPreset>& presets, MCDocument* document, QWidget* parent = nullptr);

    MCDragDropListCtrl* List() const { return m_pList; }

    void OnBnClickedInsertRow();
    void OnBnClickedDeleteRows();
    void OnBnClickedApplyWindow();
    using Move = MCInPlaceEditList::RowMove;
    void MoveRow(Move move);

    void accept() override;

private:
    void UpdateButtons();

    std::vector<WindowPreset>& m_Presets;
    MCDocument* m_pDocument = nullptr;
    MCDragDropListCtrl* m_pList = nullptr;
    QPushButton* m_pApplyWindow = nullptr;
    QPushButton* m_pDeleteRows = nullptr;
};
