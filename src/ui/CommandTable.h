#pragma once
// One table from command id to its action, handler and update rule. The update rule runs when
// the action's menu shows, in the idle pass that follows a change of state (one pass for a
// burst of changes, for the toolbars and the shortcuts), and again right before the handler,
// so a command never runs while its rule disables it. Actions are named "cmd<id>"; the ids
// have names in CommandIds.h.
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QTimer;

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<CommandState()>;

    explicit CCommandTable(QObject* parent = nullptr);

    // The action of a command, made on first use with its text (the part after a tab is the
    // shortcut shown; shortcuts themselves are set by the caller).
    QAction* Action(int id, const QString& text = QString());
    bool Has(int id) const { return m_Commands.count(id) != 0; }
    // Gives the command its handler and update rule; a command without a handler is disabled.
    void SetHandler(int id, Handler handler, UpdateRule update = {}, bool checkable = false);
    // The rule's answer now (a command without handler: disabled).
    CommandState State(int id) const;
    // Applies the update rule of one command, of the commands of a menu, or of all.
    void Update(int id);
    void UpdateMenu(QMenu* menu);
    void UpdateAll();
    // Asks for one idle pass over every rule: whatever changed the state (the document, a
    // command, a dock, the tool) calls this; the calls before the pass runs make one pass.
    void RequestUpdate();
    bool IsUpdatePending() const;
    // Runs the command when its rule enables it (asking the rule right now); false when it did
    // not run. An idle pass follows.
    bool Run(int id);
    // Every id that has an action but no handler (the commands of features still to come).
    std::vector<int> IdsWithoutHandler() const;

private:
    struct Command {
        QAction* action = nullptr;
        Handler handler;
        UpdateRule update;
    };
    std::map<int, Command> m_Commands;
    QTimer* m_pIdlePass = nullptr;  // zero-interval, single shot
};
