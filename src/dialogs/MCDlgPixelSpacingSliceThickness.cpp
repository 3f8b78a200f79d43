/*
 * Edits three lengths, with a button that brings back the header's values. Typing updates the
 * members at once through ReadControls(false), and UpdateFromHeader then decides whether the
 * button is enabled. OK goes through ReadControls(true), which can refuse. Since the members
 * follow the typing, after Cancel they may no longer hold what the opener preset.
 */
#include "dialogs/MCDlgPixelSpacingSliceThickness.h"

#include "dialogs/DialogButtons.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

MCDlgPixelSpacingSliceThickness::MCDlgPixelSpacingSliceThickness(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34455, QStringLiteral("Pixel spacing and slice thickness"), 210, 120);
    layout.Add<QGroupBox>(0, 7, 5, 196, 50, QStringLiteral("Pixel spacing"));
    layout.Add<QLabel>(0, 14, 20, 90, 8, QStringLiteral("Horizontal (mm/pixel)"));
    m_pSpacingX = layout.Add<QLineEdit>(32767, 110, 18, 86, 14);
    layout.Add<QLabel>(0, 14, 37, 90, 8, QStringLiteral("Vertical (mm/pixel)"));
    m_pSpacingY = layout.Add<QLineEdit>(32768, 110, 35, 86, 14);
    layout.Add<QGroupBox>(0, 7, 58, 196, 30, QStringLiteral("Slice thickness"));
    layout.Add<QLabel>(0, 14, 71, 90, 8, QStringLiteral("Thickness (mm)"));
    m_pThickness = layout.Add<QLineEdit>(32769, 110, 69, 86, 14);
    m_pFromHeader = layout.Add<QPushButton>(33318, 7, 98, 50, 14, QStringLiteral("From Header"));
    AddDialogButtons(layout, *this, {{1, "OK", 61, 98, 44}, {2, "Cancel", 109, 98, 44}, {33301, "Help...", 157, 98, 46}},
                     kHelpId);
    connect(m_pFromHeader, &QPushButton::clicked, this, [this] {
        m_dSpacingX = m_dHeaderSpacingX;
        m_dSpacingY = m_dHeaderSpacingY;
        m_dThickness = m_dHeaderThickness;
        FillControls();
        UpdateFromHeader();
    });
    for (QLineEdit* edit : {m_pSpacingX, m_pSpacingY, m_pThickness})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // FillControls sets the edits one by one, and each setText arrives here. Without this
            // test the first one would read the two edits not yet filled and overwrite their new
            // members with the old text, so "From Header" would bring back only the horizontal
            // spacing.
            if (m_bFilling)
                return;
            ReadControls(false);
            UpdateFromHeader();
        });
}

int MCDlgPixelSpacingSliceThickness::DoModal()
{
    FillControls();
    // The edits show a limited number of digits, so the members are read back to equal the text on
    // screen. An OK without any edit then yields the same values as were shown.
    ReadControls(false);  // the values are those shown
    UpdateFromHeader();
    return RunModalDialog(*this);
}

void MCDlgPixelSpacingSliceThickness::FillControls()
{
    m_bFilling = true;
    m_pSpacingX->setText(DataEntry::FormatDouble(m_dSpacingX));
    m_pSpacingY->setText(DataEntry::FormatDouble(m_dSpacingY));
    m_pThickness->setText(DataEntry::FormatDouble(m_dThickness));
    m_bFilling = false;
}

bool MCDlgPixelSpacingSliceThickness::ReadControls(bool prompt)
{
    // Stops at the first edit that fails to read, so the edits after it are not read and their
    // members keep the values from typing.
    if (prompt)
        return DataEntry::ReadDouble(m_pSpacingX, m_dSpacingX) && DataEntry::ReadDouble(m_pSpacingY, m_dSpacingY) &&
               DataEntry::ReadDouble(m_pThickness, m_dThickness);
    // While typing, a value that does not read yet keeps the last one.
    m_dSpacingX = DataEntry::ParseStrictDouble(m_pSpacingX->text()).value_or(m_dSpacingX);
    m_dSpacingY = DataEntry::ParseStrictDouble(m_pSpacingY->text()).value_or(m_dSpacingY);
    m_dThickness = DataEntry::ParseStrictDouble(m_pThickness->text()).value_or(m_dThickness);
    return true;
}

void MCDlgPixelSpacingSliceThickness::UpdateFromHeader()
{
    // Compared as the edits show them: a header value of more than 15 digits reads back a
    // little different from itself and must not count as changed.
    const auto differs = [](double value, double header) {
        return DataEntry::FormatDouble(value) != DataEntry::FormatDouble(header);
    };
    // One differing value is enough to enable the button. Typing the header's value back in by
    // hand disables it again, because both then format to the same text.
    m_pFromHeader->setEnabled(differs(m_dSpacingX, m_dHeaderSpacingX) || differs(m_dSpacingY, m_dHeaderSpacingY) ||
                              differs(m_dThickness, m_dHeaderThickness));
}

void MCDlgPixelSpacingSliceThickness::accept()
{
    // A failed read leaves the dialog open with the typed text in place.
    if (ReadControls(true))
        QDialog::accept();
}
