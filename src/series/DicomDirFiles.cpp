#include "series/DicomDirFiles.h"

#include "dicom/DicomHeader.h"
#include "platform/FileIdResolver.h"
#include "platform/FolderScan.h"

QString ResolveImageFile(const QString& baseFolder, const QString& relativePath)
{
    const QString path = platform::ResolveFileId(baseFolder, relativePath);
    return !path.isEmpty() && platform::IsRegularFile(path) ? path : QString();
}

bool LoadImageHeader(CDicomHeader& dataSet, const QString& baseFolder, const QString& relativePath)
{
    const QString path = ResolveImageFile(baseFolder, relativePath);
    if (path.isEmpty()) {
        dataSet.Reset();
        return false;
    }
    return dataSet.LoadHeader(path, false);
}
