#pragma once
// One file copied so that nothing is lost on the way: a destination that is the source itself
// (the same file through a link, "..", "//" or another spelling) is refused; the destination's
// folders are made as deep as needed; the bytes go to a temporary file beside the destination,
// which replaces the destination in one rename only once whole. A failed copy leaves the
// destination (and every other file) as it was.
#include <QString>

namespace platform {

enum class CopyResult { Copied, SameFile, Failed };

CopyResult SafeCopyFile(const QString& source, const QString& destination);

// Whether the two folders are one (by identity, so "a/./b", "a//b" and a link to it are the
// same as "a/b"); false when either cannot be read.
bool SameFolder(const QString& first, const QString& second);

} // namespace platform
