/*
 * Provides modeless wait boxes: one with a text alone, and two that share a text and a progress
 * bar through CWaitProgressBox. The derived boxes pass their template number and measurements to
 * that base. The cancel box adds a button and reports a press through the flag behind m_pbAbort.
 */
#include "dialogs/WaitBoxes.h"

#include "ui/DialogTemplate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

QString PleaseWaitText()
{
    return QStringLiteral("Please wait...");
}

CDlgWait::CDlgWait(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 1006, QString(), 182, 46);
    m_pText = layout.Add<QLabel>(2004, 7, 17, 168, 10, PleaseWaitText());
    m_pText->setAlignment(Qt::AlignCenter);
    setModal(false);
}

CDlgWait::CDlgWait(const QString& caption, QWidget* parent) : CDlgWait(parent)
{
    setWindowTitle(caption);
}

QString CDlgWait::Text() const
{
    return m_pText->text();
}

CWaitProgressBox::CWaitProgressBox(QWidget* parent, int templateId, int heightUnits, int textHeightUnits, int barTop)
    : QDialog(parent)
{
    MCDialogTemplate layout(*this, templateId, QString(), 169, heightUnits);
    m_pText = layout.Add<QLabel>(2004, 12, 12, 145, textHeightUnits, PleaseWaitText());
    // Only a label taller than 10 units wraps: CDlgWaitProgress passes 20 and wraps,
    // CDlgWaitCancel passes 10 and stays on one line.
    m_pText->setWordWrap(textHeightUnits > 10);
    m_pBar = layout.Add<QProgressBar>(5600, 12, barTop, 145, 12);
    m_pBar->setTextVisible(false);
    setModal(false);
}

void CWaitProgressBox::SetText(const QString& text)
{
    m_pText->setText(text);
}

QString CWaitProgressBox::Text() const
{
    return m_pText->text();
}

void CWaitProgressBox::SetRange(int low, int high)
{
    m_pBar->setRange(low, high);
}

// With a range of 0 to 10, a 12 shows as 10 and a -1 as 0. The inner max keeps the upper bound
// from falling below the lower one, which std::clamp requires.
void CWaitProgressBox::SetPosition(int position)
{
    // The bar itself ignores a position past its end; the boxes show it full.
    m_pBar->setValue(std::clamp(position, m_pBar->minimum(), std::max(m_pBar->minimum(), m_pBar->maximum())));
}

int CWaitProgressBox::Position() const
{
    return m_pBar->value();
}

CDlgWaitProgress::CDlgWaitProgress(QWidget* parent) : CWaitProgressBox(parent, 1005, 74, 20, 40) {}

CDlgWaitCancel::CDlgWaitCancel(QWidget* parent) : CWaitProgressBox(parent, 1002, 86, 10, 32)
{
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(ControlName(2));
    // The base constructor's layout object is gone by now, so the dialog units are converted to
    // pixels here.
    m_pCancel->setGeometry(CDialogUnits(font()).ToPixels(59, 60, 50, 14));
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgWaitCancel::reject);
}

void CDlgWaitCancel::SetText(const QString& text)
{
    if (Aborted())
        return;  // "Please wait..." stays after a cancel
    CWaitProgressBox::SetText(text);
}

void CDlgWaitCancel::reject()
{
    // The box stays open: its caller closes it when it sees the flag after its current step.
    if (m_pbAbort)
        *m_pbAbort = 1;
    m_pCancel->setEnabled(false);
    // Written straight to the label, because SetText drops texts once the box counts as aborted.
    m_pText->setText(PleaseWaitText());
    m_pBar->setValue(m_pBar->maximum());
}
