// The settings-side readers' fuzz target: the input as the level-window presets file (read, and
// what was read written and read again, which must give the same presets) and as the settings'
// INI file, every value of which is read as the profile reads integers and strings. Built with
// libFuzzer under clang (scripts/test.sh).
#include "FuzzScratchFolder.h"

#include "platform/SettingsStore.h"
#include "series/WindowPresetFile.h"

#include <QBuffer>
#include <QSettings>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void ReadPresets(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    std::vector<WindowPreset> presets;
    int32_t count = 0;
    if (!ReadWindowPresetFile(device, presets, &count))
        return;
    volatile size_t sink = 0;
    for (const WindowPreset& preset : presets)
        sink = sink + size_t(preset.Name().size());
    QByteArray written = WindowPresetFileBytes(presets);
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    std::vector<WindowPreset> reread;
    int32_t rereadCount = 0;
    if (!ReadWindowPresetFile(again, reread, &rereadCount) || rereadCount != int32_t(presets.size())
        || reread.size() != presets.size())
        std::abort();
    for (size_t i = 0; i < presets.size(); ++i)
        if (std::memcmp(presets[i].name.data(), reread[i].name.data(), presets[i].name.size()) != 0
            || presets[i].level != reread[i].level || presets[i].window != reread[i].window)
            std::abort();
}

void ReadSettings(const uint8_t* data, size_t size)
{
    static FuzzScratchFolder scratch("settings");
    const QString& folder = scratch.Renew();
    if (!scratch.Write(QStringLiteral("settings.conf"), data, size))
        return;
    const std::unique_ptr<QSettings> settings = platform::OpenSettingsFile(folder + QStringLiteral("settings.conf"));
    volatile int64_t sink = 0;
    for (const QString& key : settings->allKeys()) {
        const QVariant value = settings->value(key);
        bool ok = false;
        // As the profile reads them: 32-bit integers from their bits, strings as they are.
        sink = sink + int64_t(static_cast<int>(static_cast<uint32_t>(value.toLongLong(&ok)))) + ok;
        sink = sink + value.toString().size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadPresets(data, size);
    ReadSettings(data, size);
    return 0;
}
