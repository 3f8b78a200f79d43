#include "platform/FolderScan.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

struct ScannedEntry {
    FolderEntry entry;
    QByteArray bytes; // the name as stored, for the tie-break
};

// The kind of an entry without following a link to a folder: 1 regular file (or a link to
// one), 2 real folder, 0 anything else.
int EntryKind(int folderFd, const dirent* entry)
{
    unsigned char type = entry->d_type;
    struct stat info {};
    if (type == DT_UNKNOWN) {
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR
                                                : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG)
        return 1;
    if (type == DT_DIR)
        return 2;
    if (type == DT_LNK)
        return fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
    return 0;
}

} // namespace

std::vector<FolderEntry> ReadFolderEntries(const QString& folder)
{
    std::vector<ScannedEntry> scanned;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return {};
    const int folderFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const int kind = EntryKind(folderFd, entry);
        if (kind == 0)
            continue;
        ScannedEntry item;
        item.bytes = QByteArray(entry->d_name);
        item.entry.name = QFile::decodeName(item.bytes);
        item.entry.isFolder = kind == 2;
        scanned.push_back(std::move(item));
    }
    std::sort(scanned.begin(), scanned.end(), [](const ScannedEntry& a, const ScannedEntry& b) {
        const int order = a.entry.name.compare(b.entry.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.bytes < b.bytes;
    });
    std::vector<FolderEntry> entries;
    entries.reserve(scanned.size());
    for (ScannedEntry& item : scanned)
        entries.push_back(std::move(item.entry));
    return entries;
}

bool IsRegularFile(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace platform
