#pragma once
// The store of the program's settings: one INI file, at the path where QSettings keeps an
// application's settings on Linux (<configuration folder>/<organisation>/<application>.conf),
// and no other (no organisation-wide or system-wide fallback files are read). QSettings opens
// its file blindly, and opening a FIFO waits for a writer: where anything but a regular file
// lies at the path, the settings of the run stay in memory (the defaults are read, writes are
// kept until exit and their sync reports an access error), so start-up never waits on it.
#include <QString>

#include <memory>

class QSettings;

namespace platform {

// The INI file of the organisation's application in the user's configuration folder.
QString SettingsFilePath(const QString& organisation, const QString& application);

// The settings in that INI file, or in memory as above.
std::unique_ptr<QSettings> OpenSettingsStore(const QString& organisation, const QString& application);

// The settings in the INI file at path, or in memory as above.
std::unique_ptr<QSettings> OpenSettingsFile(const QString& path);

} // namespace platform
