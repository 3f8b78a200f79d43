#pragma once
// What the open dialogs of a DICOMDIR tree share when they copy the image files of series to
// another folder: a destination that is the source folder under any spelling is refused, each
// file is copied under its file ID (the user asked before an existing file is replaced, which
// happens only through a whole copy), and the copies get a DICOMDIR of their own.
#include <QString>
#include <cstdint>

class CDicomDirSeries;
class QWidget;

// Whether the destination is the source folder, by text or by identity (a link, "..", "//");
// then "The source and the destination folders are the same    " has been shown.
bool RefuseSameFolder(QWidget* parent, const QString& destination, const QString& sourceFolder);

enum class ImageCopy { Copied, Skipped, Failed, Cancelled };

// The image of the series copied from sourceFolder to destination (both ending in '/') under
// its file ID, sub-folders made as deep as it needs. An empty path: "The filename is null   "
// and Skipped. An existing destination: the question "The file %s already exists.   \nReplace
// the existing file?" (No: Skipped, Cancel: Cancelled). Failed when the file ID could leave
// either folder, the source is not found or the copy fails; the destination then stays as it was.
ImageCopy CopyImageFile(QWidget* parent, const CDicomDirSeries& series, uint32_t index, const QString& sourceFolder,
                        const QString& destination);

// destination's DICOMDIR over its DICOM files (those in sub-folders too when asked), then
// successText (information icon); "Cannot create DICOMDIR   " (stop icon) when none could be
// written, a folder without DICOM files included. The old DICOMDIR is replaced only once whole.
void WriteDicomDirOfCopies(QWidget* parent, const QString& destination, bool includeSubfolders,
                           const QString& templatePath, const QString& successText);
