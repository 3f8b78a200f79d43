#include "ui/WindowPresets.h"

#include "ui/ProductName.h"
#include "ui/AppServices.h"
#include "ui/MCPrompter.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>

namespace {

constexpr char kMagic[] = "KANDRELIX";
constexpr char kSignature[] = "CUSTWIN";
constexpr int32_t kVersion = 2;
constexpr qint64 kRecordSize = 264;
// A stored count is not trusted beyond what a file of this size could hold.
constexpr int32_t kMaxPresets = 100000;

int32_t ReadInt32(const char* bytes)
{
    return qFromLittleEndian<int32_t>(bytes);
}

void AppendInt32(QByteArray& out, int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QString PresetsPath(const QString& folder)
{
    return folder + QStringLiteral("custwin.dat");
}

} // namespace

WindowPreset WindowPreset::Make(const QString& text, int32_t level, int32_t window)
{
    WindowPreset preset;
    const QByteArray bytes = platform::UnicodeToCodePage(platform::kAnsiCodePage, text).left(255);
    std::memcpy(preset.name.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    preset.level = level;
    preset.window = window;
    return preset;
}

QString WindowPreset::Name() const
{
    return platform::CodePageToUnicode(platform::kAnsiCodePage, QByteArrayView(name.data(), static_cast<qsizetype>(strnlen(name.data(), name.size()))));
}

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

bool GetSettingsFolder(QString& folder)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return false;
    folder = base + QLatin1Char('/') + g_strProductName + QLatin1Char('/');
    QDir().mkpath(folder);
    return true;
}

bool LoadWindowPresets(std::vector<WindowPreset>& presets)
{
    presets.clear();
    QString folder;
    if (!GetSettingsFolder(folder)) {
        ShowStopMessage(AppServices().MainWindow(), QStringLiteral("Cannot read level-window presets    "));
        return false;
    }
    bool countRead = false;
    int32_t count = 0;
    QFile file(PresetsPath(folder));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray header = file.read(24);
        if (header.size() == 24 &&
            QByteArray(header.constData(), 9).compare(kMagic, Qt::CaseInsensitive) == 0 &&
            QByteArray(header.constData() + 9, 7).compare(kSignature, Qt::CaseInsensitive) == 0 &&
            ReadInt32(header.constData() + 16) == kVersion) {
            count = ReadInt32(header.constData() + 20);
            countRead = true;
            // A count beyond the records present stops at the first incomplete record.
            for (int32_t i = 0; i < count && i < kMaxPresets; ++i) {
                const QByteArray record = file.read(kRecordSize);
                if (record.size() != kRecordSize)
                    break;
                WindowPreset preset;
                std::memcpy(preset.name.data(), record.constData(), 256);
                preset.name[255] = '\0';
                if (std::strcmp(preset.name.data(), "CT - Lang") == 0)
                    std::memcpy(preset.name.data(), "CT - Lung", 10);
                preset.level = ReadInt32(record.constData() + 256);
                preset.window = ReadInt32(record.constData() + 260);
                presets.push_back(preset);
            }
        }
    }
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
    QByteArray bytes(kMagic, 9);
    bytes.append(kSignature, 7);
    AppendInt32(bytes, kVersion);
    AppendInt32(bytes, static_cast<int32_t>(presets.size()));
    for (const WindowPreset& preset : presets) {
        bytes.append(preset.name.data(), 256);
        AppendInt32(bytes, preset.level);
        AppendInt32(bytes, preset.window);
    }
    // A read-only file stays as it is (a rename over it would replace it); its mode bits
    // decide, as a read-only attribute would, also for a user whom permissions do not stop.
    const QFileInfo existing(PresetsPath(folder));
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return;
    QSaveFile file(PresetsPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    if (file.commit())
        QFile::setPermissions(PresetsPath(folder), QFile::permissions(PresetsPath(folder)) | QFileDevice::WriteOwner);
}
