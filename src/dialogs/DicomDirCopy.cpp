/*
 * Copies the images of a DICOMDIR series to another folder one at a time and has a DICOMDIR made
 * for the result. The functions share no state, but WriteDicomDirOfCopies works from the files in
 * the destination, so it has to come after the copying.
 */
#include "dialogs/DicomDirCopy.h"

#include "platform/FileIdResolver.h"
#include "platform/SafeCopy.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/NewDicomDir.h"
#include "ui/MCPrompter.h"

#include <QFileInfo>

bool RefuseSameFolder(QWidget* parent, const QString& destination, const QString& sourceFolder)
{
    // Equal texts settle the matter; SameFolder is asked only when the spellings differ.
    if (destination != sourceFolder && !platform::SameFolder(destination, sourceFolder))
        return false;
    ShowStopMessage(parent, QStringLiteral("The source and the destination folders are the same    "));
    return true;
}

ImageCopy CopyImageFile(QWidget* parent, const CDicomDirSeries& series, uint32_t index, const QString& sourceFolder,
                        const QString& destination)
{
    const QString relative = series.GetImagePath(index);
    if (relative.isEmpty()) {
        Prompter().MessageBox(parent, QStringLiteral("The filename is null   "), MessageIcon::Information,
                              MessageButtons::Ok);
        return ImageCopy::Skipped;
    }
    // A file ID that could leave either folder is not copied.
    const QString source = ResolveImageFile(sourceFolder, relative);
    // This check has to come before the target path is put together from the file ID.
    if (source.isEmpty() || !platform::IsSafeFileId(relative))
        return ImageCopy::Failed;
    // The destination is joined as it stands, hence its closing slash: "out/" and the parts DICOM
    // and IM1 give "out/DICOM/IM1".
    const QString target = destination + platform::SplitFileId(relative).join(QLatin1Char('/'));
    if (QFileInfo::exists(target)) {
        // The record's path is an argument, never a format.
        const int answer = Prompter().MessageBox(
            parent, QStringLiteral("The file %1 already exists.   \nReplace the existing file?").arg(relative),
            MessageIcon::Question, MessageButtons::YesNoCancel);
        if (answer == IDNO)
            return ImageCopy::Skipped;
        // Any answer other than Yes or No counts as Cancel, so nothing is replaced without a clear
        // Yes.
        if (answer != IDYES)
            return ImageCopy::Cancelled;
    }
    // The old file is replaced only by a whole copy, and never by itself.
    return platform::SafeCopyFile(source, target) == platform::CopyResult::Copied ? ImageCopy::Copied
                                                                                   : ImageCopy::Failed;
}

void WriteDicomDirOfCopies(QWidget* parent, const QString& destination, bool includeSubfolders,
                           const QString& templatePath, const QString& successText)
{
    if (CreateDicomDirForFolder(destination, includeSubfolders, templatePath) == NewDicomDirOutcome::Created)
        Prompter().MessageBox(parent, successText, MessageIcon::Information, MessageButtons::Ok);
    else
        ShowStopMessage(parent, QStringLiteral("Cannot create DICOMDIR   "));
}
