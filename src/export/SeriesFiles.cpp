/*
 * Collects the files behind a series' frames, each once.
 */
#include "export/SeriesFiles.h"

#include "series/DicomSeries.h"

#include <unordered_set>

std::vector<CDicomFile*> DistinctFiles(const CDicomSeries& series)
{
    std::vector<CDicomFile*> files;
    std::unordered_set<const CDicomFile*> seen;
    // insert reports true only for a pointer not seen before; frames without a file are skipped.
    for (int i = 0; i < series.GetFrameCount(); ++i)
        if (CDicomFile* file = series.GetFrameFile(i); file && seen.insert(file).second)
            files.push_back(file);
    return files;
}
