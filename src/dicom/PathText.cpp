/*
 * Splits paths at their last '/' and passes text and UID requests on to the code page converter
 * and the UID generator.
 */
#include "dicom/PathText.h"

#include "dicom/UidGenerator.h"
#include "platform/CodePage.h"

#include <QDir>

QByteArray WideToAnsi(const QString& text)
{
    return platform::UnicodeToCodePage(0, text);
}

QString GetCurrentDirectoryPath()
{
    QString folder = QDir::currentPath();
    // The root folder already ends in '/', which must not be doubled.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString GetPathDirectory(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetPathFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "a/b/" the part after the slash is empty, so the whole path comes back.
    const QString name = slash < 0 ? QString() : path.mid(slash + 1);
    return name.isEmpty() ? path : name;
}

void GenerateUidFromRoot(const QString& root, char* buffer)
{
    if (buffer)
        GenerateUid(buffer, root);
}
