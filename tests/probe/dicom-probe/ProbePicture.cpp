// dicom-probe picture FILE: loads a picture file through the program's picture loaders, in the
// order the document tries them for a file that is not DICOM (16-bit TIFF for ".tif" and
// ".tiff", then the platform's decoders, then JPEG 2000 for ".jp2" and ".j2k"), and prints the
// digest of the image.
#include "ImageDigest.h"
#include "ProbeCommand.h"

#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCImage.h"
#include "pixel/PlatformPictureLoader.h"
#include "pixel/Tiff16Loader.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

bool HasExtension(const QString& path, std::initializer_list<const char*> extensions)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = path.mid(dot);
    for (const char* candidate : extensions) {
        if (extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<MCImage> LoadPicture(const QString& path)
{
    std::unique_ptr<MCImage> image;
    if (HasExtension(path, {".tif", ".tiff"}))
        image.reset(LoadTiff16Image(path));
    if (!image)
        image.reset(LoadPlatformPicture(path));
    if (!image)
        image.reset(LoadJpeg2000Image(path));
    return image;
}

int RunPicture(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("picture takes one file");
    const QString path = QFile::decodeName(args[0].c_str());
    if (!QFileInfo(path).isFile())
        return probe::Fail("no such file: " + args[0]);
    const std::unique_ptr<MCImage> image = LoadPicture(path);
    if (!image)
        return probe::Fail("no picture loader reads " + args[0]);
    probe::ImageDigest digest;
    if (!probe::DigestImage(*image, &digest))
        return probe::Fail("the loaded image has an unsupported depth");
    std::printf("%s\n", probe::FormatDigest(digest).c_str());
    return 0;
}

const probe::RegisterCommand kPicture("picture", "FILE", RunPicture);

} // namespace
