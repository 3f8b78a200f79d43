#include "dialogs/ReportWindow.h"

#include "platform/MessagePump.h"
#include "series/ReportText.h"
#include "ui/DialogTemplate.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

QPointer<CDlgReport> g_pReportWindow;

void DestroyReportWindow()
{
    delete g_pReportWindow.data();
    g_pReportWindow = nullptr;
}

}  // namespace

CDlgReport::CDlgReport(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 1033, QStringLiteral("Report"), 439, 38);
    m_pText = layout.Add<QLabel>(2014, 8, 7, 423, 23, QString());
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setModal(false);
}

QString CDlgReport::Text() const
{
    return m_pText->text();
}

void CDlgReport::SetText(const QString& text)
{
    m_pText->setText(text);
}

void InitReportDialog()
{
    g_pfnSetReportText = SetReportWindowText;
}

void ShowReportWindow(QWidget* mainWindow)
{
    if (!QCoreApplication::instance())
        return;
    if (!g_pReportWindow) {
        g_pReportWindow = new CDlgReport(mainWindow);
        // Runs first thing when the application object is destroyed, while Qt still stands.
        qAddPostRoutine(DestroyReportWindow);
    }
    g_pReportWindow->show();
}

void SetReportWindowText(QString caption, QString text)
{
    if (!g_pReportWindow)
        return;
    g_pReportWindow->setWindowTitle(caption);
    g_pReportWindow->SetText(text);
    if (g_pReportWindow && g_pReportWindow->isVisible())
        PumpMessages();
}

void HideReportWindow()
{
    if (!g_pReportWindow)
        return;
    g_pReportWindow->hide();
    g_pReportWindow->setWindowTitle(QString());
    g_pReportWindow->SetText(QString());
}

CDlgReport* ReportWindow()
{
    return g_pReportWindow.data();
}
