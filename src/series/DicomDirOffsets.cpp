/*
 * Fills in the record offsets of a DICOMDIR data set in two passes. The first adds up encoded
 * sizes to give each record a position and collects its offset elements; the second links the
 * records by type and order. Values are overwritten in place at their existing length, so the
 * sizes already added up stay valid.
 */
#include "series/DicomDirOffsets.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <cstring>
#include <vector>

namespace {

void SetOffset(CDicomTag* element, uint32_t value)
{
    // A null element or a value of another length is skipped, so the copy stays within the held
    // bytes and the encoded size does not change.
    if (element && element->m_Data.GetHeldLength() == 4)
        std::memcpy(element->m_Data.m_pValue, &value, 4);
}

CDicomTag* FindChild(const CDicomTag* item, uint16_t group, uint16_t element)
{
    for (CDicomTag* child : item->m_Children)
        if (child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

struct RecordOffsets {
    uint32_t position = 0;
    CDicomTag* next = nullptr;
    CDicomTag* lower = nullptr;
    QString type;
};

} // namespace

void ComputeDicomDirOffsets(CDicomHeader& dataSet)
{
    CDicomTag* firstRoot = dataSet.FindTag(0x0004, 0x1200);
    CDicomTag* lastRoot = dataSet.FindTag(0x0004, 0x1202);
    CDicomTag* sequence = dataSet.FindTag(0x0004, 0x1220);
    if (!sequence)
        return;

    // With meta information the first element follows the 128-byte preamble and the 4-byte DICM
    // prefix.
    uint64_t position = dataSet.m_bHasMeta ? 132 : 0;
    for (CDicomTag* element : dataSet.m_Tags) {
        if (element == sequence)
            break;
        position += dataSet.GetEncodedElementSize(element);
    }
    // Steps over the sequence's own header: tag, VR, two reserved bytes and a 4-byte length make
    // 12 in explicit VR, tag and length make 8 in implicit VR.
    position += dataSet.m_bExplicitVR ? 12 : 8;
    SetOffset(firstRoot, static_cast<uint32_t>(position));
    // A starting value, replaced below by the position of the last PATIENT record when there is
    // one.
    SetOffset(lastRoot, static_cast<uint32_t>(position));

    std::vector<RecordOffsets> records;
    for (CDicomTag* item : sequence->m_Children) {
        RecordOffsets record;
        record.position = static_cast<uint32_t>(position);
        record.next = FindChild(item, 0x0004, 0x1400);
        record.lower = FindChild(item, 0x0004, 0x1420);
        for (CDicomTag* child : item->m_Children) {
            if (child == record.next)
                break;
            record.position += dataSet.GetEncodedElementSize(child);
        }
        if (const CDicomTag* type = FindChild(item, 0x0004, 0x1430))
            record.type = type->FormatTagValue(QString()).trimmed();
        if (!record.next || !record.lower || record.type.isEmpty())
            return; // not every record has its three elements: the root offsets stay
        records.push_back(record);
        position += dataSet.GetEncodedItemLength(item);
    }
    if (records.empty())
        return;

    const auto level = [](const QString& type) {
        // Higher levels have lower numbers; every other type counts as the image level.
        if (type == QLatin1String("PATIENT"))
            return 0;
        if (type == QLatin1String("STUDY"))
            return 1;
        if (type == QLatin1String("SERIES"))
            return 2;
        return 3;
    };
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->type.compare(QLatin1String("PATIENT"), Qt::CaseInsensitive) == 0) {
            SetOffset(lastRoot, it->position);
            break;
        }
    for (size_t i = 0; i < records.size(); ++i) {
        const int own = level(records[i].type);
        uint32_t next = 0;
        // In the order SERIES, IMAGE, IMAGE, SERIES the first SERIES passes over both images and
        // links to the second SERIES. The first IMAGE links to its neighbour; the second meets a
        // SERIES, stops and keeps 0, which marks the end of a chain.
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (records[j].type == records[i].type) {
                next = records[j].position;
                break;
            }
            // A record of a higher level ends the chain; below the series level any other
            // record does (the images of a series follow one another directly).
            if (own == 3 || level(records[j].type) < own)
                break;
        }
        SetOffset(records[i].next, next);

        // The first record after those of the same type is the first of the level below.
        uint32_t lower = 0;
        size_t j = i + 1;
        while (j < records.size() && records[j].type == records[i].type)
            ++j;
        // Only a type exactly one level down counts: a PATIENT followed directly by a SERIES keeps
        // 0, and so does every record of the image level.
        if (own < 3 && j < records.size() && level(records[j].type) == own + 1)
            lower = records[j].position;
        SetOffset(records[i].lower, lower);
    }
}
