#pragma once
// The mounted volumes and which of them are optical media (CD, DVD: ISO 9660 or UDF file
// systems, or a /dev/sr* device) holding something. The mount list comes from QStorageInfo
// unless a test installed its own.
#include <QString>
#include <functional>
#include <vector>

namespace platform {

struct MountedVolume {
    QString root;       // the mount point
    QString device;     // e.g. "/dev/sr0"
    QString fileSystem; // e.g. "iso9660"
    QString label;      // the volume name; empty when it cannot be read
    qint64 totalBytes = 0;
};

bool IsOpticalMedium(const MountedVolume& volume);

using MountListSource = std::function<std::vector<MountedVolume>()>;
// The mounted volumes in the system's order.
std::vector<MountedVolume> MountedVolumes();
// Replaces where the mount list comes from (null: the system's); returns the previous source.
MountListSource SetMountListSource(MountListSource source);

// A fixed mount list for its lifetime (tests).
class ScopedMountList {
public:
    explicit ScopedMountList(std::vector<MountedVolume> volumes)
        : m_Previous(SetMountListSource([volumes = std::move(volumes)] { return volumes; }))
    {
    }
    ~ScopedMountList() { SetMountListSource(std::move(m_Previous)); }
    ScopedMountList(const ScopedMountList&) = delete;
    ScopedMountList& operator=(const ScopedMountList&) = delete;

private:
    MountListSource m_Previous;
};

} // namespace platform
