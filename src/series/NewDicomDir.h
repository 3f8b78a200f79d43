#pragma once
// File > New DICOMDIR without its dialog: the DICOMDIR of a folder's DICOM files written where
// the tree is rooted (the folder, or its parent when one level up), the DICOMDIR it replaces
// kept as DICOMDIR.old beside it. The old DICOMDIR is never deleted: the new one takes its
// place in one rename once whole, so a failure, or a folder without DICOM files, leaves the
// destination as it was. An existing DICOMDIR.old is never overwritten.
#include <QString>

struct NewDicomDirOutcome {
    enum Result { NothingToDo = -2, Failed = 0, Created = 1 };
    Result result = Failed;
    bool oldKept = false; // the replaced DICOMDIR was copied to DICOMDIR.old by this run
    QString written;      // the DICOMDIR written (empty unless Created)
};

NewDicomDirOutcome CreateNewDicomDir(const QString& folder, bool oneLevelUp, bool includeSubfolders,
                                     const QString& templatePath);

// The DICOMDIR of the folder's DICOM files (those of its sub-folders too when asked) written into
// the folder itself, an old one replaced in one rename once the new one is whole and kept nowhere
// else: Created, Failed, or NothingToDo when no DICOM file was found (nothing is written then).
NewDicomDirOutcome::Result CreateDicomDirForFolder(const QString& folder, bool includeSubfolders,
                                                   const QString& templatePath);

// The command's message for the outcome, and whether it is shown with the stop icon.
QString NewDicomDirMessage(const NewDicomDirOutcome& outcome);
inline bool NewDicomDirIsError(const NewDicomDirOutcome& outcome)
{
    return outcome.result == NewDicomDirOutcome::Failed;
}
