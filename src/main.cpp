// The program: the Qt application, then the viewer's start-up; no display gives one line.
#include "app/OrvekDicomApp.h"

#include <QApplication>
#include <QGuiApplication>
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
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    COrvekDicomApp viewer;
    if (!viewer.InitInstance(arguments, COrvekDicomApp::StartOptions{}))
        return 1;
    const int result = application.exec();
    viewer.ExitInstance();
    return result;
}
