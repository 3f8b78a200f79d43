#pragma once
// Toolbar customisation: for each toolbar, which of its buttons it shows; Reset shows every
// button of every toolbar again.
#include <QDialog>
#include <QString>
#include <set>
#include <vector>

class QComboBox;
class QListWidget;

struct ToolbarButtons {
    QString title;
    std::vector<int> ids;       // the buttons in order (0: a separator, not listed)
    std::vector<QString> texts; // their texts, beside the ids
    std::set<int> hidden;       // the ids not shown
};

class CDlgCustomizeToolbars : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCustomizeToolbars(std::vector<ToolbarButtons> toolbars, QWidget* parent = nullptr);

    int DoModal();
    // The choice after OK.
    const std::vector<ToolbarButtons>& Toolbars() const { return m_Toolbars; }

private:
    void ShowToolbar(int index);
    void TakeChecks();

    std::vector<ToolbarButtons> m_Toolbars;
    QComboBox* m_pToolbars = nullptr;
    QListWidget* m_pButtons = nullptr;
    int m_nShown = -1;
};
