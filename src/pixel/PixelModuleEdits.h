#pragma once
// Element changes that an encoder decides before it encodes and makes only after every frame
// has been encoded, so that a failed encode leaves the data set as it was.
#include <cstdint>
#include <vector>

class CDicomHeader;

class CPixelModuleEdits {
public:
    // A US value of 2 little-endian bytes.
    void SetShort(uint16_t group, uint16_t element, uint16_t value);
    // A text value exactly as given (even lengths are the caller's: "RGB ", "YBR_RCT ").
    void SetText(uint16_t group, uint16_t element, const char* text);

    // Inserts every change (replacing the element present) in the order they were set, with
    // the data set's pixel-module and group-length upkeep. False when an insertion fails.
    bool Apply(CDicomHeader& dataSet) const;

    bool IsEmpty() const { return m_Edits.empty(); }

private:
    struct Edit {
        uint16_t group;
        uint16_t element;
        std::vector<uint8_t> value;
    };
    std::vector<Edit> m_Edits;
};
