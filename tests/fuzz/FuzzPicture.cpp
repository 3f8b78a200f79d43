// The picture loaders' fuzz target: the input as a 16-bit TIFF file and as a JPEG 2000 file
// (".jp2" and ".j2k"), each loaded as the program loads a picture it is given. Built with
// libFuzzer under clang (scripts/test.sh) and, in the program's own build, as a replay driver
// over files.
#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCImage.h"
#include "pixel/Tiff16Loader.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <unistd.h>

namespace {

// The input written to a file of the given extension: the loaders take a path, and the JPEG
// 2000 one tells the two forms apart by the extension.
QString WriteInput(const uint8_t* data, size_t size, const char* extension)
{
    const QString path = QDir::tempPath() + QStringLiteral("/orvek-fuzz-picture-%1%2")
                                                .arg(getpid())
                                                .arg(QLatin1String(extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile int64_t sink = 0;
    const struct {
        const char* extension;
        MCImage* (*load)(const QString&);
    } loaders[] = {{".tif", &LoadTiff16Image}, {".jp2", &LoadJpeg2000Image}, {".j2k", &LoadJpeg2000Image}};
    for (const auto& loader : loaders) {
        const QString path = WriteInput(data, size, loader.extension);
        if (path.isEmpty())
            continue;
        if (const std::unique_ptr<MCImage> image{loader.load(path)})
            sink = sink + int64_t(image->GetWidth()) * image->GetHeight();
        QFile::remove(path);
    }
    return 0;
}
