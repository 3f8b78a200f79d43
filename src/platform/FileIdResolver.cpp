/*
 * Joins a base folder and a file ID one component at a time, replacing each component by the real
 * entry name when only case or ISO 9660 decorations differ. Resolve splits the ID, walks its
 * folder part with Step over cached listings, and then takes one more Step for the file itself.
 * The walk also records whether it passed a link, and only then is the canonical path compared
 * with that of the base. Resolve updates the caches without a lock, so one resolver must not be
 * used by several threads at once.
 */
#include "platform/FileIdResolver.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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
        // An empty version does not count, so "IM1;" keeps its semicolon, as does "IM1;A".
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

// The entry that stands for a component missing as written: the first in ordinal order that
// equals it ignoring case, else the first whose undecorated name does; empty when none.
QString MatchEntry(const QStringList& names, const QString& component)
{
    // This pass covers the whole list before decorations are considered: for "im1" an entry "Im1"
    // wins over "IM1.;1", though the latter sorts first.
    for (const QString& name : names)
        if (name.compare(component, Qt::CaseInsensitive) == 0)
            return name;
    const QStringView wanted = WithoutIsoDecorations(component);
    for (const QString& name : names)
        if (WithoutIsoDecorations(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QStringList SplitFileId(const QString& fileId)
{
    if (fileId.isEmpty() || IsSeparator(fileId.front()) || fileId.contains(QChar(0)))
        return {};
    QStringList components;
    qsizetype start = 0;
    // Runs one past the last character so that the final component is closed here too; for "A\"
    // that component is empty and the ID is refused.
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
    return FileIdResolver(baseFolder).Resolve(fileId);
}

// An empty base stays empty, which makes Resolve refuse every ID; with a slash added it would
// become the root folder.
FileIdResolver::FileIdResolver(const QString& baseFolder, FolderListings* listings)
    : m_strBase(baseFolder.isEmpty() ? QString() : WithTrailingSlash(baseFolder)),
      m_pFolders(listings ? listings : &m_OwnFolders)
{
    // canonicalFilePath gives an empty text for a folder that does not exist, and LiesUnderBase
    // then answers false.
    const QString real = m_strBase.isEmpty() ? QString() : QFileInfo(m_strBase).canonicalFilePath();
    m_strRealBase = real.isEmpty() ? QString() : WithTrailingSlash(real);
}

const FileIdResolver::Listing& FileIdResolver::ListingOf(const QString& folder)
{
    auto known = m_Listings.find(folder);
    if (known != m_Listings.end())
        return known->second;
    Listing listing;
    for (const RawFolderEntry& entry : m_pFolders->Read(folder)) {
        listing.types.insert(entry.name, entry.type);
        listing.names.append(entry.name);
    }
    // Sorting makes the first match independent of the order in which the folder was read.
    listing.names.sort(Qt::CaseSensitive);
    return m_Listings.emplace(folder, std::move(listing)).first->second;
}

bool FileIdResolver::LiesUnderBase(const QString& path) const
{
    const QString real = QFileInfo(path).canonicalFilePath();
    // Both sides end in '/' where it matters: with the base "/data/a/", "/data/ab/x" does not pass
    // as a prefix match. The second test accepts the base itself, whose canonical path has no
    // trailing slash.
    return !m_strRealBase.isEmpty() && !real.isEmpty()
           && (real.startsWith(m_strRealBase) || WithTrailingSlash(real) == m_strRealBase);
}

// Appends one component to folder.path. With the base "/cd/" holding "a", which holds "IM1;1", the
// ID "A\im1" goes to "/cd/a/" and then to "/cd/a/IM1;1".
void FileIdResolver::Step(Folder& folder, const QString& component, bool last, EntryType& type)
{
    QString name = component;
    type = EntryType::Other;
    if (folder.listing) {
        const Listing& listing = *folder.listing;
        auto found = listing.types.constFind(name);
        if (found == listing.types.constEnd()) {
            const QString match = MatchEntry(listing.names, name);
            if (!match.isEmpty()) {
                name = match;
                found = listing.types.constFind(name);
            }
        }
        if (found != listing.types.constEnd())
            type = found.value();
    }
    // Other also stands for "not found", so an entry listed with that type is treated as missing.
    const bool exists = folder.listing && type != EntryType::Other;
    folder.path += name;
    if (exists) {
        // Stays at the last entry found, so a missing file below a link is judged by where the
        // link leads.
        folder.existing = folder.path;
        folder.throughLink = folder.throughLink || type == EntryType::Link;
    }
    if (last)
        return;
    // The slash comes before the listing is fetched, since listings are keyed by the path that
    // ends in one. A null listing makes all later components stay as written.
    folder.path += QLatin1Char('/');
    // Only folders (or links that may lead to one) have entries below them.
    folder.listing = exists && (type == EntryType::Folder || type == EntryType::Link)
                         ? &ListingOf(folder.path) : nullptr;
}

QString FileIdResolver::Resolve(const QString& fileId, bool* isRegularFile)
{
    if (isRegularFile)
        *isRegularFile = false;
    const QStringList components = SplitFileId(fileId);
    if (components.isEmpty() || m_strBase.isEmpty())
        return QString();

    // The folder part, walked once for all the files of a folder in a row.
    const QString folderId = fileId.left(fileId.size() - components.last().size());
    // The flag is needed because a file directly in the base has an empty folder part, which
    // equals the initial m_strLastFolderId.
    if (!m_bHasLastFolder || folderId != m_strLastFolderId) {
        Folder folder;
        folder.path = m_strBase;
        folder.listing = &ListingOf(m_strBase);
        EntryType type = EntryType::Other;
        for (qsizetype i = 0; i + 1 < components.size(); ++i)
            Step(folder, components[i], false, type);
        m_LastFolder = std::move(folder);
        m_strLastFolderId = folderId;
        m_bHasLastFolder = true;
    }
    // A copy, so that stepping to the file leaves the remembered folder ready for the next ID.
    Folder file = m_LastFolder;
    EntryType type = EntryType::Other;
    Step(file, components.last(), true, type);

    // Where no link was passed the path lies under the base by construction; otherwise the
    // place the links lead to decides (also for a missing file below a link).
    if (file.throughLink && !LiesUnderBase(file.existing))
        return QString();
    // The last Step leaves file.listing at the containing folder. Only a link costs a stat call,
    // which follows it and fails when its target is missing.
    if (isRegularFile) {
        struct stat info {};
        *isRegularFile = file.listing
                         && (type == EntryType::File
                             || (type == EntryType::Link && stat(QFile::encodeName(file.path).constData(), &info) == 0
                                 && S_ISREG(info.st_mode)));
    }
    return file.path;
}

} // namespace platform
