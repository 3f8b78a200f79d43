#include "series/DirectoryRecord.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomVR.h"
#include "dicom/ElementMemory.h"

#include <QString>
#include <climits>
#include <cstring>
#include <typeinfo>
#include <utility>

// One element in the block. Its value bytes, when it holds some, are the length its length
// fields give, at valueStart in the value bytes.
struct CDirectoryRecord::Entry {
    enum Flag : uint16_t {
        kHoldsValue = 1,      // value bytes held (length neither 0 nor undefined)
        kEmptyValueBlock = 2, // a value block without bytes in it (kept, as a copy keeps none)
        kDictionaryName = 4,  // the name the dictionary gives, else none
    };

    uint16_t group;
    uint16_t element;
    uint16_t ownVR;     // VRCode of the text; 0: none
    uint16_t guessedVR; // the same for the guess
    uint16_t shortLength;
    uint16_t flags;
    uint32_t longLength;
    uint32_t valueOffset; // where the value lay in the file read
    uint32_t descendants; // entries below this one (they follow it, depth first)
    uint32_t valueStart;

    uint32_t HeldLength() const { return (flags & kHoldsValue) ? (longLength != 0 ? longLength : shortLength) : 0; }
};

namespace {

using Entry = CDirectoryRecord::Entry;

// The code a VR text is kept as (0 for none); nothing for a text the block cannot hold.
std::optional<uint16_t> VRCodeForBlock(const QString& text)
{
    if (text.isEmpty())
        return uint16_t(0);
    const uint16_t code = VRCodeOf(text);
    return code != 0 ? std::optional<uint16_t>(code) : std::nullopt;
}

QString VRTextOf(uint16_t code)
{
    if (code == 0)
        return QString();
    const char first = char(code >> 8);
    const char second = char(code & 0xFF);
    if (first >= 'A' && first <= 'Z' && second >= 'A' && second <= 'Z')
        return CapitalLetterVRText(first, second);
    const char text[2] = {first, second};
    return QString::fromLatin1(text, 2);
}

// The name CDicomTag::LookupDictionaryName gives the element; empty when it gives none.
QString DictionaryNameOf(const CDicomTag& element)
{
    return element.m_nElement == 0 ? QStringLiteral("Group Length") : GetDictionaryName(element.m_nGroup, element.m_nElement);
}

struct Measure {
    uint64_t entries = 0;
    uint64_t valueBytes = 0;
};

// Whether the element and everything below it can be kept in the block; counts what they take.
bool Measurable(const CDicomTag& element, Measure& measure)
{
    if (!element.m_strAuxText.isEmpty() || !VRCodeForBlock(element.m_VR.m_strVR)
        || !VRCodeForBlock(element.m_VR.m_strGuessedVR))
        return false;
    if (!element.m_strName.isEmpty() && element.m_strName != DictionaryNameOf(element))
        return false;
    ++measure.entries;
    measure.valueBytes += element.m_Data.GetHeldLength();
    for (const CDicomTag* child : element.m_Children)
        if (!child || !Measurable(*child, measure))
            return false;
    return true;
}

// Writes the entries of the element and everything below it from next on, their value bytes
// from valueAt on.
void Fill(const CDicomTag& element, Entry*& next, uint8_t* values, uint32_t& valueAt)
{
    Entry& entry = *next++;
    const CTagData& data = element.m_Data;
    const uint32_t held = data.GetHeldLength();
    entry.group = element.m_nGroup;
    entry.element = element.m_nElement;
    entry.ownVR = *VRCodeForBlock(element.m_VR.m_strVR);
    entry.guessedVR = *VRCodeForBlock(element.m_VR.m_strGuessedVR);
    entry.shortLength = data.m_nShortLength;
    entry.longLength = data.m_nLongLength;
    entry.flags = uint16_t((held != 0 ? Entry::kHoldsValue : data.m_pValue ? Entry::kEmptyValueBlock : 0)
                           | (element.m_strName.isEmpty() ? 0 : Entry::kDictionaryName));
    entry.valueOffset = element.m_nValueOffset;
    entry.valueStart = valueAt;
    if (held != 0)
        std::memcpy(values + valueAt, data.m_pValue, held);
    valueAt += held;
    const Entry* firstBelow = next;
    for (const CDicomTag* child : element.m_Children)
        Fill(*child, next, values, valueAt);
    entry.descendants = uint32_t(next - firstBelow);
}

// Entry slots for the entries and, after them, the value bytes.
size_t SlotsFor(uint64_t entries, uint64_t valueBytes)
{
    return size_t(entries + (valueBytes + sizeof(Entry) - 1) / sizeof(Entry));
}

// A new element of the entry at index and everything below it.
CDicomTag* Rebuild(const Entry* entries, uint32_t index, const uint8_t* values)
{
    const Entry& entry = entries[index];
    auto* element = new CDicomTag();
    element->m_nGroup = entry.group;
    element->m_nElement = entry.element;
    if (entry.flags & Entry::kDictionaryName)
        element->LookupDictionaryName();
    element->m_VR.m_strVR = VRTextOf(entry.ownVR);
    element->m_VR.m_strGuessedVR = VRTextOf(entry.guessedVR);
    const uint32_t held = entry.HeldLength();
    uint8_t* value = nullptr;
    if (entry.flags & (Entry::kHoldsValue | Entry::kEmptyValueBlock)) {
        value = elementmemory::AllocateValue(held);
        if (value && held != 0)
            std::memcpy(value, values + entry.valueStart, held);
    }
    if (value || !(entry.flags & Entry::kHoldsValue))
        element->AttachValue(entry.shortLength, entry.longLength, value);
    element->m_nValueOffset = entry.valueOffset;
    const uint32_t end = index + 1 + entry.descendants;
    for (uint32_t child = index + 1; child < end; child += 1 + entries[child].descendants) {
        CDicomTag* below = Rebuild(entries, child, values);
        below->m_pParent = element;
        element->m_Children.push_back(below);
    }
    return element;
}

} // namespace

CDirectoryRecord::CDirectoryRecord(Key, std::unique_ptr<Entry[]> entries, uint32_t entryCount,
                                   std::unique_ptr<CDicomHeader> dataSet)
    : m_pEntries(std::move(entries)), m_nEntries(entryCount), m_pDataSet(dataSet.release())
{
}

CDirectoryRecord::~CDirectoryRecord()
{
    delete m_pDataSet.load();
}

std::shared_ptr<const CDirectoryRecord> CDirectoryRecord::OfElements(std::unique_ptr<CDicomHeader> dataSet)
{
    if (!dataSet)
        return nullptr;
    Measure measure;
    bool fits = true;
    for (const CDicomTag* element : dataSet->m_Tags)
        fits = fits && element && typeid(*element) == typeid(CDicomTag) && Measurable(*element, measure);
    if (!fits || measure.entries > UINT32_MAX || measure.valueBytes > UINT32_MAX)
        return std::make_shared<const CDirectoryRecord>(Key(), nullptr, 0, std::move(dataSet));
    std::unique_ptr<Entry[]> entries(new Entry[SlotsFor(measure.entries, measure.valueBytes)]());
    Entry* next = entries.get();
    auto* values = reinterpret_cast<uint8_t*>(entries.get() + measure.entries);
    uint32_t valueAt = 0;
    for (const CDicomTag* element : dataSet->m_Tags)
        Fill(*element, next, values, valueAt);
    return std::make_shared<const CDirectoryRecord>(Key(), std::move(entries), uint32_t(measure.entries), nullptr);
}

std::shared_ptr<const CDirectoryRecord> CDirectoryRecord::OfDataSet(const CDicomHeader& dataSet)
{
    return std::make_shared<const CDirectoryRecord>(Key(), nullptr, 0, std::make_unique<CDicomHeader>(&dataSet));
}

std::shared_ptr<const CDirectoryRecord> CDirectoryRecord::Copy() const
{
    if (!m_pEntries)
        return OfDataSet(DataSet());
    const size_t slots = SlotsFor(m_nEntries, ValueBytes());
    std::unique_ptr<Entry[]> entries(new Entry[slots]);
    std::memcpy(entries.get(), m_pEntries.get(), slots * sizeof(Entry));
    return std::make_shared<const CDirectoryRecord>(Key(), std::move(entries), m_nEntries, nullptr);
}

const uint8_t* CDirectoryRecord::Values() const
{
    return reinterpret_cast<const uint8_t*>(m_pEntries.get() + m_nEntries);
}

uint64_t CDirectoryRecord::ValueBytes() const
{
    if (m_nEntries == 0)
        return 0;
    const Entry& last = m_pEntries[m_nEntries - 1];
    return uint64_t(last.valueStart) + last.HeldLength();
}

std::unique_ptr<CDicomHeader> CDirectoryRecord::Build() const
{
    auto dataSet = std::make_unique<CDicomHeader>();
    dataSet->m_Tags.reserve(m_nEntries);
    for (uint32_t index = 0; index < m_nEntries; index += 1 + m_pEntries[index].descendants)
        dataSet->m_Tags.push_back(Rebuild(m_pEntries.get(), index, Values()));
    return dataSet;
}

const CDicomHeader& CDirectoryRecord::DataSet() const
{
    if (const CDicomHeader* kept = m_pDataSet.load(std::memory_order_acquire))
        return *kept;
    std::unique_ptr<CDicomHeader> built = Build();
    CDicomHeader* expected = nullptr;
    if (m_pDataSet.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel))
        return *built.release();
    return *expected; // another thread built it first
}

const CDicomHeader& CDirectoryRecord::Peek(std::unique_ptr<CDicomHeader>& scratch) const
{
    if (const CDicomHeader* kept = m_pDataSet.load(std::memory_order_acquire))
        return *kept;
    scratch = Build();
    return *scratch;
}

std::optional<std::string_view> CDirectoryRecord::Value(uint16_t group, uint16_t element) const
{
    if (!m_pEntries) {
        const CDicomTag* found = DataSet().FindTag(group, element);
        if (!found)
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(found->m_Data.m_pValue), found->m_Data.GetHeldLength());
    }
    for (uint32_t index = 0; index < m_nEntries; index += 1 + m_pEntries[index].descendants) {
        const Entry& entry = m_pEntries[index];
        if (entry.group == group && entry.element == element)
            return std::string_view(reinterpret_cast<const char*>(Values()) + entry.valueStart, entry.HeldLength());
    }
    return std::nullopt;
}

uint64_t CDirectoryRecord::EstimatedMemorySize() const
{
    return m_pEntries ? 0 : DataSet().m_nEstimatedMemorySize;
}
