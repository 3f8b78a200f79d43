#pragma once
// Small text helpers shared by the whole program: the ANSI code page form of wide text, the
// folder and name parts of paths (folders end in '/'), and a UID into a caller's buffer.
#include <QByteArray>
#include <QString>

// Wide text in the ANSI code page (Windows-1252; characters it cannot hold become '?'), as an
// owned byte string.
QByteArray WideToAnsi(const QString& text);

// The process's current folder followed by '/' (only "/" when it cannot be read).
QString GetCurrentDirectoryPath();
// Everything up to and including the last '/'; empty when there is none.
QString GetPathDirectory(const QString& path);
// Everything after the last '/'; the whole path when that part is empty.
QString GetPathFileName(const QString& path);

// A new UID under the root (an empty root: the configured instance root) written with its
// terminating NUL into the caller's buffer of at least 65 bytes.
void GenerateUidFromRoot(const QString& root, char* buffer);
