// The DICOMDIR reader's fuzz target: the input as a folder's DICOMDIR, beside a few image files
// whose names the records of a disc would give, read as the program reads a DICOMDIR (records,
// their nesting by offsets, the tree), then every image record's file ID resolved under the
// folder and every series loaded from the tree as the document opens one. Built with libFuzzer
// under clang (scripts/test.sh).
#include "FuzzScratchFolder.h"

#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/DicomDirRecords.h"
#include "series/DicomSeries.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzScratchFolder scratch("dicomdir");
    const QString& folder = scratch.Renew();
    // Files for the IDs to find: exact, lower-case and ISO 9660 forms, in nested folders.
    static const uint8_t kNotAnImage[] = {'N', 'O', 'T', ' ', 'D', 'I', 'C', 'O', 'M'};
    for (const char* name : {"IMG0", "PAT1/STU1/SER10/IM1", "pat2/im1;1", "PAT2/SUB/IM3."})
        scratch.Write(QString::fromLatin1(name), kNotAnImage, sizeof kNotAnImage);
    if (!scratch.Write(QStringLiteral("DICOMDIR"), data, size))
        return 0;

    CDicomDir tree;
    tree.ReadDicomDir(folder, QStringLiteral("DICOMDIR"));
    volatile size_t sink = 0;
    int seriesLoaded = 0;
    for (size_t p = 0; p < tree.m_Patients.size(); ++p) {
        const CDicomDirPatient& patient = *tree.m_Patients[p];
        for (size_t s = 0; s < patient.m_Studies.size(); ++s) {
            const CDicomDirStudy& study = *patient.m_Studies[s];
            for (size_t r = 0; r < study.m_Series.size(); ++r) {
                for (const auto& image : study.m_Series[r]->m_Images)
                    sink = sink + size_t(ResolveImageFile(tree.GetBaseFolder(), image->GetFilePath()).size());
                // A few series loaded from the tree: the records' files, found or not.
                if (seriesLoaded++ < 4) {
                    CDicomSeries series;
                    series.m_DicomDir.Share(tree);
                    sink = sink + size_t(series.LoadFromDicomDir(int(p), int(s), int(r)));
                    sink = sink + size_t(series.GetFrameCount());
                }
            }
        }
    }
    return 0;
}
