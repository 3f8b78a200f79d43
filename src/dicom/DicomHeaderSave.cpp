// Saving a data set to a file. The bytes are written by the stream writer (WriteFile) into a
// temporary file beside the target, which then replaces the target: a failed save leaves the
// old file as it was. A target without write permission is refused and left alone; an existing
// target's owner and permissions carry over to the new file.
#include "dicom/DicomHeader.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a save needs to know of the file it replaces.
struct ExistingTarget {
    bool exists = false;
    struct stat facts {};
};

ExistingTarget LookAtTarget(const QByteArray& target)
{
    ExistingTarget existing;
    existing.exists = stat(target.constData(), &existing.facts) == 0;
    return existing;
}

// A file without its owner's write permission is the user's protection against changing it:
// the mode bits decide, not access(2), which lets the superuser write anything. A file this
// process may not write either is not replaced behind its back through the folder.
bool IsProtected(const QByteArray& target, const ExistingTarget& existing)
{
    if (!existing.exists)
        return false;
    return (existing.facts.st_mode & S_IWUSR) == 0 || access(target.constData(), W_OK) != 0;
}

// The new file takes the old one's owner, group and permissions where the process may give
// them (a group it is not in, or another owner, stays its own); a new target gets the
// permissions fopen would give it.
void TakeOverIdentity(int descriptor, const ExistingTarget& existing)
{
    if (!existing.exists) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
        return;
    }
    if (fchown(descriptor, existing.facts.st_uid, existing.facts.st_gid) != 0)
        (void)fchown(descriptor, uid_t(-1), existing.facts.st_gid);
    // After the change of owner, which may clear the set-user and set-group bits.
    fchmod(descriptor, existing.facts.st_mode & 07777);
}

} // namespace

bool CDicomHeader::SaveFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
    const ExistingTarget existing = LookAtTarget(target);
    if (IsProtected(target, existing))
        return false;
    QByteArray temporary = target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    std::FILE* file = fdopen(descriptor, "w+b");
    if (!file) {
        close(descriptor);
        unlink(temporary.constData());
        return false;
    }
    TakeOverIdentity(descriptor, existing);
    const bool written = WriteFile(file);  // closes the file
    if (!written || rename(temporary.constData(), target.constData()) != 0) {
        unlink(temporary.constData());
        return false;
    }
    return true;
}
