/*
 * Gives callers one access point, AppServices(), which returns the installed object or else a
 * built-in standard one. The standard profile methods join section and key into one path and share
 * a single store, opened on first use. Each write is synced at once.
 */
#include "ui/AppServices.h"

#include "platform/ProductVersion.h"
#include "platform/SettingsStore.h"

#include <QSettings>

namespace {

MCAppServices* g_pServices = nullptr;

QString SettingsKey(const QString& section, const QString& key)
{
    // QSettings reads the slash as a group separator: "View" and "Zoom" become "View/Zoom".
    return section + QLatin1Char('/') + key;
}

QSettings& Settings()
{
    static const std::unique_ptr<QSettings> settings =
        platform::OpenSettingsStore(QStringLiteral("Kandrelix"), platform::ProductName());
    return *settings;
}

} // namespace

QString MCAppServices::GetProfileString(const QString& section, const QString& key, const QString& defaultValue)
{
    return Settings().value(SettingsKey(section, key), defaultValue).toString();
}

bool MCAppServices::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    // Null and empty differ here: an empty but non-null string is stored as a value.
    if (value.isNull())
        Settings().remove(SettingsKey(section, key));
    else
        Settings().setValue(SettingsKey(section, key), value);
    // Status is asked after the sync, so that it covers errors in writing to the store.
    Settings().sync();
    return Settings().status() == QSettings::NoError;
}

int MCAppServices::GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    bool ok = false;
    // A stored text that is no integer, such as "abc", clears ok and gives the default.
    const int value = Settings().value(SettingsKey(section, key), defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

bool MCAppServices::WriteProfileInt(const QString& section, const QString& key, int value)
{
    Settings().setValue(SettingsKey(section, key), value);
    Settings().sync();
    return Settings().status() == QSettings::NoError;
}

void MCAppServices::HtmlHelp(int)
{
}

QWidget* MCAppServices::MainWindow()
{
    return nullptr;
}

QString MCAppServices::ApplicationTitle()
{
    return platform::ProductName();
}

MCAppServices& AppServices()
{
    static MCAppServices standard;
    return g_pServices ? *g_pServices : standard;
}

MCAppServices* SetAppServices(MCAppServices* services)
{
    MCAppServices* previous = g_pServices;
    g_pServices = services;
    return previous;
}
