/*
 * Copies one file or a whole series into a folder, each file rebuilt with its edits and saved as
 * ".dcm", and writes the folder's DICOMDIR. Both copy functions go through CopyOne, which sorts
 * each outcome into the report as written, refused or failed. The DICOMDIR is a separate call, to
 * be made after the copies, since it is built from what the folder holds.
 */
#include "export/CopyToFolder.h"

#include "export/SeriesFiles.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "series/DicomSeries.h"

#include <QFileInfo>
#include <memory>

QString CopyDestination(const QString& folder, const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? fileName : fileName.left(dot)) + QStringLiteral(".dcm");
}

bool IsSamePath(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // A canonical path is empty for a file that does not exist, as a destination usually does not
    // yet; two such empties would compare equal, so the absolute paths decide.
    if (canonicalA.isEmpty() || canonicalB.isEmpty())
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return canonicalA == canonicalB;
}

namespace {

void CopyOne(const CDicomSeries& series, const CDicomFile& file, const QString& destination, CopyReport& report)
{
    // Checked before the copy is built, so that a save never replaces the file it was made from.
    if (IsSamePath(destination, file.GetFilePath())) {
        report.refused << destination;
        return;
    }
    const std::unique_ptr<CDicomFile> copy(series.CopyFileWithEdits(&file));
    if (copy && copy->SaveAs(destination))
        ++report.written;
    else
        report.failed << destination;
}

} // namespace

CopyReport CopyFileToFolder(const CDicomSeries& series, const CDicomFile& file, const QString& folder)
{
    CopyReport report;
    CopyOne(series, file, CopyDestination(folder, file.GetFileName()), report);
    return report;
}

CopyReport CopySeriesToFolder(const CDicomSeries& series, const QString& folder,
                              const std::function<OverwriteAnswer(const QString& path)>& ask,
                              const std::function<void(int done, int count)>& progress)
{
    CopyReport report;
    bool overwriteAll = false;
    bool skipAll = false;
    const std::vector<CDicomFile*> files = DistinctFiles(series);
    for (size_t i = 0; i < files.size(); ++i) {
        progress(int(i) + 1, int(files.size()));
        const QString destination = CopyDestination(folder, files[i]->GetFileName());
        // After "Yes to all" this block is no longer entered, so the flag stays set; after "No to
        // all" the loop continues before asking again. A new destination is copied even then.
        if (!overwriteAll && QFileInfo::exists(destination)) {
            if (skipAll)
                continue;
            const OverwriteAnswer answer = ask(destination);
            overwriteAll = answer == OverwriteAnswer::YesToAll;
            skipAll = answer == OverwriteAnswer::NoToAll;
            if (answer == OverwriteAnswer::No || answer == OverwriteAnswer::NoToAll)
                continue;
        }
        CopyOne(series, *files[i], destination, report);
    }
    return report;
}

bool WriteFolderDicomDir(const QString& folder, const QString& templatePath)
{
    CDicomDir dicomDir;
    dicomDir.CreateFromFolder(folder, false, templatePath, false);
    return dicomDir.WriteDicomDir();
}
