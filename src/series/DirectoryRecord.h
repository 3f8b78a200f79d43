#pragma once
// One directory record of a DICOMDIR as the tree keeps it. A DICOMDIR may hold hundreds of
// thousands of records, a data set with an element object per value costs several KB a record,
// and nearly nothing ever looks at a record beyond the few values the reader files it by. So a
// record keeps its elements in one block, a table of small fixed entries (everything below a
// top-level element follows it, depth first) and then the value bytes, and builds its data set
// from the block only when a caller first asks for it, keeping it from then on.
//
// The data set built is the one the elements were given to: the same elements in the same
// order, each with its tag, own and guessed VR, name, both length fields, value bytes, value
// offset and children (below the top level every element is a plain element, as in any deep
// copy). Elements the block cannot describe keep the whole data set instead: a top-level
// element of another class (pixel data), a name other than the dictionary's, a VR text that is
// not two ASCII characters, a null child, an auxiliary text.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class CDicomHeader;
class CDicomTag;

class CDirectoryRecord {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Entry; // one element in the block (DirectoryRecord.cpp)

    // The record of a data set that carries nothing but its elements (a data set as constructed,
    // then given elements, as the reader makes one per record): kept in the block when it can
    // be, the data set then freed; else the data set itself. Null gives null.
    static std::shared_ptr<const CDirectoryRecord> OfElements(std::unique_ptr<CDicomHeader> dataSet);
    // The record of any data set, kept whole as a deep copy (its file state goes with it).
    static std::shared_ptr<const CDirectoryRecord> OfDataSet(const CDicomHeader& dataSet);
    // A record of its own with the same elements (a deep copy of a data set kept whole).
    std::shared_ptr<const CDirectoryRecord> Copy() const;

    // For the factories above (Key keeps it theirs).
    CDirectoryRecord(Key, std::unique_ptr<Entry[]> entries, uint32_t entryCount,
                     std::unique_ptr<CDicomHeader> dataSet);
    ~CDirectoryRecord();
    CDirectoryRecord(const CDirectoryRecord&) = delete;
    CDirectoryRecord& operator=(const CDirectoryRecord&) = delete;

    // The record's data set, built on the first call (from any thread) and kept while the record
    // lives.
    const CDicomHeader& DataSet() const;
    // The data set for a short look without keeping one: the kept data set when there is one,
    // else one built into scratch.
    const CDicomHeader& Peek(std::unique_ptr<CDicomHeader>& scratch) const;
    // The held value bytes of the first top-level element with the tag (empty when it holds
    // none); nothing when there is no such element. Builds nothing.
    std::optional<std::string_view> Value(uint16_t group, uint16_t element) const;
    // Whether the record holds a data set now: kept whole, or built by DataSet.
    bool HoldsDataSet() const { return m_pDataSet.load(std::memory_order_acquire) != nullptr; }
    // The data set's estimated memory size (0 for a record in the block: a data set of elements
    // only has made no estimate).
    uint64_t EstimatedMemorySize() const;

private:
    // A new data set of the block's elements.
    std::unique_ptr<CDicomHeader> Build() const;
    // The value bytes, which follow the entries in the same block, and their number.
    const uint8_t* Values() const;
    uint64_t ValueBytes() const;

    // The block: m_nEntries entries, then the value bytes of every entry in entry order. Null
    // when the data set is kept whole.
    std::unique_ptr<Entry[]> m_pEntries;
    uint32_t m_nEntries = 0;
    mutable std::atomic<CDicomHeader*> m_pDataSet; // owned; built on demand from the block
};
