/*
 * Turns relative image paths into paths of regular files under a base folder and loads headers
 * from them. Header loading and the per-series listing share one Resolve, whose empty result is
 * the only sign of failure they look at.
 */
#include "series/DicomDirFiles.h"

#include "dicom/DicomHeader.h"
#include "platform/FileIdentity.h"
#include "series/DicomDirRecords.h"

#include <optional>
#include <set>

QString CImageFiles::Resolve(const QString& relativePath)
{
    bool regular = false;
    const QString path = m_Resolver.Resolve(relativePath, &regular);
    return regular ? path : QString();
}

bool CImageFiles::LoadHeader(CDicomHeader& dataSet, const QString& relativePath)
{
    const QString path = Resolve(relativePath);
    if (path.isEmpty()) {
        dataSet.Reset();
        return false;
    }
    return dataSet.LoadHeader(path, false);
}

QString ResolveImageFile(const QString& baseFolder, const QString& relativePath)
{
    return CImageFiles(baseFolder).Resolve(relativePath);
}

QString FileSetFolder(const QString& baseFolder)
{
    if (!baseFolder.isEmpty() && !baseFolder.endsWith(QLatin1Char('/')))
        return baseFolder + QLatin1Char('/');
    return baseFolder;
}

QStringList ResolveDistinctFiles(const QString& folder, const CDicomDirSeries& record)
{
    CImageFiles files(folder);
    std::set<platform::FileIdentity> seen;
    QStringList paths;
    for (const auto& image : record.m_Images) {
        QString path = files.Resolve(image->GetFilePath());
        const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
        // insert gives false in second when the identity is already in the set, so records naming
        // files A, B, A yield A, B and an empty path. An entry is appended either way, which keeps
        // the list index equal to the index in m_Images.
        if (!path.isEmpty() && identity && !seen.insert(*identity).second)
            path.clear();
        paths.append(path);
    }
    return paths;
}
