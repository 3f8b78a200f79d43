/*
 * Checks before it writes: the two identities are compared before anything is opened or created,
 * then the bytes go in chunks of up to 1 MiB through a QSaveFile.
 */
#include "platform/SafeCopy.h"

#include "platform/FileIdentity.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

CopyResult SafeCopyFile(const QString& source, const QString& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return CopyResult::Failed;
    const std::optional<FileIdentity> from = IdentityOf(source);
    if (!from)
        return CopyResult::Failed;
    // from holds a value here, so a destination without an identity compares unequal and the copy
    // goes on.
    if (IdentityOf(destination) == from)
        return CopyResult::SameFile;
    QFile input;
    if (!OpenRegularFile(source, input))
        return CopyResult::Failed;
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return CopyResult::Failed;
    QSaveFile output(destination);
    // The fallback would write straight into the destination, and a failure midway would then
    // damage it.
    output.setDirectWriteFallback(false);
    // Unbuffered, so a short write (a full disc) shows at once rather than in a commit that
    // would go on to replace the destination.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return CopyResult::Failed;
    QByteArray chunk;
    while (!input.atEnd()) {
        chunk = input.read(1 << 20);
        // An empty chunk before the end is a failed read; an empty source skips the loop and
        // commits an empty file.
        if (chunk.isEmpty() || output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return CopyResult::Failed;
        }
    }
    return output.commit() ? CopyResult::Copied : CopyResult::Failed;
}

bool SameFolder(const QString& first, const QString& second)
{
    const std::optional<FileIdentity> a = IdentityOf(first);
    // Without the test of a, two unreadable folders would compare equal.
    return a && a == IdentityOf(second);
}

} // namespace platform
