#pragma once
// The top-level Pixel Data element (7FE0,0010). Native pixel data is held frame by frame, one
// malloc'd buffer per frame owned by the element, so that frames can be decoded, replaced and
// written one at a time; the inherited value then stays empty while its length records what
// the stream said. Encapsulated pixel data keeps its fragment items as ordinary children.
#include "dicom/DicomTag.h"

#include <cstdint>
#include <vector>

class CDicomTag7FE0 : public CDicomTag {
public:
    CDicomTag7FE0(uint16_t group, uint16_t element);
    // A deep copy, frames included, starting without a parent.
    CDicomTag7FE0(const CDicomTag7FE0& source);
    CDicomTag7FE0& operator=(const CDicomTag7FE0&) = delete;
    ~CDicomTag7FE0() override;

    // Takes ownership of the malloc'd buffer. An index below the frame count replaces (and
    // frees) the frame there; any other index appends.
    void SetFrame(uint32_t index, uint8_t* buffer, uint32_t size);
    // The frame's buffer, still owned by the element; null past the end.
    uint8_t* GetFrameData(uint32_t index) const;
    // 0 past the end.
    uint32_t GetFrameSize(uint32_t index) const;
    uint32_t GetFrameCount() const;
    // Frees every frame.
    void ClearFrames();
    // The element part as CDicomTag::CopyFrom; frames copied when the source holds frames.
    // Frames that cannot be allocated end the copy (the frames before them stay).
    void CopyFrom(const CDicomTag& source) override;

    std::vector<uint8_t*> m_FrameBuffers; // owned, one allocation each
    std::vector<uint32_t> m_FrameSizes;   // same index
};
