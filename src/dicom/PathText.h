#pragma once
// Small text helpers shared by the whole program: the ANSI code page form of wide text and the
// folder and name parts of paths. Folders end in '/'.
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
