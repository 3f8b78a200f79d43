/*
 * Lists mounted volumes through a replaceable source and tells optical media from the rest. One
 * process-wide source is shared: while it is empty QStorageInfo is asked, otherwise the installed
 * function answers.
 */
#include "platform/OpticalMedia.h"

#include <QStorageInfo>

namespace platform {

namespace {

MountListSource& Source()
{
    // Starts empty, which MountedVolumes takes as the system's list.
    static MountListSource source;
    return source;
}

std::vector<MountedVolume> SystemVolumes()
{
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        volumes.push_back({storage.rootPath(), QString::fromLocal8Bit(storage.device()),
                           QString::fromLatin1(storage.fileSystemType()), storage.name(), storage.bytesTotal()});
    return volumes;
}

} // namespace

bool IsOpticalMedium(const MountedVolume& volume)
{
    const bool optical = volume.fileSystem.compare(QLatin1String("iso9660"), Qt::CaseInsensitive) == 0
                         || volume.fileSystem.compare(QLatin1String("udf"), Qt::CaseInsensitive) == 0
                         || volume.device.startsWith(QLatin1String("/dev/sr"));
    // A drive without a medium reports no size.
    return optical && volume.totalBytes > 0;
}

std::vector<MountedVolume> MountedVolumes()
{
    return Source() ? Source()() : SystemVolumes();
}

MountListSource SetMountListSource(MountListSource source)
{
    // A moved-from std::function has an unspecified state, so the new source must be assigned
    // before Source() is used again.
    MountListSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

} // namespace platform
