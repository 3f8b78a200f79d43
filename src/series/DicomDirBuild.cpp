// Building the tree from loose files: the candidate files of a folder, or one file.
#include "series/DicomDir.h"

#include "pixel/DicomFile.h"
#include "platform/FolderScan.h"
#include "platform/MessagePump.h"
#include "series/DicomDirFiles.h"
#include "series/FileNames.h"
#include "series/ReportText.h"

namespace {

// The folder above a folder that ends in '/', with its '/'; empty for the root.
QString ParentFolder(const QString& folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2);
    return slash < 0 || folder.size() < 2 ? QString() : folder.left(slash + 1);
}

} // namespace

void CDicomDir::CreateFromFolder(const QString& folder, bool recursive,
                                 const QString& templatePath, bool oneLevelUp)
{
    Clear();
    if (folder.isEmpty())
        return;
    SetBaseFolder(folder);
    platform::FolderListings folders; // read once for collecting and resolving
    CFileNames names;
    names.CollectFolder(m_strBaseFolder, recursive, &folders);
    const QString parent = oneLevelUp ? ParentFolder(m_strBaseFolder) : QString();
    if (!parent.isEmpty()) {
        // Rooted one folder higher: every path gains the folder's own name in front. A folder
        // without a parent (the root) stays the base, so its paths stay valid as they are.
        const QString lastComponent = m_strBaseFolder.mid(parent.size()).chopped(1);
        CFileNames prefixed;
        for (const QString& name : names.m_Names)
            prefixed.AddUnique(lastComponent + QLatin1Char('\\') + name);
        names.m_Names = std::move(prefixed.m_Names);
        m_strBaseFolder = parent;
    }
    AddFiles(names, templatePath, &folders);
}

void CDicomDir::CreateFromFile(const QString& folder, const QString& fileName)
{
    Clear();
    SetBaseFolder(folder);
    CFileNames names;
    names.AddUnique(fileName);
    AddFilesToDicomDir(names, QString());
}

void CDicomDir::AddFilesToDicomDir(const CFileNames& names, const QString& templatePath)
{
    AddFiles(names, templatePath, nullptr);
}

void CDicomDir::AddFiles(const CFileNames& names, const QString& templatePath,
                         platform::FolderListings* listings)
{
    Clear();
    const ScopedUserInputHold noCommandsDuringTheScan;
    std::unique_ptr<CDicomFile> seriesTemplate;
    if (!templatePath.isEmpty()) {
        seriesTemplate = std::make_unique<CDicomFile>();
        if (!seriesTemplate->LoadRawDataSet(templatePath))
            seriesTemplate.reset();
    }
    CImageFiles files(m_strBaseFolder, listings);
    CDicomFile file;
    for (size_t i = 0; i < names.m_Names.size(); ++i) {
        const QString& entry = names.m_Names[i];
        if (!files.LoadHeader(file, entry) || file.m_nFileKind != 1)
            continue;
        if (g_pfnSetReportText)
            SetReportText(QStringLiteral("Adding Files To DICOMDIR"),
                          QStringLiteral("Adding file (") + QString::number(i + 1)
                              + QStringLiteral("):\r\n") + file.GetFileName());
        file.m_strFileName = entry; // the image record takes the relative path
        const CFilingKeys keys(file);
        bool filed = false;
        for (const auto& patient : m_Patients)
            if ((filed = patient->AddImage(file, keys, seriesTemplate.get())))
                break;
        if (!filed) {
            auto patient = std::make_unique<CDicomDirPatient>(this, nullptr);
            patient->AddImage(file, keys, seriesTemplate.get());
            m_Patients.push_back(std::move(patient));
        }
    }
}
