#pragma once
// The records of the DICOMDIR tree: patient, study, series and image, each owned by the level
// above it (a CDicomDir owns its patients, shared with the trees that share its records, see
// CDicomDir::Share). Parent links and the links of patients, studies and series to the
// directory record they were read from are plain pointers into the tree; a record therefore
// lives as long as some CDicomDir holds the records it was read into. A record keeps its
// elements compactly and builds its data set when first asked (DirectoryRecord.h).
//
// Definitions: DicomDirRecords.cpp (members, queries, copies, sizes), DicomDirFiling.cpp (the
// AddImage members that file a loaded data set under the tree).
#include "series/DirectoryRecord.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomHeader;
class CDicomTag;
class CDicomDirStudy;
class CDicomDirSeries;
class CDicomDirImage;

// The texts and numbers a file is filed by, read from its data set once (a file is compared
// with many records on its way down the tree).
struct CFilingKeys {
    explicit CFilingKeys(const CDicomHeader& dataSet);

    QString patientName, patientId;
    QString studyDate, studyId, studyInstanceUid, studyDescription;
    QString modality, seriesInstanceUid, seriesNumber;
    int32_t rows = 0, columns = 0;
};

// The common base of the four record classes; it holds nothing.
class CDicomDirContent {
public:
    virtual ~CDicomDirContent() = default;
};

class CDicomDirPatient : public CDicomDirContent {
public:
    CDicomDirPatient(CDicomDir* parent, const CDirectoryRecord* record);
    ~CDicomDirPatient() override;

    QString GetPatientName() const { return m_strPatientName; }
    QString GetPatientId() const { return m_strPatientId; }
    void SetPatientName(const QString& text) { m_strPatientName = text; }
    void SetPatientId(const QString& text) { m_strPatientId = text; }
    QString GetBaseFolder() const;

    // Deletes the studies and empties name and ID.
    void Clear();
    // Deep copy of the source's texts and studies (no directory records).
    void Assign(const CDicomDirPatient& source);
    // Files the data set under this patient (a new study when no study takes it); false when
    // name or ID differ. template_ is the loaded series template or null.
    bool AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_);
    // The same with the file's keys read already.
    bool AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys, const CDicomHeader* template_);

    const CDirectoryRecord* m_pRecord; // not owned; null for trees built from files and for copies
    // The base folder of the tree the patient was filed into: a patient shared by several
    // trees outlives the one that made it, so it keeps the folder rather than a link up.
    QString m_strBaseFolder;
    std::vector<std::unique_ptr<CDicomDirStudy>> m_Studies; // creation order
    QString m_strPatientName;
    QString m_strPatientId;
};

class CDicomDirStudy : public CDicomDirContent {
public:
    CDicomDirStudy(CDicomDirPatient* parent, const CDirectoryRecord* record);
    ~CDicomDirStudy() override;

    QString GetStudyDate() const { return m_strStudyDate; }
    QString GetStudyId() const { return m_strStudyId; }
    QString GetStudyInstanceUid() const { return m_strStudyInstanceUid; }
    QString GetStudyDescription() const { return m_strStudyDescription; }
    void SetStudyDate(const QString& text) { m_strStudyDate = text; }
    void SetStudyId(const QString& text) { m_strStudyId = text; }
    void SetStudyInstanceUid(const QString& text) { m_strStudyInstanceUid = text; }
    void SetStudyDescription(const QString& text) { m_strStudyDescription = text; }
    QString GetPatientName() const;
    QString GetBaseFolder() const;

    // Series i, or null.
    CDicomDirSeries* GetSeries(uint32_t index) const;
    // Appends the series (ownership passes; null does nothing) and puts the series into
    // ascending series-number order.
    void AddSeriesSorted(std::unique_ptr<CDicomDirSeries> series);

    void Clear();
    void Assign(const CDicomDirStudy& source);
    bool AddImage(const CDicomHeader& dataSet, const CDicomHeader* template_);
    bool AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys, const CDicomHeader* template_);

    const CDirectoryRecord* m_pRecord; // not owned
    CDicomDirPatient* m_pParent;
    std::vector<std::unique_ptr<CDicomDirSeries>> m_Series; // series-number order
    QString m_strStudyDate;
    QString m_strStudyId;
    QString m_strStudyInstanceUid;
    QString m_strStudyDescription;

private:
    // Creates a series from the data set and adds it in series-number order.
    void AddNewSeries(const CDicomHeader& dataSet, const CFilingKeys& keys, const CDicomHeader* template_);
};

class CDicomDirSeries : public CDicomDirContent {
public:
    CDicomDirSeries(CDicomDirStudy* parent, const CDirectoryRecord* record);
    ~CDicomDirSeries() override;

    QString GetSeriesInstanceUid() const { return m_strSeriesInstanceUid; }
    QString GetSeriesNumber() const { return m_strSeriesNumber; }
    QString GetFrameOfReferenceUid() const { return m_strFrameOfReferenceUid; }
    QString GetSeriesDescription() const { return m_strSeriesDescription; }
    QString GetModality() const { return m_strModality; }
    void SetSeriesInstanceUid(const QString& text) { m_strSeriesInstanceUid = text; }
    void SetSeriesNumber(const QString& text) { m_strSeriesNumber = text; }
    void SetFrameOfReferenceUid(const QString& text) { m_strFrameOfReferenceUid = text; }
    void SetSeriesDescription(const QString& text) { m_strSeriesDescription = text; }
    void SetModality(const QString& text) { m_strModality = text; }
    QString GetPatientName() const;
    QString GetStudyDate() const;
    QString GetStudyDescription() const;
    QString GetBaseFolder() const;

    // File path of image i, or the empty text.
    QString GetImagePath(uint32_t index) const;
    QString GetImageType(uint32_t index) const;
    void SetImageType(uint32_t index, const QString& text);

    // Fills m_nTotalSize once: each image's size, where an image has none the estimate of the
    // first file (from the first image on whose file loads) stands for it.
    void ComputeTotalSize();

    // Appends an image read from a DICOMDIR: its record a deep copy of the data set record
    // (none for null), its size that copy's estimate. No re-ordering, no total.
    void AddImageRecord(const QString& path, int32_t instanceNumber, const CDicomHeader* record);
    // The same sharing the record instead of copying it (the reader's form: a tree of many
    // records holds each record once).
    void AddImageRecord(const QString& path, int32_t instanceNumber, std::shared_ptr<const CDirectoryRecord> record);

    void Clear();
    void Assign(const CDicomDirSeries& source);
    bool AddImage(const CDicomHeader& dataSet, int32_t instanceNumber,
                  const CDicomHeader* template_);
    bool AddImage(const CDicomHeader& dataSet, const CFilingKeys& keys, int32_t instanceNumber,
                  const CDicomHeader* template_);

    const CDirectoryRecord* m_pRecord; // not owned
    CDicomDirStudy* m_pParent;
    QString m_strSeriesInstanceUid;
    QString m_strSeriesNumber; // as stored
    QString m_strFrameOfReferenceUid;
    QString m_strSeriesDescription;
    QString m_strModality;
    int32_t m_nRows = 0; // of the first image added from a file; 0 when read from a DICOMDIR
    int32_t m_nColumns = 0;
    uint16_t m_nBitsAllocated = 0;
    uint16_t m_nBitsStored = 0;
    uint16_t m_nHighBit = 0;
    uint64_t m_nTotalSize = 0; // bytes to load every image; 0: not estimated yet
    std::vector<std::unique_ptr<CDicomTag>> m_TemplateElements;
    std::vector<std::unique_ptr<CDicomDirImage>> m_Images;

private:
    // Whether the data set may join this series (keys and template elements agree).
    bool Matches(const CDicomHeader& dataSet, const CFilingKeys& keys) const;
    // Puts the image just appended in order of instance numbers read as unsigned 32-bit
    // (negative numbers last), as RecordOrder.h describes.
    void SortImagesByInstanceNumber();
};

class CDicomDirImage : public CDicomDirContent {
public:
    explicit CDicomDirImage(CDicomDirSeries* parent);
    ~CDicomDirImage() override;

    QString GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const QString& text) { m_strFilePath = text; }
    QString GetImageType() const { return m_strImageType; }
    void SetImageType(const QString& text) { m_strImageType = text; }
    int32_t GetInstanceNumber() const { return m_nInstanceNumber; }
    uint64_t GetSize() const { return m_nSize; }
    CDicomDirSeries* GetParent() const { return m_pParent; }

    // Path, instance number, size and a copy of the record (not the image type).
    void Assign(const CDicomDirImage& source);

    // The directory record the image was read from (its data set: DataSet()), shared with the
    // tree's directory records; a copy of its own after Assign; null from files.
    std::shared_ptr<const CDirectoryRecord> m_pRecordDataSet;
    CDicomDirSeries* m_pParent;
    QString m_strFilePath; // relative to the base folder, '\' between folders
    QString m_strImageType;
    int32_t m_nInstanceNumber = 0;
    uint64_t m_nSize = 0; // memory estimate of loading the file; 0 when none
};
