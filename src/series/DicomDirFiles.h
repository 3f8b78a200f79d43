#pragma once
// The one road from a tree's base folder and a relative image path to a loaded header: the path
// goes through the file-ID resolver (so a hostile path opens nothing outside the base folder)
// and only a regular file is opened (a FIFO put in its place would block the open). One object
// serves the many files of a scan under one base folder.
#include "platform/FileIdResolver.h"

#include <QString>
#include <QStringList>

class CDicomDirSeries;
class CDicomHeader;

class CImageFiles {
public:
    // listings: the folders the scan that collected the files has read, or null.
    explicit CImageFiles(const QString& baseFolder, platform::FolderListings* listings = nullptr)
        : m_Resolver(baseFolder, listings)
    {
    }

    // The file-system path of the relative path when it names a regular file; empty otherwise.
    QString Resolve(const QString& relativePath);
    // The header-only load (up to the pixel data) of that file into the data set; false, with
    // the data set reset, when the path is refused, the file is missing or does not load.
    bool LoadHeader(CDicomHeader& dataSet, const QString& relativePath);

private:
    platform::FileIdResolver m_Resolver;
};

// CImageFiles::Resolve for one path.
QString ResolveImageFile(const QString& baseFolder, const QString& relativePath);

// The folder a DICOMDIR's file IDs are resolved under: its base folder, ending in '/'.
QString FileSetFolder(const QString& baseFolder);
// The file of each image record of the series under that folder, empty where it does not exist
// or where an earlier record named the same file already (under the same or another name): a
// file is loaded once, however many records name it, and the others count as missing.
QStringList ResolveDistinctFiles(const QString& folder, const CDicomDirSeries& record);
