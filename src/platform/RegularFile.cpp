#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool OpenRegularFile(const QString& path, QFile& file)
{
    file.close();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is then refused.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat facts {};
    const int flags = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || flags < 0
        || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool IsAbsentOrRegularFile(const QString& path)
{
    struct stat facts {};
    if (stat(QFile::encodeName(path).constData(), &facts) != 0)
        return errno == ENOENT;
    return S_ISREG(facts.st_mode);
}

} // namespace platform
