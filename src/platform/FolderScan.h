#pragma once
// Reading a folder the way every scan of the program does: by absolute path (the current
// folder is process-wide and never changed), regular files and real sub-folders only (a
// symbolic link to a folder is not followed, so a link loop cannot trap a scan; FIFOs, sockets
// and devices are left out, so nothing blocks on opening one), and in a fixed order, because
// the order readdir gives is arbitrary.
#include <QByteArray>
#include <QString>
#include <vector>

namespace platform {

struct FolderEntry {
    QString name;
    bool isFolder = false; // else a regular file (or a link to one)
};

// The regular files and sub-folders of the folder, "." and ".." left out, sorted by name
// ignoring case, names equal but for case in the byte order of their UTF-8 form. Empty when
// the folder cannot be read.
std::vector<FolderEntry> ReadFolderEntries(const QString& folder);

// Every entry of a folder as the folder itself records it (links not followed), "." and ".."
// left out, in readdir order.
enum class EntryType { File, Folder, Link, Other };
struct RawFolderEntry {
    QString name;
    QByteArray bytes; // the name as stored
    EntryType type = EntryType::Other;
};
std::vector<RawFolderEntry> ReadRawFolderEntries(const QString& folder);

// Whether the path names a regular file (links followed).
bool IsRegularFile(const QString& path);

// Whether the path names a folder (links followed).
bool IsFolder(const QString& path);

} // namespace platform
