#pragma once
// dicom-probe subcommands register themselves here, one source file each, so that adding a
// command never touches another command's file.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace probe {

// Receives the arguments after the command name; returns the process exit code.
using CommandHandler = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
    std::string usage;
    CommandHandler handler;
};

std::map<std::string, CommandInfo>& Commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, const std::string& usage, CommandHandler handler)
    {
        Commands()[name] = CommandInfo{usage, std::move(handler)};
    }
};

// Prints "dicom-probe: <reason>" to standard error and returns 1.
int Fail(const std::string& reason);

} // namespace probe
