// The series load's fuzz target: the input as a folder of files, collected into a DICOMDIR tree
// as the New DICOMDIR command collects a folder, and every series of it loaded whole (every
// frame decoded) with its reformatted series, as the document opens them. The input is split
// into files at each "ORVEKFILE" marker; without one it is written five times, so that a
// single data set makes a series of five files (enough for its reformatted series). Built with
// libFuzzer under clang (scripts/test.sh).
#include "FuzzScratchFolder.h"

#include "series/DicomDir.h"
#include "series/DicomDirRecords.h"
#include "series/DicomSeries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr char kMarker[] = "ORVEKFILE";
constexpr size_t kMarkerSize = sizeof kMarker - 1;
constexpr size_t kMostFiles = 8;

struct Piece {
    const uint8_t* data;
    size_t size;
};

std::vector<Piece> SplitIntoFiles(const uint8_t* data, size_t size)
{
    std::vector<Piece> pieces;
    const uint8_t* end = data + size;
    const uint8_t* start = data;
    while (pieces.size() + 1 < kMostFiles) {
        const uint8_t* marker = std::search(start, end, kMarker, kMarker + kMarkerSize);
        if (marker == end)
            break;
        pieces.push_back({start, size_t(marker - start)});
        start = marker + kMarkerSize;
    }
    pieces.push_back({start, size_t(end - start)});
    if (pieces.size() == 1)
        pieces.assign(5, pieces.front());
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratchFolder scratch("series");
    const QString& folder = scratch.Renew();
    const std::vector<Piece> pieces = SplitIntoFiles(data, size);
    for (size_t i = 0; i < pieces.size(); ++i)
        scratch.Write(QStringLiteral("IM%1").arg(i + 1), pieces[i].data, pieces[i].size);

    CDicomDir tree;
    tree.CreateFromFolder(folder, true, QString(), false);
    volatile size_t sink = 0;
    for (size_t p = 0; p < tree.m_Patients.size(); ++p) {
        const CDicomDirPatient& patient = *tree.m_Patients[p];
        for (size_t s = 0; s < patient.m_Studies.size(); ++s) {
            for (size_t r = 0; r < patient.m_Studies[s]->m_Series.size(); ++r) {
                CDicomSeries series;
                series.m_DicomDir.Share(tree);
                if (!series.LoadFromDicomDir(int(p), int(s), int(r)))
                    continue;
                for (int f = 0; f < series.GetFrameCount(); ++f)
                    sink = sink + size_t(series.GetFrameImage(f) != nullptr);
                series.BuildMprSeries(true);
                if (const CDicomSeries* coronal = series.GetCoronalSeries())
                    sink = sink + size_t(coronal->GetFrameCount());
            }
        }
    }
    return 0;
}
