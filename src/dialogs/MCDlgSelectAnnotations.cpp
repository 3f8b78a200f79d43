/*
 * Shows five layer check boxes: the constructor copies the last choice into m_bLayers, DoModal
 * loads the boxes from it, and accept stores them back.
 */
#include "dialogs/MCDlgSelectAnnotations.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QPushButton>
#include <iterator>

std::array<int, 5> g_SelectAnnotationsChoice = {1, 1, 1, 1, 1};

MCDlgSelectAnnotations::MCDlgSelectAnnotations(QWidget* parent) : QDialog(parent), m_bLayers(g_SelectAnnotationsChoice)
{
    MCDialogTemplate layout(*this, 34489, QStringLiteral("Select Annotations"), 160, 104);
    // The order gives each box its index in m_bLayers, so it must match what readers of that array
    // expect.
    const struct {
        int id;
        const char* text;
    } boxes[] = {{1007, "Annotations"}, {1008, "Texts And Arrows"}, {1009, "Measurements"}, {1011, "Kept Selections"}, {1012, "Overlays"}};
    for (size_t i = 0; i < std::size(boxes); ++i)
        m_pLayers[i] = layout.Add<QCheckBox>(boxes[i].id, 12, 8 + 13 * int(i), 136, 10, QString::fromLatin1(boxes[i].text));
    AddDialogButtons(layout, *this, {{1, "OK", 24, 82}, {2, "Cancel", 86, 82}});
}

int MCDlgSelectAnnotations::DoModal()
{
    for (size_t i = 0; i < m_pLayers.size(); ++i)
        m_pLayers[i]->setChecked(m_bLayers[i] != 0);
    return RunModalDialog(*this);
}

// Runs for OK only, so Cancel leaves both m_bLayers and the choice kept for the run as they were.
void MCDlgSelectAnnotations::accept()
{
    for (size_t i = 0; i < m_pLayers.size(); ++i)
        m_bLayers[i] = m_pLayers[i]->isChecked() ? 1 : 0;
    g_SelectAnnotationsChoice = m_bLayers;
    QDialog::accept();
}
