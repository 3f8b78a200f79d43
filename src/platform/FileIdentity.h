#pragma once
// Which file a path names on its volume (device and inode), so two paths that reach one file
// (another case of a name on a case-folding match, a hard or symbolic link) are known as one.
#include <QFile>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device != b.device ? a.device <=> b.device : a.inode <=> b.inode;
    }
};

// The identity of the file the path names (links followed); nothing when it cannot be read.
inline std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat facts {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return std::nullopt;
    return FileIdentity{facts.st_dev, facts.st_ino};
}

} // namespace platform
