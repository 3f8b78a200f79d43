/*
 * Fills the toolbars from fixed button lists, leaving out the ids the user has hidden, and keeps
 * those ids in the settings. Bars must be added before Load, which only visits registered ones.
 * Customize hands the current choice to the dialog and, on OK, applies and saves the result. The
 * rebuilt callback runs once after all bars are done, and not for Add.
 */
#include "app/ToolbarCustomizer.h"

#include "app/WorkspaceSection.h"
#include "ui/AppServices.h"
#include "ui/CommandTable.h"

#include <QAction>
#include <QStringList>
#include <QToolBar>

namespace {


QString KeyOf(int id)
{
    return QStringLiteral("Toolbar %1 Hidden").arg(id);
}

}  // namespace

void CToolbarCustomizer::Add(QToolBar* bar, int id, const std::vector<int>& buttons)
{
    m_Bars.push_back(Bar{bar, id, buttons, {}});
    Rebuild(m_Bars.back());
}

void CToolbarCustomizer::Rebuild(Bar& bar)
{
    bar.bar->clear();
    bool pendingSeparator = false;
    bool any = false;
    for (int id : bar.buttons) {
        if (id == 0) {
            // A separator is only noted here and added before the next shown button. With 1, 0, 2,
            // 0, 3 and button 2 hidden, the bar shows 1, one separator and 3; none can lead or
            // trail.
            pendingSeparator = any;
            continue;
        }
        if (bar.hidden.count(id))
            continue;
        if (pendingSeparator)
            bar.bar->addSeparator();
        pendingSeparator = false;
        bar.bar->addAction(m_Commands.Action(id));
        any = true;
    }
}

std::vector<ToolbarButtons> CToolbarCustomizer::Choice() const
{
    std::vector<ToolbarButtons> choice;
    for (const Bar& bar : m_Bars) {
        ToolbarButtons buttons{bar.bar->windowTitle(), bar.buttons, {}, bar.hidden};
        // Separators get an empty text so that texts and buttons keep matching positions. The part
        // after a tab is cut off: "Open\tCtrl+O" gives "Open".
        for (int id : bar.buttons)
            buttons.texts.push_back(id ? m_Commands.Action(id)->text().section(QLatin1Char('\t'), 0, 0) : QString());
        choice.push_back(std::move(buttons));
    }
    return choice;
}

void CToolbarCustomizer::Apply(const std::vector<ToolbarButtons>& choice)
{
    // Choices are matched to bars by position, so they must keep the order that Choice produced.
    for (size_t i = 0; i < m_Bars.size() && i < choice.size(); ++i) {
        m_Bars[i].hidden = choice[i].hidden;
        Rebuild(m_Bars[i]);
    }
    if (m_Rebuilt)
        m_Rebuilt();
}

void CToolbarCustomizer::Customize(QWidget* parent, MCAppServices& profile)
{
    CDlgCustomizeToolbars dialog(Choice(), parent);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    Apply(dialog.Toolbars());
    Save(profile);
}

void CToolbarCustomizer::Load(MCAppServices& profile)
{
    for (Bar& bar : m_Bars) {
        bar.hidden.clear();
        const QString stored = profile.GetProfileString(kWorkspaceSection, KeyOf(bar.id), QString());
        // A part that is not a number becomes 0, which hides nothing because Rebuild treats 0 as a
        // separator before it looks at the hidden set.
        for (const QString& id : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
            bar.hidden.insert(id.toInt());
        Rebuild(bar);
    }
    if (m_Rebuilt)
        m_Rebuilt();
}

void CToolbarCustomizer::Save(MCAppServices& profile) const
{
    for (const Bar& bar : m_Bars) {
        // The ids come from a set, so they are written in ascending order and without duplicates,
        // such as "12,40".
        QStringList ids;
        for (int id : bar.hidden)
            ids << QString::number(id);
        // Nothing hidden: the key goes.
        profile.WriteProfileString(kWorkspaceSection, KeyOf(bar.id), ids.isEmpty() ? QString() : ids.join(QLatin1Char(',')));
    }
}
