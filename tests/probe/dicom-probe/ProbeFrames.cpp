// dicom-probe frames FILE: loads FILE on demand (so no pixel-aspect resampling) and prints one
// line per frame, "INDEX WIDTH HEIGHT SAMPLES MIN MAX HASH", or "INDEX none" for a frame that
// gives no image. Each image is released once printed, so long files stay small in memory.
#include "ImageDigest.h"
#include "ProbeCommand.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

int RunFrames(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("frames takes one file");
    const QString path = QFile::decodeName(args[0].c_str());
    if (!QFileInfo(path).isFile())
        return probe::Fail("no such file: " + args[0]);
    CDicomFile file;
    if (!file.LoadOnDemand(path, true))
        return probe::Fail("not a DICOM file: " + args[0]);
    const uint32_t frames = file.GetFrameTableSize();
    for (uint32_t i = 0; i < frames; ++i) {
        const MCImage* image = file.GetFrameImage(i);
        probe::ImageDigest digest;
        if (image && probe::DigestImage(*image, &digest))
            std::printf("%u %s\n", i, probe::FormatDigest(digest).c_str());
        else
            std::printf("%u none\n", i);
        file.DropFrameImage(i);
    }
    return 0;
}

const probe::RegisterCommand kFrames("frames", "FILE", RunFrames);

} // namespace
