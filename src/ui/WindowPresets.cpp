/*
 * Keeps the list of level-window presets in one file in the program's data folder. Loading and
 * saving both get the folder from GetSettingsFolder and the file from PresetsPath, so they meet at
 * the same place. Loading falls back to the built-in list when the file gives no presets. Saving
 * replaces the file as a whole, unless its mode bits mark it read-only.
 */
#include "ui/WindowPresets.h"

#include "platform/RegularFile.h"
#include "ui/AppServices.h"
#include "ui/MCPrompter.h"
#include "ui/ProductName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The folder must already end in '/', as GetSettingsFolder leaves it.
QString PresetsPath(const QString& folder)
{
    return folder + QStringLiteral("custwin.dat");
}

} // namespace

// The numbers are centre, then width: 40 and 80 for the brain span the values from 0 to 80.
std::vector<WindowPreset> BuiltinWindowPresets()
{
    return {WindowPreset::Make(QStringLiteral("CT - Abdomen"), 40, 400),
            WindowPreset::Make(QStringLiteral("CT - Lung"), -500, 1500),
            WindowPreset::Make(QStringLiteral("CT - Bone"), 750, 3500),
            WindowPreset::Make(QStringLiteral("CT - Brain"), 40, 80),
            WindowPreset::Make(QStringLiteral("CT - Pelvis"), 50, 250),
            WindowPreset::Make(QStringLiteral("CT - Mediastinum"), 50, 300),
            WindowPreset::Make(QStringLiteral("CT - Posterior fossa"), 80, 250),
            WindowPreset::Make(QStringLiteral("CT - Cerebrum"), 40, 120),
            WindowPreset::Make(QStringLiteral("US - Low Contrast"), 80, 190)};
}

// On false the caller's string is left untouched.
bool GetSettingsFolder(QString& folder)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return false;
    folder = base + QLatin1Char('/') + g_strProductName + QLatin1Char('/');
    QDir().mkpath(folder);
    return true;
}

// On false the list is empty, without the built-in presets, and the user has been told.
bool LoadWindowPresets(std::vector<WindowPreset>& presets)
{
    presets.clear();
    QString folder;
    if (!GetSettingsFolder(folder)) {
        ShowStopMessage(AppServices().MainWindow(), QStringLiteral("Cannot read level-window presets    "));
        return false;
    }
    // Stays 0 when the file cannot be opened, since && then skips the reading.
    int32_t count = 0;
    QFile file;
    const bool countRead = platform::OpenRegularFile(PresetsPath(folder), file)
                           && ReadWindowPresetFile(file, presets, &count);
    // The assignment also discards presets read before a failure, so a partly read list is never
    // returned.
    if (!countRead || count == 0)
        presets = BuiltinWindowPresets();
    return true;
}

void SaveWindowPresets(const std::vector<WindowPreset>& presets)
{
    QString folder;
    if (!GetSettingsFolder(folder)) {
        ShowStopMessage(AppServices().MainWindow(), QStringLiteral("Cannot write level-window presets    "));
        return;
    }
    const QByteArray bytes = WindowPresetFileBytes(presets);
    // A read-only file stays as it is (a rename over it would replace it); its mode bits
    // decide, as a read-only attribute would, also for a user whom permissions do not stop.
    const QFileInfo existing(PresetsPath(folder));
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return;
    // The bytes go to a temporary file that replaces the old one only in commit, so an interrupted
    // save leaves the old presets whole. A failed write makes commit return false.
    QSaveFile file(PresetsPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    // Makes sure that the owner can write the new file; without that bit the check above would
    // refuse the next save.
    if (file.commit())
        QFile::setPermissions(PresetsPath(folder), QFile::permissions(PresetsPath(folder)) | QFileDevice::WriteOwner);
}
