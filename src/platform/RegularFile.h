#pragma once
// Opening files only when a regular file lies at their path: the program's own files (the
// presets file, the settings file) and every file the user names or a disc holds. Opening a FIFO for reading waits for a writer, for ever if none
// comes, and a device may never end; a file in the user's data or configuration folder is not
// trusted to be what its name says.
#include <QString>

#include <cstdio>

class QFile;

namespace platform {

// Opens path read-only into file when it is a regular file (a symbolic link counts as its
// target), without waiting on anything else: the open does not block and the type is checked
// on the opened descriptor. False, with file closed, for anything else or a failed open.
bool OpenRegularFile(const QString& path, QFile& file);

// The same as a C stream opened "rb", or null; the caller closes it with fclose.
std::FILE* OpenRegularFileStream(const QString& path);

// Whether nothing lies at path, or a regular file (or a link to one): a path that is safe to
// hand to code that opens it blindly.
bool IsAbsentOrRegularFile(const QString& path);

} // namespace platform
