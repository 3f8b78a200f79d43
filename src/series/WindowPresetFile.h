#pragma once
// The level-window presets file "custwin.dat" as bytes (little-endian: "KANDRELIX", "CUSTWIN",
// version 2, count, then 264-byte records of a 256-byte ANSI name, level and window), apart
// from where it lives and how it is opened, so that anything can read it, a fuzz target too.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QIODevice;

struct WindowPreset {
    std::array<char, 256> name{};  // ANSI code page, zero-terminated, as stored
    int32_t level = 0;
    int32_t window = 0;

    static WindowPreset Make(const QString& text, int32_t level, int32_t window);
    QString Name() const;  // decoded from the ANSI code page
};

// A stored count is not trusted beyond what a file of this size could hold.
constexpr int32_t kMaxStoredPresets = 100000;

// Reads a presets file from device: false when its header is not one of ours (the file then
// holds no count). Otherwise *count is the stored count and presets the complete records, up to
// that count and kMaxStoredPresets (a count beyond the records present stops at the first
// incomplete one); the old misspelt name "CT - Lang" is read as "CT - Lung".
bool ReadWindowPresetFile(QIODevice& device, std::vector<WindowPreset>& presets, int32_t* count);

// The bytes of a presets file holding the presets.
QByteArray WindowPresetFileBytes(const std::vector<WindowPreset>& presets);
