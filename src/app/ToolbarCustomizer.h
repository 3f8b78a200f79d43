#pragma once
// Which buttons each toolbar shows: chosen in the Customize dialog (the toolbars' context
// menu), saved with the window layout ("Workspace", "Toolbar <id> Hidden": the hidden command
// ids) and, like the layout, not restored after a version change.
#include "dialogs/CDlgCustomizeToolbars.h"

#include <functional>
#include <vector>

class QToolBar;
class QWidget;
class CCommandTable;
class MCAppServices;

class CToolbarCustomizer {
public:
    explicit CToolbarCustomizer(CCommandTable& commands) : m_Commands(commands) {}

    // A toolbar and its full list of buttons (0: a separator); it is built from the list now.
    void Add(QToolBar* bar, int id, const std::vector<int>& buttons);
    // The current choice, for the dialog.
    std::vector<ToolbarButtons> Choice() const;
    // Shows the chosen buttons (separators between shown groups only).
    void Apply(const std::vector<ToolbarButtons>& choice);
    // Runs the dialog; on OK applies and saves the choice.
    void Customize(QWidget* parent, MCAppServices& profile);
    void Load(MCAppServices& profile);
    // Called after the toolbars' buttons were made again.
    void SetRebuilt(std::function<void()> rebuilt) { m_Rebuilt = std::move(rebuilt); }
    void Save(MCAppServices& profile) const;

private:
    struct Bar {
        QToolBar* bar = nullptr;
        int id = 0;
        std::vector<int> buttons;
        std::set<int> hidden;
    };
    void Rebuild(Bar& bar);

    CCommandTable& m_Commands;
    std::vector<Bar> m_Bars;
    std::function<void()> m_Rebuilt;
};
