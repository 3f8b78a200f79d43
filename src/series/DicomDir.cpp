/*
 * Holds the tree of patients, studies and series and answers questions about positions in it.
 * Assign builds new patients and records, while Share takes over the other tree's pointers; a
 * shared record block is copied only when one holder adds to it. SelectSeries stores three
 * indices, which GetCurrentSeries resolves again on each call.
 */
#include "series/DicomDir.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

const std::vector<CDirectoryRecords::Record>& CDirectoryRecords::Records() const
{
    // One static empty vector serves holders without a block, so begin() and end() come from the
    // same object and a loop over them ends at once.
    static const std::vector<Record> none;
    return m_pRecords ? *m_pRecords : none;
}

std::vector<CDirectoryRecords::Record>& CDirectoryRecords::Own()
{
    // A use count above 1 means another tree holds the block. Copying the vector copies shared
    // pointers, so the records themselves stay shared and only the list is duplicated.
    if (!m_pRecords)
        m_pRecords = std::make_shared<std::vector<Record>>();
    else if (m_pRecords.use_count() > 1)
        m_pRecords = std::make_shared<std::vector<Record>>(*m_pRecords);
    return *m_pRecords;
}

CDicomDir::CDicomDir() = default;

CDicomDir::~CDicomDir()
{
    // Members are destroyed in reverse order of declaration, which would release the directory
    // records before the patients that point into them. Clear keeps the needed order.
    Clear();
}

void CDicomDir::Clear()
{
    // Patients first: their studies and series point into the directory records.
    m_Patients.clear();
    m_DirectoryRecords.clear();
    m_RecordStarts.clear();
    m_nFirstRootRecord = 0;
    m_nCurrentPatient = m_nCurrentStudy = m_nCurrentSeries = 0;
}

void CDicomDir::SetBaseFolder(const QString& folder)
{
    m_strBaseFolder = folder;
    // An empty folder stays empty, because a slash added to it would name the root.
    if (!m_strBaseFolder.isEmpty() && !m_strBaseFolder.endsWith(QLatin1Char('/')))
        m_strBaseFolder += QLatin1Char('/');
}

void CDicomDir::Assign(const CDicomDir& other)
{
    // Without this test, Clear would empty the source before anything was copied.
    if (&other == this)
        return;
    Clear();
    m_strBaseFolder = other.m_strBaseFolder;
    for (const auto& patient : other.m_Patients) {
        // Null slots are dropped, so a patient's index can be lower here than in the source.
        if (!patient)
            continue;
        auto copy = std::make_unique<CDicomDirPatient>(this, nullptr);
        copy->Assign(*patient);
        m_Patients.push_back(std::move(copy));
    }
    for (const auto& record : other.m_DirectoryRecords) {
        // Declared outside the element loop, so that whatever Peek places in it lives until the
        // elements are copied.
        std::unique_ptr<CDicomHeader> scratch;
        auto copy = std::make_unique<CDicomHeader>();
        for (const CDicomTag* element : record->Peek(scratch).m_Tags)
            copy->AppendTag(new CDicomTag(*element));
        m_DirectoryRecords.push_back(CDirectoryRecord::OfElements(std::move(copy)));
    }
}

void CDicomDir::Share(const CDicomDir& other)
{
    if (&other == this)
        return;
    Clear();
    m_strBaseFolder = other.m_strBaseFolder;
    // The entries are shared pointers, so clearing either tree leaves the patients alive for the
    // other.
    m_Patients = other.m_Patients;
    m_DirectoryRecords = other.m_DirectoryRecords;
    m_RecordStarts = other.m_RecordStarts;
    m_nFirstRootRecord = other.m_nFirstRootRecord;
}

CDicomDirStudy* CDicomDir::GetStudyByIndex(uint32_t n) const
{
    // The count runs on across patients: with 2 studies under the first and 3 under the second, n
    // = 3 gives the second patient's second study and n = 5 gives null.
    uint32_t count = 0;
    for (const auto& patient : m_Patients)
        for (const auto& study : patient->m_Studies)
            if (count++ == n)
                return study.get();
    return nullptr;
}

CDicomDirSeries* CDicomDir::GetSeriesByIndex(uint32_t n) const
{
    uint32_t count = 0;
    for (const auto& patient : m_Patients)
        for (const auto& study : patient->m_Studies)
            for (const auto& series : study->m_Series)
                if (count++ == n)
                    return series.get();
    return nullptr;
}

std::vector<DicomDirPosition> CDicomDir::ListPositions(bool series, int onlyStudy) const
{
    std::vector<DicomDirPosition> list;
    int studyOrdinal = 0;
    for (size_t p = 0; p < m_Patients.size(); ++p) {
        const CDicomDirPatient* patient = m_Patients[p].get();
        if (!patient)
            continue;
        for (size_t s = 0; s < patient->m_Studies.size(); ++s) {
            const CDicomDirStudy* study = patient->m_Studies[s].get();
            if (!study)
                continue;
            // Raised before the filter, so studies that onlyStudy leaves out still count.
            const int ordinal = studyOrdinal++;
            if (onlyStudy >= 0 && ordinal != onlyStudy)
                continue;
            if (!series) {
                list.push_back({int(p), int(s), -1});
                continue;
            }
            // The stored numbers are slots in the vectors, not running counts, so they fit
            // GetSeries even when null slots come before them.
            for (size_t r = 0; r < study->m_Series.size(); ++r)
                if (study->m_Series[r])
                    list.push_back({int(p), int(s), int(r)});
        }
    }
    return list;
}

CDicomDirSeries* CDicomDir::GetSeries(uint32_t patient, uint32_t study, uint32_t series) const
{
    if (patient >= m_Patients.size() || !m_Patients[patient])
        return nullptr;
    const CDicomDirPatient& p = *m_Patients[patient];
    if (study >= p.m_Studies.size() || !p.m_Studies[study])
        return nullptr;
    return p.m_Studies[study]->GetSeries(series);
}

bool CDicomDir::SelectSeries(uint32_t patient, uint32_t study, uint32_t series)
{
    // Nothing is stored until the series has passed, so a refused choice leaves the former one
    // current.
    const CDicomDirSeries* chosen = GetSeries(patient, study, series);
    if (!chosen || chosen->m_Images.empty())
        return false;
    m_nCurrentPatient = patient;
    m_nCurrentStudy = study;
    m_nCurrentSeries = series;
    return true;
}

CDicomDirSeries* CDicomDir::GetCurrentSeries() const
{
    // After Clear the indices are 0, 0, 0, so in a newly filled tree the first series is current
    // without any SelectSeries, provided it holds an image.
    CDicomDirSeries* series = GetSeries(m_nCurrentPatient, m_nCurrentStudy, m_nCurrentSeries);
    return series && !series->m_Images.empty() ? series : nullptr;
}
