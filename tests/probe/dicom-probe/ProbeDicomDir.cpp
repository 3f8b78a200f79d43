// dicom-probe dicomdir FILE|FOLDER: the patient, study, series and image tree of a DICOMDIR
// file (read as the program reads one) or of a folder and its sub-folders (collected as the
// New DICOMDIR command collects it), one tab-separated line per record:
//   PATIENT name id
//   STUDY date id instance-uid description
//   SERIES number modality instance-uid description
//   IMAGE relative-path instance-number resolved-path (empty when the file ID resolves to nothing)
// dicom-probe mkdir FOLDER: writes FOLDER/DICOMDIR for the folder's files and prints the
// number of images written and of files left out.
// dicom-probe newdir FOLDER [up]: File > New DICOMDIR answered without its dialog (sub-folders
// included; "up" writes it at the folder's parent): prints the command's message, exits 0 when
// the DICOMDIR was written.
#include "ProbeCommand.h"

#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/NewDicomDir.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void PrintLine(const QStringList& fields)
{
    std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
}

void PrintTree(const CDicomDir& tree)
{
    for (const auto& patient : tree.m_Patients) {
        PrintLine({QStringLiteral("PATIENT"), patient->GetPatientName(), patient->GetPatientId()});
        for (const auto& study : patient->m_Studies) {
            PrintLine({QStringLiteral("STUDY"), study->GetStudyDate(), study->GetStudyId(),
                       study->GetStudyInstanceUid(), study->GetStudyDescription()});
            for (const auto& series : study->m_Series) {
                PrintLine({QStringLiteral("SERIES"), series->GetSeriesNumber(), series->GetModality(),
                           series->GetSeriesInstanceUid(), series->GetSeriesDescription()});
                for (const auto& image : series->m_Images)
                    PrintLine({QStringLiteral("IMAGE"), image->GetFilePath(),
                               QString::number(image->GetInstanceNumber()),
                               ResolveImageFile(tree.GetBaseFolder(), image->GetFilePath())});
            }
        }
    }
}

int RunDicomDir(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("dicomdir takes one DICOMDIR file or folder");
    const QFileInfo target(QString::fromStdString(args[0]));
    CDicomDir tree;
    if (target.isDir())
        tree.CreateFromFolder(target.absoluteFilePath(), true, QString(), false);
    else if (target.isFile())
        tree.ReadDicomDir(target.absolutePath(), target.fileName());
    else
        return probe::Fail("no such file or folder: " + args[0]);
    PrintTree(tree);
    return 0;
}

int RunMkdir(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("mkdir takes one folder");
    const QFileInfo folder(QString::fromStdString(args[0]));
    if (!folder.isDir())
        return probe::Fail("no such folder: " + args[0]);
    CDicomDir tree;
    tree.CreateFromFolder(folder.absoluteFilePath(), true, QString(), false);
    if (tree.m_Patients.empty())
        return probe::Fail("no image files in " + args[0]);
    if (!tree.WriteDicomDir())
        return probe::Fail("cannot write the DICOMDIR of " + args[0]);
    size_t images = 0;
    for (const auto& patient : tree.m_Patients)
        for (const auto& study : patient->m_Studies)
            for (const auto& series : study->m_Series)
                images += series->m_Images.size();
    std::printf("images %zu skipped %u\n", images - tree.GetSkippedFileCount(), tree.GetSkippedFileCount());
    return 0;
}

int RunNewDir(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "up"))
        return probe::Fail("newdir takes one folder and, to write at its parent, \"up\"");
    const QFileInfo folder(QString::fromStdString(args[0]));
    if (!folder.isDir())
        return probe::Fail("no such folder: " + args[0]);
    const NewDicomDirOutcome outcome = CreateNewDicomDir(folder.absoluteFilePath(), args.size() == 2, true, QString());
    std::printf("%s\n", NewDicomDirMessage(outcome).toUtf8().constData());
    return outcome.result == NewDicomDirOutcome::Created ? 0 : 1;
}

const probe::RegisterCommand registerDicomDir("dicomdir", "FILE|FOLDER", RunDicomDir);
const probe::RegisterCommand registerMkdir("mkdir", "FOLDER", RunMkdir);
const probe::RegisterCommand registerNewDir("newdir", "FOLDER [up]", RunNewDir);

} // namespace
