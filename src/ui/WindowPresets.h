#pragma once
// The level-window presets: named pairs of window centre and width, kept in the file
// "custwin.dat" of the program's folder in the user's data folder (its bytes: WindowPresetFile.h).
#include "series/WindowPresetFile.h"

#include <QString>
#include <vector>

// The program's folder in the user's data folder, ending in '/', made when missing; false when
// there is no user data folder.
bool GetSettingsFolder(QString& folder);
// Replaces the list by the stored presets, or the nine built-in ones when none are stored. The
// file is read only when it is a regular file (anything else at its path counts as no file).
bool LoadWindowPresets(std::vector<WindowPreset>& presets);
// Writes the whole list; reports through the prompter when the folder is unavailable.
void SaveWindowPresets(const std::vector<WindowPreset>& presets);
std::vector<WindowPreset> BuiltinWindowPresets();
