/*
 * Reads the whole of /proc/meminfo, finds its MemAvailable line and turns the figure into MiB less
 * a margin; a failure at any step gives 0.
 */
#include "platform/SystemMemory.h"

#include <QFile>

#include <charconv>
#include <cstdint>

namespace {

constexpr double kMemoryMargin = 1.25;

// std::from_chars skips no leading blanks, so the padding before the figure has to go first.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

} // namespace

double AvailableMemoryMBFromMeminfo(std::string_view meminfo)
{
    constexpr std::string_view key = "MemAvailable:";
    while (!meminfo.empty()) {
        const size_t end = meminfo.find('\n');
        std::string_view line = meminfo.substr(0, end);
        // A last line without a newline leaves an empty view, which ends the loop.
        meminfo = end == std::string_view::npos ? std::string_view() : meminfo.substr(end + 1);
        if (line.substr(0, key.size()) != key)
            continue;
        std::string_view value = TrimSpaces(line.substr(key.size()));
        uint64_t kibibytes = 0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), kibibytes);
        // "MemAvailable:  8192000 kB" parses to 8192000 and stops at the blank: 8000 MiB, 6400
        // after the margin.
        if (error != std::errc() || rest == value.data())
            return 0.0;
        // The kernel reports the figure in KiB whatever the unit text says.
        return static_cast<double>(kibibytes) / 1024.0 / kMemoryMargin;
    }
    return 0.0;
}

double GetAvailableMemoryMB()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    // /proc files report size 0: read until the end.
    const QByteArray text = file.readAll();
    return AvailableMemoryMBFromMeminfo(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
