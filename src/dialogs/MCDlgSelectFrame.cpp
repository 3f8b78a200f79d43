/*
 * Offers the frame numbers in a drop-down list that DoModal fills from the public members, and
 * hands the choice back in m_nFrame.
 */
#include "dialogs/MCDlgSelectFrame.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

MCDlgSelectFrame::MCDlgSelectFrame(int frameCount, int frame, QWidget* parent)
    : QDialog(parent), m_nFrameCount(frameCount), m_nFrame(frame)
{
    MCDialogTemplate layout(*this, 34441, QStringLiteral("Select Frame"), 150, 62);
    layout.Add<QLabel>(0, 7, 9, 40, 8, QStringLiteral("Frame:"));
    m_pFrames = layout.Add<QComboBox>(33066, 50, 7, 92, 13);
    AddDialogButtons(layout, *this, {{1, "OK", 20, 40}, {2, "Cancel", 80, 40}});
}

int MCDlgSelectFrame::DoModal()
{
    m_pFrames->clear();
    for (int i = 0; i < m_nFrameCount; ++i)
        m_pFrames->addItem(QString::asprintf("%d", i));
    m_pFrames->setCurrentIndex(m_nFrame);
    return RunModalDialog(*this);
}

void MCDlgSelectFrame::accept()
{
    // List position and frame number are the same, as DoModal adds the entries from 0 upwards;
    // Cancel leaves m_nFrame unchanged.
    m_nFrame = m_pFrames->currentIndex();
    QDialog::accept();
}
