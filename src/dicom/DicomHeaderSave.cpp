// Saving a data set to a file. The bytes are written by the stream writer (WriteFile) into a
// temporary file beside the target, which then replaces the target: a failed save leaves the
// old file as it was.
#include "dicom/DicomHeader.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permissions a new file gets (as fopen would create it), or the old file's, always with
// the owner's write permission.
mode_t SavedFileMode(const QByteArray& target)
{
    struct stat facts {};
    if (stat(target.constData(), &facts) == 0)
        return (facts.st_mode & 07777) | S_IWUSR;
    const mode_t mask = umask(0);
    umask(mask);
    return (0666 & ~mask) | S_IWUSR;
}

} // namespace

bool CDicomHeader::SaveFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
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
    fchmod(descriptor, SavedFileMode(target));
    const bool written = WriteFile(file);  // closes the file
    if (!written || rename(temporary.constData(), target.constData()) != 0) {
        unlink(temporary.constData());
        return false;
    }
    return true;
}
