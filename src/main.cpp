// The program: the Qt application, then the viewer's start-up; no display gives one line.
#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool needsDisplay = !platform || std::string_view(platform).rfind("xcb", 0) == 0 ||
                              std::string_view(platform).rfind("wayland", 0) == 0;
    if (needsDisplay && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "orvek-dicom: no display (set DISPLAY, or run it under xvfb-run)\n");
        return 2;
    }
    QApplication application(argc, argv);
    // The desktop matches the window to its entry (orvek-dicom.desktop) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvek-dicom"));
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    COrvekDicomApp viewer;
    if (!viewer.InitInstance(arguments, COrvekDicomApp::StartOptions{}))
        return 1;
    // A close asked for while the start-up opened series took effect when that ended: with the
    // window gone there is nothing to run.
    if (!viewer.MainFrame() || !viewer.MainFrame()->isVisible())
        return 0;
    // ORVEK_SCREENSHOT=FILE: a second after start-up the whole screen is saved to FILE and the
    // program ends, so scripts and tests can see what a user would see.
    const QString screenshot = qEnvironmentVariable("ORVEK_SCREENSHOT");
    if (!screenshot.isEmpty())
        QTimer::singleShot(1000, &application, [&application, screenshot] {
            QScreen* screen = QGuiApplication::primaryScreen();
            const bool saved = screen && screen->grabWindow(0).save(screenshot, "PNG");
            if (!saved)
                std::fprintf(stderr, "orvek-dicom: the screen could not be saved to %s\n", qPrintable(screenshot));
            application.quit();
        });
    const int result = application.exec();
    viewer.ExitInstance();
    return result;
}
