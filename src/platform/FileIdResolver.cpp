#include "platform/FileIdResolver.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// An ISO 9660 name without its ";N" version and a bare trailing dot: "IM1.;1" -> "IM1".
QStringView WithoutIsoDecorations(QStringView name)
{
    const qsizetype semicolon = name.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        const QStringView version = name.mid(semicolon + 1);
        bool digits = !version.isEmpty();
        for (QChar c : version)
            digits = digits && c.isDigit();
        if (digits)
            name = name.left(semicolon);
    }
    if (name.size() > 1 && name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

// The entry of the folder that stands for the component: the first in name order that equals
// it ignoring case, else the first whose undecorated name does; empty when none.
QString MatchEntry(const QString& folder, const QString& component)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot);
    entries.sort(Qt::CaseSensitive);
    for (const QString& entry : entries)
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    const QStringView wanted = WithoutIsoDecorations(component);
    for (const QString& entry : entries)
        if (WithoutIsoDecorations(entry).compare(wanted, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Whether an existing path, with every link followed, still lies under the base folder.
bool LiesUnder(const QString& path, const QString& baseFolder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realBase = QFileInfo(baseFolder).canonicalFilePath();
    if (real.isEmpty() || realBase.isEmpty())
        return false;
    return real.startsWith(WithTrailingSlash(realBase));
}

} // namespace

QStringList SplitFileId(const QString& fileId)
{
    if (fileId.isEmpty() || IsSeparator(fileId.front()) || fileId.contains(QChar(0)))
        return {};
    QStringList components;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= fileId.size(); ++i) {
        if (i < fileId.size() && !IsSeparator(fileId[i]))
            continue;
        const QString component = fileId.mid(start, i - start);
        if (component.isEmpty() || component == QLatin1String(".")
            || component == QLatin1String(".."))
            return {};
        components.append(component);
        start = i + 1;
    }
    return components;
}

bool IsSafeFileId(const QString& fileId)
{
    return !SplitFileId(fileId).isEmpty();
}

QString ResolveFileId(const QString& baseFolder, const QString& fileId)
{
    const QStringList components = SplitFileId(fileId);
    if (components.isEmpty() || baseFolder.isEmpty())
        return QString();
    const QString base = WithTrailingSlash(baseFolder);

    // The common case first: the path exists as written.
    QString exact = base + components.join(QLatin1Char('/'));
    if (QFileInfo::exists(exact))
        return LiesUnder(exact, base) ? exact : QString();

    QString path = base;
    QString existing = base; // the longest prefix known to exist
    bool found = true;
    for (qsizetype i = 0; i < components.size(); ++i) {
        QString name = components[i];
        if (found && !QFileInfo::exists(path + name)) {
            const QString match = MatchEntry(path, name);
            if (match.isEmpty())
                found = false;
            else
                name = match;
        }
        path += name;
        if (found)
            existing = path;
        if (i + 1 < components.size())
            path += QLatin1Char('/');
    }
    // A missing file may still sit below a link that leads out of the base folder.
    if (existing != base && !LiesUnder(existing, base))
        return QString();
    return path;
}

} // namespace platform
