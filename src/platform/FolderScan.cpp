/*
 * Lists a folder in two stages. A raw pass copies names and recorded types out of readdir; a
 * second pass resolves links, drops what is neither file nor folder, and sorts. A FolderListings
 * handed to the second stage keeps raw results by path, so a folder read again costs no further
 * opendir. Names are kept both decoded and as stored bytes, the bytes serving as tie-breaker in
 * the sort.
 */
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

EntryType TypeOfMode(mode_t mode)
{
    return S_ISLNK(mode) ? EntryType::Link : S_ISDIR(mode) ? EntryType::Folder
                                           : S_ISREG(mode) ? EntryType::File : EntryType::Other;
}

// The type the folder records, asking the file system only where readdir does not tell.
EntryType TypeOf(int folderFd, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Folder;
    case DT_LNK:
        return EntryType::Link;
    case DT_UNKNOWN: {
        // Not following links keeps a link reported as Link, just as DT_LNK would. An entry
        // deleted since readdir fails here and becomes Other.
        struct stat info {};
        return fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? TypeOfMode(info.st_mode)
                                                                                 : EntryType::Other;
    }
    default:
        return EntryType::Other;
    }
}

} // namespace

std::vector<RawFolderEntry> ReadRawFolderEntries(const QString& folder)
{
    std::vector<RawFolderEntry> entries;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    // An unreadable folder gives the same empty list as an empty one.
    if (!dir)
        return entries;
    // The descriptor belongs to the stream and is closed with it, so it must not be closed
    // separately.
    const int folderFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        RawFolderEntry raw;
        // Copies the name, since the next readdir may overwrite the entry.
        raw.bytes = QByteArray(entry->d_name);
        raw.name = QFile::decodeName(raw.bytes);
        raw.type = TypeOf(folderFd, entry);
        entries.push_back(std::move(raw));
    }
    return entries;
}

const std::vector<RawFolderEntry>& FolderListings::Read(const QString& folder)
{
    // A failed read is remembered as an empty list and not tried again. References into an
    // unordered_map survive later insertions, so earlier results stay usable while this object
    // lives.
    auto known = m_Read.find(folder);
    if (known == m_Read.end())
        known = m_Read.emplace(folder, ReadRawFolderEntries(folder)).first;
    return known->second;
}

std::vector<FolderEntry> ReadFolderEntries(const QString& folder, FolderListings* listings)
{
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // A copy even when it comes from listings: the steps below change types and move names out,
    // which must not reach the remembered list.
    std::vector<RawFolderEntry> raw = listings ? listings->Read(prefix) : ReadRawFolderEntries(prefix);
    // Links count for what they lead to, but only a link to a regular file is taken.
    raw.erase(std::remove_if(raw.begin(), raw.end(), [&prefix](RawFolderEntry& entry) {
                  if (entry.type == EntryType::Link)
                      entry.type = IsRegularFile(prefix + entry.name) ? EntryType::File : EntryType::Other;
                  return entry.type != EntryType::File && entry.type != EntryType::Folder;
              }),
              raw.end());
    std::sort(raw.begin(), raw.end(), [](const RawFolderEntry& a, const RawFolderEntry& b) {
        // "a.dcm" and "A.dcm" compare equal here, so the bytes decide: 'A' (0x41) comes before 'a'
        // (0x61).
        const int order = a.name.compare(b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.bytes < b.bytes;
    });
    std::vector<FolderEntry> entries;
    entries.reserve(raw.size());
    for (RawFolderEntry& item : raw)
        entries.push_back({std::move(item.name), item.type == EntryType::Folder});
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

QString AsFolderPath(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace platform
