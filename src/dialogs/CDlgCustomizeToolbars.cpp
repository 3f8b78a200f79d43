/*
 * Keeps a working copy of the toolbars and edits the hidden ids of one bar at a time through a
 * checkable list. m_nShown says which bar the list stands for. TakeChecks writes the list into
 * that bar, and ShowToolbar refills the list for another, so the checks must be taken before the
 * bar changes.
 */
#include "dialogs/CDlgCustomizeToolbars.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CDlgCustomizeToolbars::CDlgCustomizeToolbars(std::vector<ToolbarButtons> toolbars, QWidget* parent)
    : QDialog(parent), m_Toolbars(std::move(toolbars))
{
    MCDialogTemplate layout(*this, 0, QStringLiteral("Customize"), 200, 200);
    setObjectName(QStringLiteral("dlgCustomize"));
    layout.Add<QLabel>(0, 7, 9, 40, 8, QStringLiteral("Toolbar:"));
    m_pToolbars = layout.Add<QComboBox>(1001, 50, 7, 143, 13);
    m_pButtons = layout.Add<QListWidget>(1002, 7, 26, 186, 146);
    auto* reset = layout.Add<QPushButton>(1003, 7, 180, 44, 14, QStringLiteral("&Reset"));
    AddDialogButtons(layout, *this, {{1, "OK", 95, 180, 46}, {2, "Cancel", 147, 180, 46}});
    for (const ToolbarButtons& bar : m_Toolbars)
        m_pToolbars->addItem(bar.title);
    // Connected after the combo box is filled, so adding the titles does not call it. TakeChecks
    // has to run first, while m_nShown still names the bar being left.
    connect(m_pToolbars, &QComboBox::currentIndexChanged, this, [this](int index) {
        TakeChecks();
        ShowToolbar(index);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        for (ToolbarButtons& bar : m_Toolbars)
            bar.hidden.clear();
        // With no bar marked as shown, TakeChecks has nothing to write, so the old check marks
        // cannot get back into the cleared sets.
        m_nShown = -1;
        ShowToolbar(m_pToolbars->currentIndex());
    });
    // The bar on show at OK was never left through the combo box, so its checks are taken here.
    // Cancel does not emit this signal.
    connect(this, &QDialog::accepted, this, &CDlgCustomizeToolbars::TakeChecks);
}

int CDlgCustomizeToolbars::DoModal()
{
    ShowToolbar(m_pToolbars->currentIndex());
    return RunModalDialog(*this);
}

void CDlgCustomizeToolbars::ShowToolbar(int index)
{
    m_pButtons->clear();
    m_nShown = index;
    // An empty combo box has index -1, which leaves the list empty and makes TakeChecks do
    // nothing.
    if (index < 0 || size_t(index) >= m_Toolbars.size())
        return;
    const ToolbarButtons& bar = m_Toolbars[size_t(index)];
    for (size_t i = 0; i < bar.ids.size(); ++i) {
        // Skipped separators make list rows and button positions differ, so each item carries its
        // id as data. The texts must be at least as many as the ids.
        if (bar.ids[i] == 0)
            continue;
        auto* item = new QListWidgetItem(QString(bar.texts[i]).remove(QLatin1Char('&')), m_pButtons);
        item->setData(Qt::UserRole, bar.ids[i]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(bar.hidden.count(bar.ids[i]) ? Qt::Unchecked : Qt::Checked);
    }
}

void CDlgCustomizeToolbars::TakeChecks()
{
    if (m_nShown < 0 || size_t(m_nShown) >= m_Toolbars.size())
        return;
    ToolbarButtons& bar = m_Toolbars[size_t(m_nShown)];
    for (int row = 0; row < m_pButtons->count(); ++row) {
        const QListWidgetItem* item = m_pButtons->item(row);
        const int id = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked)
            bar.hidden.erase(id);
        else
            bar.hidden.insert(id);
    }
}
