/*
 * Derives export names from source paths and keeps them distinct within a run, remembering the
 * name given to each source.
 */
#include "export/ExportNames.h"

QString GetExportBaseName(const QString& path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        name = path;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    const qsizetype extension = name.size() - dot - 1;
    return extension == 2 || extension == 3 ? name.left(dot) : name;
}

QString CExportRunNames::BaseFor(const QString& fileName)
{
    if (auto found = m_BySource.find(fileName); found != m_BySource.end())
        return found->second;
    QString base = GetExportBaseName(fileName);
    if (m_Taken.contains(base)) {
        const QString whole = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
        base = whole.isEmpty() ? fileName : whole;
        // Numbers are always added to the whole name, so suffixes do not pile up.
        for (int n = 2; m_Taken.contains(base); ++n)
            base = whole + QStringLiteral("_%1").arg(n);
    }
    m_Taken.insert(base);
    m_BySource.emplace(fileName, base);
    return base;
}
