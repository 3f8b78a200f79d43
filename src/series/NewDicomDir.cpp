#include "series/NewDicomDir.h"

#include "series/DicomDir.h"

#include <QFile>
#include <QFileInfo>

NewDicomDirOutcome CreateNewDicomDir(const QString& folder, bool oneLevelUp, bool includeSubfolders,
                                     const QString& templatePath)
{
    NewDicomDirOutcome outcome;
    CDicomDir tree;
    tree.CreateFromFolder(folder, includeSubfolders, templatePath, oneLevelUp);
    if (tree.m_Patients.empty()) {
        outcome.result = NewDicomDirOutcome::NothingToDo;
        return outcome;
    }
    // The DICOMDIR replaced is the one where the writer writes, which is the parent's when the
    // tree is rooted one level up.
    QString destination = tree.GetBaseFolder();
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    const QString target = destination + QStringLiteral("DICOMDIR");
    const QString backup = destination + QStringLiteral("DICOMDIR.old");
    const QFileInfo targetInfo(target);
    // QFile::copy refuses an existing destination, so an older backup stays as it was.
    if (targetInfo.isFile() && !QFileInfo::exists(backup))
        outcome.oldKept = QFile::copy(target, backup);
    if (!tree.WriteDicomDir()) {
        // Nothing changes on failure: the DICOMDIR stayed, and the copy made of it goes.
        if (outcome.oldKept)
            QFile::remove(backup);
        outcome.oldKept = false;
        outcome.result = NewDicomDirOutcome::Failed;
        return outcome;
    }
    outcome.result = NewDicomDirOutcome::Created;
    outcome.written = target;
    return outcome;
}

NewDicomDirOutcome::Result CreateDicomDirForFolder(const QString& folder, bool includeSubfolders,
                                                   const QString& templatePath)
{
    CDicomDir tree;
    tree.CreateFromFolder(folder, includeSubfolders, templatePath, false);
    if (tree.m_Patients.empty())
        return NewDicomDirOutcome::NothingToDo;
    return tree.WriteDicomDir() ? NewDicomDirOutcome::Created : NewDicomDirOutcome::Failed;
}

QString NewDicomDirMessage(const NewDicomDirOutcome& outcome)
{
    switch (outcome.result) {
    case NewDicomDirOutcome::NothingToDo:
        return QStringLiteral("Nothing to do.    ");
    case NewDicomDirOutcome::Failed:
        return QStringLiteral("The DICOMDIR file could not be created    ");
    case NewDicomDirOutcome::Created:
        break;
    }
    return outcome.oldKept
               ? QStringLiteral("The DICOMDIR was created successfully.\nThe old DICOMDIR has been renamed to DICOMDIR.old    ")
               : QStringLiteral("The DICOMDIR was created successfully.    ");
}
