#pragma once
// The DICOMDIR helpers of the open commands and of start-up: a DICOMDIR file read and all its
// series opened behind the progress box, the first series of a folder's DICOMDIR, the first
// DICOMDIR under a folder, and series or studies by their ordinal. They reach the document
// through g_pDocument; only OpenDicomDir reports a failure ("Invalid DICOMDIR File    ").
#include <QString>

class CDicomDir;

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
