#include "dialogs/ReportWindow.h"

#include "platform/MessagePump.h"
#include "series/ReportText.h"
#include "ui/DialogTemplate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

namespace {

QPointer<CDlgReport> g_pReportWindow;
// When the shown window last pumped; invalid right after a show, so the first text pumps.
QElapsedTimer g_LastPump;
// A scan reports every file; a new text and a pump for each one (a layout and a repaint each
// time) cost a fifth of a scan of small files, and no eye follows texts faster than this.
constexpr qint64 kPumpIntervalMs = 40;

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
    g_LastPump.invalidate();
}

void SetReportWindowText(QString caption, QString text)
{
    if (!g_pReportWindow)
        return;
    const bool shown = g_pReportWindow->isVisible();
    // A shown window takes a text only when it pumps, so it repaints: the texts between are
    // passed over, and the next one due shows where the scan is.
    if (shown && g_LastPump.isValid() && !g_LastPump.hasExpired(kPumpIntervalMs))
        return;
    g_pReportWindow->setWindowTitle(caption);
    g_pReportWindow->SetText(text);
    if (shown) {
        PumpMessages();
        g_LastPump.start();
    }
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
