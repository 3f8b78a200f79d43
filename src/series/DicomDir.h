#pragma once
// A set of DICOM files under one base folder as a tree of patients, studies, series and
// images (DicomDirRecords.h), whose image paths are relative to the base folder with '\'
// between folders. The tree is read from a DICOMDIR file, built from the files of a folder or
// from one file, and written out as a DICOMDIR file.
//
// Definitions: DicomDir.cpp (the tree and its queries, copies), DicomDirBuild.cpp (building
// from files), DicomDirRead.cpp (reading a DICOMDIR), DicomDirWrite.cpp (writing one).
#include "series/DicomDirRecords.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CDicomFile;
class CFileNames;
namespace platform {
class FolderListings;
}

// The directory records of a tree read from a DICOMDIR (each a CDirectoryRecord, which builds
// its data set when asked), as one block that the trees sharing it (CDicomDir::Share) hold
// together: sharing copies one pointer, not one per record. Adding to a shared block first
// gives this holder a block of its own.
class CDirectoryRecords {
public:
    using Record = std::shared_ptr<const CDirectoryRecord>;

    size_t size() const { return m_pRecords ? m_pRecords->size() : 0; }
    bool empty() const { return size() == 0; }
    const Record& operator[](size_t index) const { return (*m_pRecords)[index]; }
    std::vector<Record>::const_iterator begin() const { return Records().begin(); }
    std::vector<Record>::const_iterator end() const { return Records().end(); }
    void push_back(Record record) { Own().push_back(std::move(record)); }
    void reserve(size_t count) { Own().reserve(count); }
    void clear() { m_pRecords.reset(); }

private:
    const std::vector<Record>& Records() const;
    std::vector<Record>& Own();
    std::shared_ptr<std::vector<Record>> m_pRecords;
};

// Where a study or series record sits in the tree: its patient, study and series slots.
struct DicomDirPosition {
    int patient = 0;
    int study = 0;
    int series = -1; // -1: the study itself
};

class CDicomDir {
public:
    CDicomDir();
    virtual ~CDicomDir();
    CDicomDir(const CDicomDir&) = delete;
    CDicomDir& operator=(const CDicomDir&) = delete;

    // Deletes every patient and directory record; the current indices become 0. The base
    // folder stays.
    void Clear();
    // Becomes a deep copy of the other tree (see DicomDir.cpp); the current indices become 0.
    void Assign(const CDicomDir& other);
    // Holds the other tree's patients and directory records together with it, copying
    // nothing: each series opened from one DICOMDIR shares the one tree read (copying it for
    // each series would hold the tree once per series and free it once per series again).
    // Builders replace a shared tree rather than edit it (each starts from Clear); what the
    // series loader fills in (a series' frame of reference, image types and sizes) are facts
    // of the files that every holder may see. The current indices become 0.
    void Share(const CDicomDir& other);

    QString GetBaseFolder() const { return m_strBaseFolder; }
    // The n-th study (or series) counting every study (series) of every patient in tree order.
    CDicomDirStudy* GetStudyByIndex(uint32_t n) const;
    CDicomDirSeries* GetSeriesByIndex(uint32_t n) const;
    CDicomDirSeries* GetSeries(uint32_t patient, uint32_t study, uint32_t series) const;
    // Every study (or, with series, every series) in tree order, null records skipped and not
    // counted: the order the open loops and lists count them in. onlyStudy >= 0 keeps the
    // series of that study alone (studies counted over all patients).
    std::vector<DicomDirPosition> ListPositions(bool series, int onlyStudy = -1) const;
    // Makes the series current when it exists and holds an image.
    bool SelectSeries(uint32_t patient, uint32_t study, uint32_t series);
    CDicomDirSeries* GetCurrentSeries() const;

    // --- Building from files (DicomDirBuild.cpp).
    // The candidate files of the folder (and its sub-folders when recursive), filed into the
    // tree; with oneLevelUp the tree is rooted at the folder's parent.
    void CreateFromFolder(const QString& folder, bool recursive, const QString& templatePath,
                          bool oneLevelUp);
    // The one file fileName (relative to folder).
    void CreateFromFile(const QString& folder, const QString& fileName);
    // Files every listed path (relative to the base folder) that loads as an image object.
    void AddFilesToDicomDir(const CFileNames& names, const QString& templatePath);

    // --- Reading a DICOMDIR (DicomDirRead.cpp).
    // Loads folder + fileName and builds the tree from its records; the tree stays empty when
    // the file does not load.
    void ReadDicomDir(const QString& folder, const QString& fileName);
    // The same for a DICOMDIR already loaded.
    void ReadDicomDirFile(const QString& folder, const CDicomFile& file);
    // Builds the tree from the directory records.
    void BuildDicomDirTree();

    // --- Writing (DicomDirWrite.cpp).
    // Writes base folder + "DICOMDIR" for the tree, the records re-read from the image files.
    // The old file is replaced only once the new one is whole. Files that do not load, lack
    // SOP UIDs or whose path cannot be a file ID are left out and counted in the skip count.
    bool WriteDicomDir();
    // Image files left out by the last WriteDicomDir.
    uint32_t GetSkippedFileCount() const { return m_nSkippedFiles; }

    QString m_strBaseFolder; // ends in '/' once a builder has set it
    // Shared with the trees that Share this one (each entry lives while some tree holds it).
    std::vector<std::shared_ptr<CDicomDirPatient>> m_Patients;  // creation order
    CDirectoryRecords m_DirectoryRecords;                       // one per record read
    uint32_t m_nCurrentPatient = 0;
    uint32_t m_nCurrentStudy = 0;
    uint32_t m_nCurrentSeries = 0;

private:
    void SetBaseFolder(const QString& folder);
    // The directory records from the file's record sequence, then the tree. With takeItems
    // (the file is the reader's own) each item's elements move into its record.
    void ReadRecords(const CDicomFile& file, bool takeItems);
    // AddFilesToDicomDir with the folders the collection has read.
    void AddFiles(const CFileNames& names, const QString& templatePath,
                  platform::FolderListings* listings);
    uint32_t m_nSkippedFiles = 0;
    // Where each directory record's item starts in the file it was read from (0: unknown) and
    // the file's offset of the first root record, so the records can be nested by their
    // offsets rather than their order.
    std::vector<uint32_t> m_RecordStarts;
    uint32_t m_nFirstRootRecord = 0;
};
