/*
 * Lets the user pick one of the optical volumes gathered beforehand. FindCDRomDrives fills two
 * parallel lists and the count, DoModal builds the combo box from them, and GetDrive turns the
 * chosen index back into a root, so the lists must not change in between.
 */
#include "dialogs/MCDlgOpenCDRom.h"

#include "dialogs/DialogButtons.h"
#include "platform/OpticalMedia.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QGroupBox>

MCDlgOpenCDRom::MCDlgOpenCDRom(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34425, QStringLiteral("Select CD-Rom Drive"), 186, 76);
    layout.Add<QGroupBox>(0, 7, 7, 172, 38, QStringLiteral(" CD-Rom "));
    m_pDrives = layout.Add<QComboBox>(33052, 14, 22, 158, 14);
    AddDialogButtons(layout, *this, {{1, "OK", 40, 53}, {2, "Cancel", 96, 53}});
    // activated is emitted for a user's choice only, so the setCurrentIndex in DoModal does not
    // touch m_nSelected.
    connect(m_pDrives, &QComboBox::activated, this, [this](int index) {
        m_nSelected = index;
        setFocus();
    });
}

void MCDlgOpenCDRom::FindCDRomDrives()
{
    m_szDrives.clear();
    m_Labels.clear();
    for (const platform::MountedVolume& volume : platform::MountedVolumes()) {
        // Only optical volumes count towards the limit, as the others are never added.
        if (m_szDrives.size() == kMaxDrives)
            break;
        if (!platform::IsOpticalMedium(volume))
            continue;
        m_szDrives << volume.root;
        m_Labels << volume.label;
    }
    m_nDriveCount = int(m_szDrives.size());
}

QString MCDlgOpenCDRom::GetDrive(int index) const
{
    return index >= 0 && index < m_nDriveCount ? m_szDrives[index] : QString();
}

int MCDlgOpenCDRom::DoModal()
{
    m_pDrives->clear();
    for (int i = 0; i < m_nDriveCount; ++i)
        m_pDrives->addItem(m_Labels[i].isEmpty() ? m_szDrives[i]
                                                 : QStringLiteral("%1 [%2]").arg(m_szDrives[i], m_Labels[i]));
    if (m_nDriveCount > 0)
        m_pDrives->setCurrentIndex(0);
    return RunModalDialog(*this);
}

void MCDlgOpenCDRom::accept()
{
    // Read again here, because a first entry accepted without opening the list never emitted
    // activated. An empty list gives -1.
    m_nSelected = m_pDrives->currentIndex();
    QDialog::accept();
}
