#pragma once
// The level-window presets: named pairs of window centre and width, kept in the file
// "custwin.dat" of the program's folder in the user's data folder (little-endian: "KANDRELIX",
// "CUSTWIN", version 2, count, then 264-byte records of a 256-byte ANSI name, level and window).
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct WindowPreset {
    std::array<char, 256> name{};  // ANSI code page, zero-terminated, as stored
    int32_t level = 0;
    int32_t window = 0;

    static WindowPreset Make(const QString& text, int32_t level, int32_t window);
    QString Name() const;  // decoded from the ANSI code page
};

// The program's folder in the user's data folder, ending in '/', made when missing; false when
// there is no user data folder.
bool GetSettingsFolder(QString& folder);
// Replaces the list by the stored presets, or the nine built-in ones when none are stored.
bool LoadWindowPresets(std::vector<WindowPreset>& presets);
// Writes the whole list; reports through the prompter when the folder is unavailable.
void SaveWindowPresets(const std::vector<WindowPreset>& presets);
std::vector<WindowPreset> BuiltinWindowPresets();
