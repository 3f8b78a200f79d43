// dicom-probe series PATH [ondemand]: loads a file, a folder or a DICOMDIR as the viewer opens
// it and prints, per series, "series INDEX FRAMES FILES STACKS UNIT UID", then one line per
// frame in display order: "FRAME FILE-INDEX INSTANCE-NUMBER WIDTH HEIGHT WC WW HASH" (the
// window in modality units, HASH the image digest's hash or "none").
#include "ProbeCommand.h"
#include "ProbeSeriesLoad.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <QFile>
#include <cstdio>

namespace {

int RunSeries(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "ondemand"))
        return probe::Fail("series takes a path and optionally \"ondemand\"");
    std::string error;
    const auto all = probe::LoadSeriesAt(QFile::decodeName(args[0].c_str()), args.size() == 2, &error);
    if (all.empty())
        return probe::Fail(error);
    for (size_t s = 0; s < all.size(); ++s) {
        CDicomSeries& series = *all[s];
        std::printf("series %zu %d %d %zu %d %s\n", s, series.GetFrameCount(), series.GetFileCount(), series.m_Stacks.size(),
                    series.m_nMeasurementUnit, series.GetSeriesInstanceUid().toStdString().c_str());
        for (int i = 0; i < series.GetFrameCount(); ++i) {
            const CDicomFrame* frame = series.GetFrame(i);
            const MCImage* image = series.GetFrameImage(i);
            std::printf("%d %d %d %d %d %d %d %s\n", i, frame->m_nFileIndex, frame->m_pFile->m_nInstanceNumber,
                        image ? image->GetWidth() : 0, image ? image->GetHeight() : 0, series.GetWindowCenter(i),
                        series.GetWindowWidth(i), probe::ImageHash(image).c_str());
        }
    }
    return 0;
}

const probe::RegisterCommand kSeries("series", "PATH [ondemand]", RunSeries);

} // namespace
