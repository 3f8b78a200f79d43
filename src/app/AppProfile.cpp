/*
 * Keeps settings as entries of one QSettings object, opened from the user's store or from a given
 * file. Strings and integers go through the same key builder, so a section and key name the same
 * entry for both. The destructor flushes, so pending changes go out before the object is gone.
 */
#include "app/AppProfile.h"

#include "platform/SettingsStore.h"
#include "ui/ProductName.h"

#include <QSettings>

namespace {

// "View" and "Zoom" give "View/Zoom"; an empty section gives a key at the top level, without a
// leading slash.
QString SettingsKey(const QString& section, const QString& key)
{
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

} // namespace

CAppProfile::CAppProfile(const QString& settingsFile)
    : m_pSettings(settingsFile.isEmpty() ? platform::OpenSettingsStore(QStringLiteral("Kandrelix"), g_strProductName)
                                         : platform::OpenSettingsFile(settingsFile))
{
}

CAppProfile::~CAppProfile()
{
    Flush();
}

QString CAppProfile::GetProfileString(const QString& section, const QString& key, const QString& defaultValue)
{
    return m_pSettings->value(SettingsKey(section, key), defaultValue).toString();
}

bool CAppProfile::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    // A null string deletes the entry, so later reads give their default; an empty string that is
    // not null is stored as a value.
    if (value.isNull())
        m_pSettings->remove(SettingsKey(section, key));
    else
        m_pSettings->setValue(SettingsKey(section, key), value);
    return true;
}

int CAppProfile::GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    bool ok = false;
    const QVariant value = m_pSettings->value(SettingsKey(section, key));
    if (!value.isValid())
        return defaultValue;
    // Stored as the 32-bit registry integer: colours above 0x7FFFFFFF come back as their bits.
    const qlonglong number = value.toLongLong(&ok);
    // For example, a stored 4294967295 comes back as -1. Text that is not a number gives the
    // default.
    return ok ? static_cast<int>(static_cast<uint32_t>(number)) : defaultValue;
}

bool CAppProfile::WriteProfileInt(const QString& section, const QString& key, int value)
{
    m_pSettings->setValue(SettingsKey(section, key), value);
    return true;
}

QString CAppProfile::ApplicationTitle()
{
    return g_strProductName;
}

void CAppProfile::Flush()
{
    m_pSettings->sync();
}
