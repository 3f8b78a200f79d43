#pragma once
// The files of a series copied into a folder as DICOM files holding the edits made in the
// viewer, then a DICOMDIR for the folder.
#include <QString>
#include <QStringList>
#include <functional>

class CDicomFile;
class CDicomSeries;

// folder (ending in '/') + the file name with its extension (from its last '.') replaced by
// ".dcm", or ".dcm" appended when it has none.
QString CopyDestination(const QString& folder, const QString& fileName);
// Whether two paths name the same file or folder once links, "." and ".." are resolved (the
// texts themselves when either does not exist).
bool IsSamePath(const QString& a, const QString& b);

enum class OverwriteAnswer { Yes, YesToAll, No, NoToAll };

struct CopyReport {
    int written = 0;
    QStringList refused;  // copies that would have replaced their own source
    QStringList failed;   // copies that could not be made or saved
};

// One file of the series, rebuilt with its edits, saved to its destination in folder (an
// existing file is replaced). Refused when the destination is the source itself.
CopyReport CopyFileToFolder(const CDicomSeries& series, const CDicomFile& file, const QString& folder);
// Every distinct file of the series. An existing destination is replaced only as ask (path)
// answers (Yes to all: the later files without asking; No to all: the later existing ones
// skipped); progress (done, count) before each file.
CopyReport CopySeriesToFolder(const CDicomSeries& series, const QString& folder,
                              const std::function<OverwriteAnswer(const QString& path)>& ask,
                              const std::function<void(int done, int count)>& progress);

// Writes folder + "DICOMDIR" for the image files directly in the folder; false when it could
// not be written.
bool WriteFolderDicomDir(const QString& folder, const QString& templatePath);
