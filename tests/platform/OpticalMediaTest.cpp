// Which mounted volumes count as optical media holding a disc, and the injected mount list.
#include "platform/OpticalMedia.h"

#include <gtest/gtest.h>

namespace {

TEST(OpticalMedia, OpticalFileSystemsOrDevicesWithASizeCount)
{
    struct Case {
        platform::MountedVolume volume;
        bool optical;
    };
    const Case cases[] = {
        {{"/media/cd", "/dev/sr0", "iso9660", "DISC", 650 << 20}, true},
        {{"/media/dvd", "/dev/loop3", "udf", "", 1 << 20}, true},        // an image mounted by loop
        {{"/media/cd", "/dev/loop3", "ISO9660", "", 1 << 20}, true},
        {{"/media/sr1", "/dev/sr1", "vfat", "", 1 << 20}, true},         // the drive, whatever is on it
        {{"/media/cd", "/dev/sr0", "iso9660", "", 0}, false},            // no medium
        {{"/", "/dev/nvme0n1p2", "ext4", "", qint64(100) << 30}, false},
        {{"/media/usb", "/dev/sdb1", "vfat", "STICK", 1 << 30}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsOpticalMedium(c.volume), c.optical) << c.volume.root.toStdString() << " "
                                                                   << c.volume.fileSystem.toStdString();
}

TEST(OpticalMedia, ATestsMountListReplacesTheSystemsUntilRemoved)
{
    {
        const platform::ScopedMountList mounts({{"/media/a", "/dev/sr0", "iso9660", "A", 1}});
        ASSERT_EQ(platform::MountedVolumes().size(), 1u);
        EXPECT_EQ(platform::MountedVolumes()[0].root, QStringLiteral("/media/a"));
    }
    for (const platform::MountedVolume& volume : platform::MountedVolumes())
        EXPECT_NE(volume.root, QStringLiteral("/media/a"));
}

} // namespace
