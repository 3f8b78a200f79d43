/*
 * Converts window presets to and from a fixed little-endian byte layout. Reading checks the
 * 24-byte header, then takes 264-byte records until the count, the cap or the data runs out.
 * Writing emits the same layout, so sizes and offsets must change in both directions together.
 */
#include "series/WindowPresetFile.h"

#include "platform/CodePage.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

constexpr char kMagic[] = "KANDRELIX";
constexpr char kSignature[] = "CUSTWIN";
constexpr int32_t kVersion = 2;
constexpr qint64 kHeaderSize = 24;
constexpr qint64 kRecordSize = 264;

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

} // namespace

WindowPreset WindowPreset::Make(const QString& text, int32_t level, int32_t window)
{
    WindowPreset preset;
    // At most 255 bytes go into the zeroed 256-byte array, so a terminating zero always remains.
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

bool ReadWindowPresetFile(QIODevice& device, std::vector<WindowPreset>& presets, int32_t* count)
{
    presets.clear();
    const QByteArray header = device.read(kHeaderSize);
    // The magic fills bytes 0 to 8 and the signature bytes 9 to 15, which puts the version at 16
    // and the count at 20. Letter case is ignored in both texts.
    if (header.size() != kHeaderSize || QByteArray(header.constData(), 9).compare(kMagic, Qt::CaseInsensitive) != 0
        || QByteArray(header.constData() + 9, 7).compare(kSignature, Qt::CaseInsensitive) != 0
        || ReadInt32(header.constData() + 16) != kVersion)
        return false;
    *count = ReadInt32(header.constData() + 20);
    // A negative count reads no records, and the call still returns true.
    for (int32_t i = 0; i < *count && i < kMaxStoredPresets; ++i) {
        const QByteArray record = device.read(kRecordSize);
        if (record.size() != kRecordSize)
            break;
        WindowPreset preset;
        std::memcpy(preset.name.data(), record.constData(), 256);
        // A stored name may fill all 256 bytes without a zero, and strcmp below needs one.
        preset.name[255] = '\0';
        if (std::strcmp(preset.name.data(), "CT - Lang") == 0)
            std::memcpy(preset.name.data(), "CT - Lung", 10);
        preset.level = ReadInt32(record.constData() + 256);
        preset.window = ReadInt32(record.constData() + 260);
        presets.push_back(preset);
    }
    return true;
}

QByteArray WindowPresetFileBytes(const std::vector<WindowPreset>& presets)
{
    QByteArray bytes(kMagic, 9);
    bytes.append(kSignature, 7);
    AppendInt32(bytes, kVersion);
    AppendInt32(bytes, static_cast<int32_t>(presets.size()));
    for (const WindowPreset& preset : presets) {
        bytes.append(preset.name.data(), 256);
        AppendInt32(bytes, preset.level);
        AppendInt32(bytes, preset.window);
    }
    return bytes;
}
