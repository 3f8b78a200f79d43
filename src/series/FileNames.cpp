/*
 * Decides by name alone which files of a folder tree may be DICOM; their contents are not looked
 * at. CollectFolder empties the list, checks the folder, lends the listings to a member for the
 * length of the scan and starts CollectDicomFiles, which appends matching files and calls itself
 * for the sub-folders. IsCandidatePath makes the choice from the extension. The path on disk uses
 * '/' while the collected relative path uses '\', and the two grow side by side.
 */
#include "series/FileNames.h"

#include "dicom/DicomModality.h"
#include "platform/FolderScan.h"
#include "platform/MessagePump.h"
#include "series/ReportText.h"

#include <QDir>
#include <algorithm>
#include <array>

namespace {

// Deeper folders are not entered: only a bind mount can make real folders loop, and the
// recursion must end.
constexpr qsizetype kMaxFolderDepth = 128;

constexpr std::array<const char*, 10> kDicomExtensions = {
    "dcm", "dic", "img", "ima", "nema", "nema2", "acr", "ani", "dat", "sl"};

// Names never collected, neither as files nor as folders: the directory files themselves.
bool IsDirectoryFileName(const QString& name)
{
    return name.compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("DICOMDIR.OLD"), Qt::CaseInsensitive) == 0;
}

// The decimal number at the start of the text, as the C library's atoi reads it (blanks and a
// sign first); only whether it is 0 matters.
bool StartsWithNonZeroNumber(const QString& text)
{
    // One non-zero digit in the leading run settles it, so no number is built and a long run
    // cannot overflow. "001" and "12a" give true, "000" and "a1" give false.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        if (text[i] != QLatin1Char('0'))
            return true;
    return false;
}

bool IsModalityCode(const QString& extension)
{
    const QByteArray ansi = extension.toLatin1();
    return std::any_of(g_ModalityTable.begin(), g_ModalityTable.end(), [&](const auto& row) {
        return ansi.compare(QByteArray(row.m_szCode), Qt::CaseInsensitive) == 0;
    });
}

bool MatchesPattern(const QString& name, const QString& pattern)
{
    if (pattern.isEmpty() || pattern == QLatin1String("*"))
        return true;
    return QDir::match(pattern, name);
}

} // namespace

bool CFileNames::AddUnique(const QString& name)
{
    // A linear search, so the cost of a call grows with the list; CollectDicomFiles appends
    // directly instead.
    if (std::find(m_Names.begin(), m_Names.end(), name) == m_Names.end())
        m_Names.push_back(name);
    return true;
}

QString CFileNames::GetAt(size_t index) const
{
    return index < m_Names.size() ? m_Names[index] : QString();
}

bool CFileNames::IsCandidatePath(const QString& relativePath)
{
    // A name without a dot is accepted, and so is a one-character extension, even "0". IM.007
    // passes by its number, while IM.00 goes on to the known extensions and the modality codes.
    const qsizetype dot = relativePath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const QString extension = relativePath.mid(dot + 1);
    if (extension.size() == 1 || StartsWithNonZeroNumber(extension))
        return true;
    for (const char* known : kDicomExtensions)
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return IsModalityCode(extension);
}

bool CFileNames::CollectFolder(const QString& folder, bool recursive,
                               platform::FolderListings* listings)
{
    m_Names.clear();
    // Held until the function returns, so it covers the whole recursion.
    const ScopedUserInputHold noCommandsDuringTheScan;
    if (!platform::IsFolder(folder))
        return false;
    m_pListings = listings;
    CollectDicomFiles(folder, QString(), QStringLiteral("*"), recursive);
    // The listings belong to the caller. The pointer is cleared so that a later direct call of
    // CollectDicomFiles does not use listings that may be gone.
    m_pListings = nullptr;
    return !m_Names.empty();
}

void CFileNames::CollectDicomFiles(const QString& folder, const QString& prefix,
                                   const QString& pattern, bool recursive)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    std::vector<QString> subFolders;
    for (const platform::FolderEntry& entry : platform::ReadFolderEntries(path, m_pListings)) {
        // The pattern is tested on folder names too, so a sub-folder that does not match it is not
        // entered.
        if (IsDirectoryFileName(entry.name) || !MatchesPattern(entry.name, pattern))
            continue;
        if (entry.isFolder) {
            if (recursive)
                subFolders.push_back(entry.name);
            continue;
        }
        const QString relative = prefix + entry.name;
        if (!IsCandidatePath(relative))
            continue;
        m_Names.push_back(relative);
        if (g_pfnSetReportText)
            SetReportText(QStringLiteral("Create DICOMDIR"),
                          QStringLiteral("Collect file (") + QString::number(m_Names.size())
                              + QStringLiteral(") : \r\n") + relative);
    }
    // Ordinal order of the names (upper case before lower case), as folders have always been
    // visited.
    std::sort(subFolders.begin(), subFolders.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    // Each level adds a backslash to prefix, so their count bounds the depth. At the limit the
    // folder's own files are already in the list; only its sub-folders are left out.
    if (prefix.count(QLatin1Char('\\')) >= kMaxFolderDepth)
        return;
    // Below "/data/", sub-folder A is read as "/data/A" with prefix "A\", and its file 1.dcm is
    // collected as "A\1.dcm".
    for (const QString& name : subFolders)
        CollectDicomFiles(path + name, prefix + name + QLatin1Char('\\'), pattern, recursive);
}
