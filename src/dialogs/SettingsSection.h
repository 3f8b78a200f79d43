#pragma once
// The settings section of the open dialogs' choices: the open-folder path, the preview icons
// and the memory calculation.
#include <QString>

inline const QString kSettingsSection = QStringLiteral("Settings");
