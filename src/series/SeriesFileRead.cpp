/*
 * Turns a path into a decoded file paired with a pixel-free header copy; both pointers stay null
 * when the path check or the load fails.
 */
#include "series/SeriesFileRead.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>

bool IsSeriesFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

SeriesFileRead ReadSeriesFile(const QString& path)
{
    SeriesFileRead read;
    if (!IsSeriesFile(path))
        return read;
    auto file = std::make_unique<CDicomFile>();
    if (!file->Load(path, true))
        return read;
    read.headerCopy = HeaderCopyOf(*file);
    read.file = std::move(file);
    return read;
}

std::unique_ptr<CDicomHeader> HeaderCopyOf(const CDicomFile& file)
{
    auto copy = std::make_unique<CDicomHeader>(&file);
    copy->RemoveTag(0x7FE0, 0x0010);
    copy->RemoveTag(0x7FE0, 0x0000);
    return copy;
}

int NativeLoadThreads()
{
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // one thread.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 6);
}
