#pragma once
// The application's commands besides opening: the mouse tools (each turns on the layer that
// shows what it makes), the option dialogs, the calculator and the help links.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QUrl;
class CCommandTable;
class CMainFrame;
class COrvekDicomApp;
class COrvekDicomDoc;
class MCAppState;

// Turns on the layer of tool (index + 3): selections for 3..9, measurements for 12 and 13,
// texts and arrows for 16 and 17; nothing for the others.
void ShowToolLayer(MCAppState& state, int index);

// The desktop's calculator: the first of the known calculator programs found on the PATH. The
// started process is kept, so a second Calculator command while it runs starts no other one
// (a program of another toolkit cannot be raised by its title on Linux).
class CCalculatorLauncher : public QObject {
    Q_OBJECT
public:
    explicit CCalculatorLauncher(QObject* parent = nullptr);
    ~CCalculatorLauncher() override;

    // The programs looked for, in order.
    static QStringList Candidates();
    // Starts the calculator unless the one started before still runs; false when none is found.
    bool Start();
    bool IsRunning() const;
    // The started calculator's process id, 0 before the first start.
    qint64 ProcessId() const { return m_nProcessId; }

private:
    // The calculator is started detached, so it stays the user's window after the viewer ends.
    qint64 m_nProcessId = 0;
};

// The program's quick start guide: beside the program.
QString QuickStartGuidePath();

// How the help links are opened: through the desktop (QDesktopServices) unless a test installed
// its own opener; returns the previous one.
using UrlOpener = std::function<void(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);

void RegisterApplicationCommands(CCommandTable& table, COrvekDicomApp& app, COrvekDicomDoc& document, CMainFrame& frame);
