// dicom-probe mpr PATH: builds the reformatted series of the first series at PATH and prints
// one line per slice, "coronal|sagittal INDEX WIDTH HEIGHT HASH", coronal slices first.
#include "ProbeCommand.h"
#include "ProbeSeriesLoad.h"

#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <QFile>
#include <cstdio>

namespace {

int RunMpr(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("mpr takes one path");
    std::string error;
    const auto all = probe::LoadSeriesAt(QFile::decodeName(args[0].c_str()), false, &error);
    if (all.empty())
        return probe::Fail(error);
    CDicomSeries& series = *all.front();
    series.BuildMprSeries(true);
    const CDicomSeries* coronal = series.GetCoronalSeries();
    const CDicomSeries* sagittal = series.GetSagittalSeries();
    if (!coronal || !sagittal)
        return probe::Fail("the series has no reformatted volumes (CT or MR of five frames or more)");
    for (const auto& [name, derived] : {std::pair{"coronal", coronal}, std::pair{"sagittal", sagittal}}) {
        for (int i = 0; i < derived->GetFrameCount(); ++i) {
            const MCImage* image = derived->GetFrameImage(i);
            std::printf("%s %d %d %d %s\n", name, i, image ? image->GetWidth() : 0, image ? image->GetHeight() : 0,
                        probe::ImageHash(image).c_str());
        }
    }
    return 0;
}

const probe::RegisterCommand kMpr("mpr", "PATH", RunMpr);

} // namespace
