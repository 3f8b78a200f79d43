#include "ProbeCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace probe {

std::map<std::string, CommandInfo>& Commands()
{
    static std::map<std::string, CommandInfo> commands;
    return commands;
}

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "dicom-probe: %s\n", reason.c_str());
    return 1;
}

} // namespace probe

static int PrintUsage()
{
    std::fprintf(stderr, "usage:\n");
    for (const auto& [name, info] : probe::Commands())
        std::fprintf(stderr, "  dicom-probe %s %s\n", name.c_str(), info.usage.c_str());
    return 2;
}

int main(int argc, char** argv)
{
    // The program runs with Qt's locale set-up; the probe must see the same environment.
    // Rendering measures and draws text, which needs a GUI application; it runs offscreen
    // unless a platform is chosen.
    std::unique_ptr<QCoreApplication> app;
    if (argc >= 2 && std::strcmp(argv[1], "edit") == 0) {
        // The edits run through the header dialog and its editors.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else if (argc >= 2 && (std::strcmp(argv[1], "render") == 0 || std::strcmp(argv[1], "export-html") == 0
                      || std::strcmp(argv[1], "print-pdf") == 0)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (argc < 2)
        return PrintUsage();
    auto found = probe::Commands().find(argv[1]);
    if (found == probe::Commands().end())
        return PrintUsage();
    std::vector<std::string> args(argv + 2, argv + argc);
    return found->second.handler(args);
}
