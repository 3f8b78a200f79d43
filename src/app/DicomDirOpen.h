#pragma once
// The DICOMDIR helpers of the open commands and of start-up: a DICOMDIR file read and all its
// series opened behind the progress box, the first series of a folder's DICOMDIR, the first
// DICOMDIR under a folder, and series or studies by their ordinal. They reach the document
// through g_pDocument; only OpenDicomDir reports a failure ("Invalid DICOMDIR File    ").
#include <QString>

#include <memory>

#include <thread>

class CDicomDir;
class CFilePrefetch;
class FrameBufferReserve;

// Every series of a DICOMDIR, read ahead of opening them. With readAhead (start-up, before the
// main window is built) a thread of its own reads the DICOMDIR, has the memory that the large
// series' frames will take (estimated from the sizes of their files) faulted in and their
// files read ahead, so the loads find them ready; what the loads did not take is given back
// once the series are open. Without it the DICOMDIR is read at once, behind the wait cursor.
class CDicomDirOpenAll {
public:
    CDicomDirOpenAll(const QString& folder, const QString& fileName, bool readAhead);
    ~CDicomDirOpenAll();
    CDicomDirOpenAll(const CDicomDirOpenAll&) = delete;
    CDicomDirOpenAll& operator=(const CDicomDirOpenAll&) = delete;

    // Every series behind the progress box, then the reformatted volumes (once).
    void Open();

private:
    void JoinReadAhead();

    std::unique_ptr<CDicomDir> m_pDicomDir;
    std::unique_ptr<FrameBufferReserve> m_pReserve;
    std::unique_ptr<CFilePrefetch> m_pPrefetch;
    std::thread m_ReadAhead;  // fills the members above until joined (Open and the destructor join it)
    bool m_bOpened = false;
};

// The DICOMDIR of the path's folder. openAll: every series, counted patients, studies, series
// in tree order, behind the progress box whose Cancel stops before the next series. Else the
// file is checked and the series chooser is shown (when there is one).
void OpenDicomDir(const QString& path, bool openAll);
// Series 0 of study 0 of patient 0 of folder + "DICOMDIR"; silent on failure.
void OpenFirstDicomDirSeries(const QString& folder);
// The first file named DICOMDIR (any case) in the folder, its sub-folders depth first when
// recursive (entries in name order), with all its series opened. False when none is found.
bool OpenDicomDirsInFolder(const QString& folder, bool recursive);
// The first file named DICOMDIR: first among the folder's files, then, when recursive, in each
// sub-folder. path gets the folder (ending in '/') and the name found.
bool FindDicomDirOnDrive(const QString& folder, bool recursive, QString& path);
// Every series of the n-th study (counted over all patients) behind the progress box.
void OpenDicomDirStudyByOrdinal(const CDicomDir& dicomDir, int n);
// The n-th series counted over all patients and studies; nothing when there are fewer.
void OpenDicomDirSeriesByOrdinal(const CDicomDir& dicomDir, int n);
// Whether the path's file name is "DICOMDIR", compared without regard to case.
bool IsDicomDirName(const QString& path);
