#pragma once
// A folder of this fuzz process's own under the temporary folder, emptied between inputs, for
// the targets whose code under test reads folders (a DICOMDIR beside its files, a folder of
// files loaded as a series).
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

class FuzzScratchFolder {
public:
    explicit FuzzScratchFolder(const char* name)
        : m_path(QDir::tempPath() + QStringLiteral("/orvek-fuzz-%1-%2/").arg(QLatin1String(name)).arg(getpid()))
    {
    }
    ~FuzzScratchFolder() { QDir(m_path).removeRecursively(); }
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    // The folder, made anew and empty; ends in '/'.
    const QString& Renew()
    {
        QDir(m_path).removeRecursively();
        QDir().mkpath(m_path);
        return m_path;
    }

    // Writes bytes to the relative path (folders made as needed); false on failure.
    bool Write(const QString& relative, const uint8_t* data, size_t size) const
    {
        const QString path = m_path + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    }

private:
    QString m_path;
};
