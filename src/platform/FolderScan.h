#pragma once
// Reading a folder the way every scan of the program does: by absolute path (the current
// folder is process-wide and never changed), regular files and real sub-folders only (a
// symbolic link to a folder is not followed, so a link loop cannot trap a scan; FIFOs, sockets
// and devices are left out, so nothing blocks on opening one), and in a fixed order, because
// the order readdir gives is arbitrary.
#include <QByteArray>
#include <QHash> // std::hash<QString>
#include <QString>
#include <unordered_map>
#include <vector>

namespace platform {

struct FolderEntry {
    QString name;
    bool isFolder = false; // else a regular file (or a link to one)
};

// Every entry of a folder as the folder itself records it (links not followed), "." and ".."
// left out, in readdir order.
enum class EntryType { File, Folder, Link, Other };
struct RawFolderEntry {
    QString name;
    QByteArray bytes; // the name as stored
    EntryType type = EntryType::Other;
};
std::vector<RawFolderEntry> ReadRawFolderEntries(const QString& folder);

// The folders one scan has read, so that the collection of a folder's files and the
// resolution of their IDs read each folder once. Keys are paths ending in '/'. Meant for one
// scan: later changes to the folders are not seen.
class FolderListings {
public:
    const std::vector<RawFolderEntry>& Read(const QString& folder);

private:
    std::unordered_map<QString, std::vector<RawFolderEntry>> m_Read;
};

// The regular files and sub-folders of the folder, "." and ".." left out, sorted by name
// ignoring case, names equal but for case in the byte order of their UTF-8 form. Empty when
// the folder cannot be read. The folder is read through listings when given.
std::vector<FolderEntry> ReadFolderEntries(const QString& folder, FolderListings* listings = nullptr);

// Whether the path names a regular file (links followed).
bool IsRegularFile(const QString& path);

// Whether the path names a folder (links followed).
bool IsFolder(const QString& path);

// The folder ending in '/' (an empty text stays empty), as every folder the program keeps.
QString AsFolderPath(const QString& folder);

} // namespace platform
