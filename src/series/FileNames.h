#pragma once
// The candidate DICOM files of a folder (and its sub-folders), as paths relative to the folder
// collected with '\' between folder components, in collection order: the files of a folder
// (in name order) before those of its sub-folders, sub-folders visited in ordinal name order.
#include <QString>
#include <vector>

namespace platform {
class FolderListings;
}

class CFileNames {
public:
    CFileNames() = default;
    virtual ~CFileNames() = default;

    // Appends the name unless an equal entry (case-sensitive) is present; always true.
    bool AddUnique(const QString& name);
    // Entry i, or the empty text.
    QString GetAt(size_t index) const;
    size_t GetCount() const { return m_Names.size(); }

    // Empties the list and collects the folder (an absolute path); false when the folder does
    // not exist or holds no candidate file. The folders are read through listings when given
    // (shared with the resolution of the collected paths).
    bool CollectFolder(const QString& folder, bool recursive,
                       platform::FolderListings* listings = nullptr);
    // Appends the candidate files of the folder as prefix + name, then, when recursive,
    // descends into its sub-folders. pattern "*" takes every name.
    void CollectDicomFiles(const QString& folder, const QString& prefix, const QString& pattern,
                           bool recursive);

    // Whether a relative path names a candidate DICOM file by its extension (the text after
    // the last '.', folder part included).
    static bool IsCandidatePath(const QString& relativePath);

    std::vector<QString> m_Names;

private:
    platform::FolderListings* m_pListings = nullptr; // during CollectFolder
};
