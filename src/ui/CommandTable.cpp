/*
 * Keeps each command's action enabled and checked as its rule says, and runs a handler only while
 * that rule agrees. Action makes the map entry with its QAction and SetHandler adds the behaviour,
 * in either order. A triggered action goes through Run, which refreshes it, calls the handler and
 * then asks for an idle pass; the timer ends in UpdateAll. State is the one place where a rule is
 * asked.
 */
#include "ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QVariant>

namespace {

// Toolbar buttons show the menu text without its mnemonic and shortcut.
void SetButtonText(QAction* action, const QString& text)
{
    // For example, "&Open..." followed by a tab and "Ctrl+O" becomes "Open".
    QString button = text.section(QLatin1Char('\t'), 0, 0);
    button.remove(QLatin1Char('&'));
    if (button.endsWith(QLatin1String("...")))
        button.chop(3);
    action->setIconText(button);
}

} // namespace

CCommandTable::CCommandTable(QObject* parent) : QObject(parent), m_pIdlePass(new QTimer(this))
{
    m_pIdlePass->setSingleShot(true);
    m_pIdlePass->setInterval(0);
    connect(m_pIdlePass, &QTimer::timeout, this, &CCommandTable::UpdateAll);
}

QAction* CCommandTable::Action(int id, const QString& text)
{
    Command& command = m_Commands[id];
    if (!command.action) {
        command.action = new QAction(text, this);
        SetButtonText(command.action, text);
        command.action->setObjectName(QStringLiteral("cmd%1").arg(id));
        command.action->setEnabled(false);
        connect(command.action, &QAction::triggered, this, [this, id] { Run(id); });
    } else if (!text.isEmpty() && command.action->text().isEmpty()) {
        // SetHandler may come first and create the action without a text; the first call that
        // brings one fills it in, and later texts are ignored.
        command.action->setText(text);
        SetButtonText(command.action, text);
    }
    return command.action;
}

void CCommandTable::SetHandler(int id, Handler handler, UpdateRule update, bool checkable)
{
    QAction* action = Action(id);
    Command& command = m_Commands[id];
    command.handler = std::move(handler);
    command.update = std::move(update);
    action->setCheckable(checkable);
    Update(id);
}

CommandState CCommandTable::State(int id) const
{
    const auto found = m_Commands.find(id);
    if (found == m_Commands.end() || !found->second.handler)
        return CommandState{false, false};
    // A handler without a rule gets the default state, enabled and unchecked.
    return found->second.update ? found->second.update() : CommandState{};
}

void CCommandTable::Update(int id)
{
    const auto found = m_Commands.find(id);
    if (found == m_Commands.end() || !found->second.action)
        return;
    const CommandState state = State(id);
    QAction* action = found->second.action;
    action->setEnabled(state.enabled);
    // setChecked emits toggled, not triggered, so refreshing the mark cannot run the command.
    if (action->isCheckable())
        action->setChecked(state.checked);
}

void CCommandTable::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // An item standing for a command (a palette strip) names it in its "commandId".
        const QVariant stands = action->property("commandId");
        if (stands.isValid()) {
            Update(stands.toInt());
            continue;
        }
        const QString name = action->objectName();
        if (name.startsWith(QLatin1String("cmd")))
            Update(name.mid(3).toInt());
    }
}

void CCommandTable::RequestUpdate()
{
    // A pending timer is left alone, so further calls join the same pass instead of postponing it.
    if (!m_pIdlePass->isActive())
        m_pIdlePass->start();
}

bool CCommandTable::IsUpdatePending() const
{
    return m_pIdlePass->isActive();
}

void CCommandTable::UpdateAll()
{
    m_pIdlePass->stop();  // a pass asked for earlier has nothing left to do
    for (const auto& [id, command] : m_Commands)
        Update(id);
}

bool CCommandTable::Run(int id)
{
    // A click on a checkable action flips its mark before triggered arrives; this puts back the
    // rule's answer, and the later pass shows what the handler changed.
    Update(id);
    const auto found = m_Commands.find(id);
    if (found == m_Commands.end() || !found->second.handler || !State(id).enabled)
        return false;
    // The handler may change what the table holds; run a copy.
    const Handler handler = found->second.handler;
    handler();
    RequestUpdate();
    return true;
}

std::vector<int> CCommandTable::IdsWithoutHandler() const
{
    std::vector<int> ids;
    for (const auto& [id, command] : m_Commands)
        if (!command.handler)
            ids.push_back(id);
    return ids;
}
