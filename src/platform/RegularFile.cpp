#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A read-only descriptor of path when it is a regular file, else -1.
int OpenRegularDescriptor(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is then refused.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    struct stat facts {};
    const int flags = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || flags < 0
        || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::FILE* OpenRegularFileStream(const QString& path)
{
    const int descriptor = OpenRegularDescriptor(path);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, "rb");
    if (!stream)
        ::close(descriptor);
    return stream;
}

bool OpenRegularFile(const QString& path, QFile& file)
{
    file.close();
    const int descriptor = OpenRegularDescriptor(path);
    if (descriptor < 0)
        return false;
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
