// Reading a DICOMDIR into the tree. The records are nested by their offsets when those form a
// sound tree: every offset points at the start of a record, no chain loops and every record in
// use is reached. Otherwise (offsets all 0, wrong, or pointing into the middle of records) they
// are nested by their order, depth first. Either way a record needs a parent of the level
// above it; a new patient ends the current study and series, a new study the current series,
// so a record never lands under a record of another branch. Records not in use, records of
// other types and IMAGE records whose file ID could lead outside the base folder are dropped.
#include "series/DicomDir.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "platform/CodePage.h"
#include "platform/FileIdResolver.h"

#include <QByteArray>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace {

enum class RecordType { Other, Patient, Study, Series, Image };

// The value bytes of the record's (0004,element) as a NUL-terminated byte string; nothing
// without the element.
std::optional<QByteArray> ValueText(const CDirectoryRecord& record, uint16_t element)
{
    const std::optional<std::string_view> bytes = record.Value(0x0004, element);
    if (!bytes)
        return std::nullopt;
    const std::string_view text = bytes->substr(0, bytes->find('\0'));
    return QByteArray(text.data(), qsizetype(text.size()));
}

RecordType TypeOf(const CDirectoryRecord& record)
{
    const std::optional<QByteArray> type = ValueText(record, 0x1430);
    if (!type)
        return RecordType::Other;
    const QByteArray& text = *type;
    const auto is = [&text](const char* word) {
        const QByteArray padded = QByteArray(word) + ' ';
        return text.compare(word, Qt::CaseInsensitive) == 0
               || text.compare(padded, Qt::CaseInsensitive) == 0;
    };
    if (is("PATIENT"))
        return RecordType::Patient;
    if (is("STUDY"))
        return RecordType::Study;
    if (is("SERIES"))
        return RecordType::Series;
    if (is("IMAGE"))
        return RecordType::Image;
    return RecordType::Other;
}

// A UL or US value of the record; 0 when absent or too short.
uint32_t NumberOf(const CDirectoryRecord& record, uint16_t element)
{
    const std::optional<std::string_view> bytes = record.Value(0x0004, element);
    if (!bytes)
        return 0;
    if (bytes->size() >= 4) {
        uint32_t value = 0;
        std::memcpy(&value, bytes->data(), 4);
        return value;
    }
    if (bytes->size() >= 2) {
        uint16_t value = 0;
        std::memcpy(&value, bytes->data(), 2);
        return value;
    }
    return 0;
}

// Record In-use Flag (0004,1410) 0 marks a record no longer in use; without the flag a record
// is in use.
bool IsInUse(const CDirectoryRecord& record)
{
    return !record.Value(0x0004, 0x1410) || NumberOf(record, 0x1410) != 0;
}

// The Referenced File ID as a relative path ('\' between its values); empty when absent,
// empty or refused by the file-ID rules.
QString FileIdOf(const CDirectoryRecord& record)
{
    std::optional<QByteArray> fileId = ValueText(record, 0x1500);
    if (!fileId)
        return QString();
    QByteArray& bytes = *fileId;
    if (bytes.endsWith(' '))
        bytes.chop(1);
    const QString path = platform::CodePageToUnicode(platform::kAnsiCodePage, bytes);
    return platform::IsSafeFileId(path) ? path : QString();
}

constexpr size_t kRoot = static_cast<size_t>(-1);

// A record and the record it lies under (kRoot for the root level), in the order they are
// filed into the tree.
struct Placement {
    size_t record;
    size_t parent;
};

// The placements by the offsets, or nothing when the offsets do not form a sound tree.
bool PlaceByOffsets(const CDirectoryRecords& records,
                    const std::vector<uint32_t>& starts, uint32_t firstRoot,
                    std::vector<Placement>& placements)
{
    if (records.empty() || starts.size() != records.size() || firstRoot == 0)
        return false;
    std::map<uint32_t, size_t> recordAt;
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] == 0 || !recordAt.emplace(starts[i], i).second)
            return false;
    const auto pointsAtRecord = [&recordAt](uint32_t offset) {
        return offset == 0 || recordAt.count(offset) != 0;
    };
    for (const auto& record : records)
        if (!pointsAtRecord(NumberOf(*record, 0x1400)) || !pointsAtRecord(NumberOf(*record, 0x1420)))
            return false;
    if (!recordAt.count(firstRoot))
        return false;

    // Depth first, with an explicit stack of (next offset of a chain, its parent): a chain
    // that comes back to a record already seen is a loop.
    std::set<size_t> visited;
    std::vector<std::pair<uint32_t, size_t>> chains{{firstRoot, kRoot}};
    while (!chains.empty()) {
        auto& [offset, parent] = chains.back();
        if (offset == 0) {
            chains.pop_back();
            continue;
        }
        const size_t index = recordAt[offset];
        if (!visited.insert(index).second)
            return false;
        const size_t chainParent = parent;
        const CDirectoryRecord& record = *records[index];
        offset = NumberOf(record, 0x1400); // the chain goes on with the next record
        if (!IsInUse(record))
            continue; // neither it nor anything below it
        placements.push_back({index, chainParent});
        if (const uint32_t lower = NumberOf(record, 0x1420))
            chains.emplace_back(lower, index);
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (IsInUse(*records[i]) && !visited.count(i))
            return false;
    return true;
}

// The placements by record order: each record under the most recent record of the level
// above it, as long as no record of a higher level came between them.
std::vector<Placement> PlaceByOrder(const CDirectoryRecords& records)
{
    std::vector<Placement> placements;
    size_t patient = kRoot, study = kRoot, series = kRoot;
    bool havePatient = false, haveStudy = false, haveSeries = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const RecordType type = TypeOf(*records[i]);
        const bool inUse = IsInUse(*records[i]);
        switch (type) {
        case RecordType::Patient:
            havePatient = inUse;
            patient = i;
            haveStudy = haveSeries = false;
            if (inUse)
                placements.push_back({i, kRoot});
            break;
        case RecordType::Study:
            haveStudy = inUse && havePatient;
            study = i;
            haveSeries = false;
            if (haveStudy)
                placements.push_back({i, patient});
            break;
        case RecordType::Series:
            haveSeries = inUse && haveStudy;
            series = i;
            if (haveSeries)
                placements.push_back({i, study});
            break;
        case RecordType::Image:
            if (inUse && haveSeries)
                placements.push_back({i, series});
            break;
        case RecordType::Other:
            break;
        }
    }
    return placements;
}

} // namespace

void CDicomDir::ReadDicomDir(const QString& folder, const QString& fileName)
{
    Clear();
    SetBaseFolder(folder);
    CDicomFile file;
    if (file.LoadDicomDir(m_strBaseFolder + fileName))
        ReadRecords(file, true);
}

void CDicomDir::ReadDicomDirFile(const QString& folder, const CDicomFile& file)
{
    Clear();
    SetBaseFolder(folder);
    ReadRecords(file, false);
}

void CDicomDir::ReadRecords(const CDicomFile& file, bool takeItems)
{
    CDicomTag* sequence = file.FindTag(0x0004, 0x1220);
    if (!sequence)
        return;
    m_DirectoryRecords.reserve(sequence->m_Children.size());
    m_RecordStarts.reserve(sequence->m_Children.size());
    for (CDicomTag*& item : sequence->m_Children) {
        if (!item || item->m_Children.empty())
            continue;
        // The item tag and its length come before the first value byte of the item.
        const uint32_t start = item->m_nValueOffset >= 8 ? item->m_nValueOffset - 8 : 0;
        auto record = std::make_unique<CDicomHeader>();
        if (takeItems) {
            // The elements move into the record and the item goes at once: a DICOMDIR of
            // many records is never held twice while it is read.
            for (CDicomTag*& element : item->m_Children)
                record->AttachTag(std::exchange(element, nullptr));
            delete std::exchange(item, nullptr);
        } else {
            for (const CDicomTag* element : item->m_Children)
                record->InsertPlainTag(element);
        }
        // Kept compactly: the data set goes again unless it cannot be.
        m_DirectoryRecords.push_back(CDirectoryRecord::OfElements(std::move(record)));
        m_RecordStarts.push_back(start);
    }
    if (takeItems)
        std::erase(sequence->m_Children, nullptr);
    if (const CDicomTag* first = file.FindTag(0x0004, 0x1200); first && first->m_Data.GetHeldLength() >= 4)
        std::memcpy(&m_nFirstRootRecord, first->m_Data.m_pValue, 4);
    BuildDicomDirTree();
}

void CDicomDir::BuildDicomDirTree()
{
    m_Patients.clear();
    std::vector<Placement> placements;
    if (!PlaceByOffsets(m_DirectoryRecords, m_RecordStarts, m_nFirstRootRecord, placements))
        placements = PlaceByOrder(m_DirectoryRecords);

    // What each placed record became; a record placed under one that became nothing (or
    // something other than the level above it) is dropped with everything below it.
    std::vector<CDicomDirContent*> made(m_DirectoryRecords.size(), nullptr);
    for (const Placement& placement : placements) {
        const CDirectoryRecords::Record& shared = m_DirectoryRecords[placement.record];
        const CDirectoryRecord* record = shared.get();
        CDicomDirContent* parent = placement.parent == kRoot ? nullptr : made[placement.parent];
        // The texts come from the record's data set, built for the look and freed again.
        std::unique_ptr<CDicomHeader> scratch;
        switch (TypeOf(*record)) {
        case RecordType::Patient:
            if (placement.parent == kRoot) {
                const CDicomHeader& dataSet = record->Peek(scratch);
                auto patient = std::make_unique<CDicomDirPatient>(this, record);
                patient->SetPatientName(dataSet.GetPatientName());
                patient->SetPatientId(dataSet.GetPatientId());
                made[placement.record] = patient.get();
                m_Patients.push_back(std::move(patient));
            }
            break;
        case RecordType::Study:
            if (auto* patient = dynamic_cast<CDicomDirPatient*>(parent)) {
                const CDicomHeader& dataSet = record->Peek(scratch);
                auto study = std::make_unique<CDicomDirStudy>(patient, record);
                study->SetStudyDate(dataSet.GetStudyDate());
                study->SetStudyId(dataSet.GetStudyId());
                study->SetStudyInstanceUid(dataSet.GetStudyInstanceUid());
                study->SetStudyDescription(dataSet.GetStudyDescription());
                made[placement.record] = study.get();
                patient->m_Studies.push_back(std::move(study));
            }
            break;
        case RecordType::Series:
            if (auto* study = dynamic_cast<CDicomDirStudy*>(parent)) {
                const CDicomHeader& dataSet = record->Peek(scratch);
                auto series = std::make_unique<CDicomDirSeries>(study, record);
                series->SetSeriesInstanceUid(dataSet.GetSeriesInstanceUid());
                series->SetSeriesNumber(dataSet.GetSeriesNumber());
                series->SetFrameOfReferenceUid(dataSet.GetFrameOfReferenceUid());
                series->SetSeriesDescription(dataSet.GetSeriesDescription());
                series->SetModality(dataSet.GetModality());
                made[placement.record] = series.get();
                study->AddSeriesSorted(std::move(series));
            }
            break;
        case RecordType::Image:
            if (auto* series = dynamic_cast<CDicomDirSeries*>(parent)) {
                const QString path = FileIdOf(*record);
                if (!path.isEmpty())
                    series->AddImageRecord(path, 0, shared);
            }
            break;
        case RecordType::Other:
            break;
        }
    }
}
