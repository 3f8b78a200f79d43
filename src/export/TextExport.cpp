/*
 * Writes one header text file per distinct file of a series and lets the caller decide after each
 * failure.
 */
#include "export/TextExport.h"

#include "dicom/HeaderTextExport.h"
#include "export/ExportNames.h"
#include "export/SeriesFiles.h"
#include "pixel/DicomFile.h"

int ExportHeadersToText(const CDicomSeries& series, const QString& folder,
                        const std::function<bool(const QString& path)>& failed)
{
    CExportRunNames names;
    int written = 0;
    for (const CDicomFile* file : DistinctFiles(series)) {
        const QString path = folder + names.BaseFor(file->GetFileName()) + QStringLiteral(".txt");
        if (WriteHeaderTextFile(*file, path))
            ++written;
        else if (!failed(path))
            break;
    }
    return written;
}
