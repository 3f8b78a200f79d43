#pragma once
// Turns a DICOM file ID (a relative path whose components are separated by '\', as DICOMDIR
// records and the relative paths of the DICOMDIR tree keep them) and a base folder into a path
// of this file system. Every join of a base folder and a file ID goes through here, because the
// IDs come from discs and strangers: an ID that could name a file outside the base folder is
// refused.
//
// Discs are often mounted with lower-case names, and ISO 9660 names may carry a version
// (";1") or a bare trailing dot, so a component that does not exist as written is matched
// case-insensitively against the entries of its folder, also in those forms.
#include "platform/FolderScan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <unordered_map>

namespace platform {

// The components of a file ID, split at '\' (and '/', which is never part of a name here);
// empty when the ID is refused: empty, with a leading separator, an empty component (two
// separators in a row, a trailing one), a "." or ".." component, or a NUL character.
QStringList SplitFileId(const QString& fileId);

// Whether SplitFileId accepts the ID.
bool IsSafeFileId(const QString& fileId);

// The path of the file ID under the base folder (which need not end in '/'), or the empty text
// when the ID is refused or the file found lies outside the base folder (a symbolic link that
// leads out of it). Each component is taken as written when it exists, else the first entry
// of its folder (in name order) that equals it ignoring case, or whose name without a ";N"
// version and a trailing '.' does. A component that matches nothing is kept as written, so a
// missing file gives the path where it would be.
QString ResolveFileId(const QString& baseFolder, const QString& fileId);

// The same for many IDs under one base folder. It reads each folder on the way once and
// answers from what it read, so a scan of thousands of files asks the file system for little
// beyond the loads themselves (where a path holds no link, nothing else is needed to know that
// it lies under the base). Meant for one scan: it does not see later changes to the folders.
class FileIdResolver {
public:
    // listings, when given, are shared with the scan that collected the files (and must
    // outlive the resolver).
    explicit FileIdResolver(const QString& baseFolder, FolderListings* listings = nullptr);

    // As ResolveFileId; isRegularFile, when given, tells whether the path names a regular file
    // (links followed).
    QString Resolve(const QString& fileId, bool* isRegularFile = nullptr);

private:
    struct Listing {
        QHash<QString, EntryType> types;
        QStringList names; // in ordinal order, for the case-insensitive matches
    };
    // Where the folder part of an ID leads: the path so far, the listing of the folder it names
    // (null when some component is missing), whether a link was passed, the longest prefix
    // found.
    struct Folder {
        QString path;
        const Listing* listing = nullptr;
        bool throughLink = false;
        QString existing;
    };
    const Listing& ListingOf(const QString& folder);
    // Follows the components into the folder they name, from the entry named by a component
    // that does not exist as written to the match of it.
    void Step(Folder& folder, const QString& component, bool last, EntryType& type);
    bool LiesUnderBase(const QString& path) const;

    QString m_strBase;     // with a trailing '/'
    QString m_strRealBase; // the base with every link followed, with a trailing '/'
    FolderListings m_OwnFolders;
    FolderListings* m_pFolders; // the folders read, own or shared
    std::unordered_map<QString, Listing> m_Listings; // node-based: the listings stay in place
    // The folder part of the last ID and where it led: the files of a scan come folder by
    // folder.
    QString m_strLastFolderId;
    Folder m_LastFolder;
    bool m_bHasLastFolder = false;
};

} // namespace platform
