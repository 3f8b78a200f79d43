/*
 * Opens the path as a regular file, lets Qt decode a picture from it and wraps the result in a new
 * MCImage; a failed step gives null.
 */
#include "pixel/PlatformPictureLoader.h"

#include "pixel/MCImage.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <new>

MCImage* LoadPlatformPicture(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(path, file))
        return nullptr;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // The reader's allocation limit refuses hostile dimensions before decoding.
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return nullptr;
    auto* image = new (std::nothrow) MCImage(picture);
    // A failed allocation skips this block, and its null is returned below.
    if (image && !image->m_pBuffer) {
        delete image;
        return nullptr;
    }
    return image;
}
