#include "series/DicomDirFiles.h"

#include "dicom/DicomHeader.h"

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
