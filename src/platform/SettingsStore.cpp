/*
 * Builds the path of the settings file and opens a QSettings on it, after a check of what lies
 * there.
 */
#include "platform/SettingsStore.h"

#include "platform/RegularFile.h"

#include <QSettings>
#include <QStandardPaths>

namespace platform {

QString SettingsFilePath(const QString& organisation, const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + organisation
           + QLatin1Char('/') + application + QStringLiteral(".conf");
}

std::unique_ptr<QSettings> OpenSettingsStore(const QString& organisation, const QString& application)
{
    return OpenSettingsFile(SettingsFilePath(organisation, application));
}

std::unique_ptr<QSettings> OpenSettingsFile(const QString& path)
{
    // An empty file name makes a store that reads nothing and writes nowhere.
    const QString file = IsAbsentOrRegularFile(path) ? path : QString();
    // The format is named because it has to be INI whatever the file's suffix; the caller owns the
    // store.
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace platform
