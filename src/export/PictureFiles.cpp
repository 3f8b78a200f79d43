/*
 * Turns rendered frames into picture files and maps between picture types, file extensions and
 * Qt's format names. ExportFramesToPictures walks the series, names each frame after its file,
 * renders it and passes it to SavePicture, which does the writing for single pictures too. The
 * type is always given explicitly to SavePicture and is not read back from the path.
 */
#include "export/PictureFiles.h"

#include "export/ExportNames.h"
#include "pixel/DicomFile.h"
#include "render/AnnotatedFrame.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace {

const char* FormatName(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg: return "jpeg";
    case PictureType::Tiff: return "tiff";
    case PictureType::Png: return "png";
    case PictureType::Bmp: return "bmp";
    }
    // Reached only by a value outside the enumeration.
    return "png";
}

} // namespace

std::optional<PictureType> PictureTypeFromPath(const QString& path)
{
    // The search covers the whole path, so a dot in a folder name can be the one found:
    // "scan.v2/image" yields ".v2/image", which matches no type and gives nothing, as intended for
    // a name without extension.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString extension = path.mid(dot).toLower();
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff"))
        return PictureType::Tiff;
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg") || extension == QLatin1String(".jpe"))
        return PictureType::Jpeg;
    if (extension == QLatin1String(".bmp"))
        return PictureType::Bmp;
    if (extension == QLatin1String(".png"))
        return PictureType::Png;
    return std::nullopt;
}

// Each extension returned here is one that PictureTypeFromPath maps back to the same type.
QString PictureExtension(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg: return QStringLiteral(".jpg");
    case PictureType::Tiff: return QStringLiteral(".tif");
    case PictureType::Png: return QStringLiteral(".png");
    case PictureType::Bmp: return QStringLiteral(".bmp");
    }
    return QString();
}

bool SavePicture(const QImage& picture, const QString& path, PictureType type)
{
    // Tested before the file is opened, so a null picture touches nothing on disk.
    if (picture.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The writer gets a device, not a file name, so it has to be told the format.
    QImageWriter writer(&file, FormatName(type));
    if (type == PictureType::Jpeg)
        writer.setQuality(100);
    if (!writer.write(picture)) {
        // Drops the partly written temporary file; the target has not been touched yet.
        file.cancelWriting();
        return false;
    }
    // Only here does the new file take the target's place, so late write errors show up in this
    // result.
    return file.commit();
}

QStringList ExportFramesToPictures(CDicomSeries& series, const QString& folder, PictureType type,
                                   const AnnotationLayerChoice& layers)
{
    QStringList failed;
    CExportRunNames names;
    const QString extension = PictureExtension(type);
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        const CDicomFrame* frame = series.GetFrame(i);
        // Without a file there is no name to build, so such a frame is passed over and not listed
        // as failed.
        const CDicomFile* file = frame ? frame->m_pFile : nullptr;
        if (!file)
            continue;
        const QString base = names.BaseFor(file->GetFileName());
        // The number is the frame's place in its own file, not its display position:
        // m_nFrameNumber 4 gives _0005 even when shown first. A frame count of 0 is treated like a
        // single frame.
        const QString path = file->m_nFrames < 2
            ? folder + base + extension
            : folder + base + QString::asprintf("_%04d", frame->m_nFrameNumber + 1) + extension;
        const std::unique_ptr<QImage> picture = RenderAnnotatedFrame(&series, i, layers);
        // A failed render is reported under the path the picture would have had.
        if (!picture || !SavePicture(*picture, path, type))
            failed << path;
    }
    return failed;
}
