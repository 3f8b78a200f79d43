/*
 * Shows the progress of a loop run by the caller, who sets the range, text and position and reads
 * m_bCancel between steps.
 */
#include "dialogs/OpenSeriesProgress.h"

#include "platform/MessagePump.h"
#include "ui/DialogTemplate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

MCDlgOpenSeriesProgress::MCDlgOpenSeriesProgress(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate dialogTemplate(*this, 118, QStringLiteral("Open Series"), 183, 77);
    m_pText = dialogTemplate.Add<QLabel>(33113, 7, 7, 169, 10, QString());
    m_pBar = dialogTemplate.Add<QProgressBar>(32402, 7, 24, 169, 12);
    m_pBar->setTextVisible(false);
    m_pCancel = dialogTemplate.Add<QPushButton>(2, 66, 50, 50, 14, QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, &MCDlgOpenSeriesProgress::reject);
    setModal(false);
}

void MCDlgOpenSeriesProgress::SetText(const QString& text)
{
    m_pText->setText(text);
    raise();
    PumpMessages();
}

void MCDlgOpenSeriesProgress::SetRange(int low, int high)
{
    m_pBar->setRange(low, high);
}

// QProgressBar ignores a value outside its range, so SetRange comes first: with 0 to 5, a 6 leaves
// the bar where it was.
void MCDlgOpenSeriesProgress::SetPosition(int position)
{
    m_pBar->setValue(position);
}

QString MCDlgOpenSeriesProgress::Text() const
{
    return m_pText->text();
}

int MCDlgOpenSeriesProgress::Position() const
{
    return m_pBar->value();
}

// QDialog::reject is not called, as it would hide the box. Pumping at once lets the disabled
// button be painted before the loop continues.
void MCDlgOpenSeriesProgress::reject()
{
    // The box stays open: the loop that owns it reads the flag before its next series.
    m_bCancel = 1;
    m_pCancel->setEnabled(false);
    PumpMessages();
}
