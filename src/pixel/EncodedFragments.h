#pragma once
// What the pixel-data encoders share: the fragments of the frames while they are encoded (in
// parallel, one slot per frame), their assembly into an encapsulated pixel-data element with
// its Basic Offset Table, and the preparation of a frame image for storing (at the data set's
// size, in the stored grey, indexed or colour form).
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

class CDicomHeader;
class CDicomTag7FE0;
class CPixelModuleEdits;
class MCImage;
struct ImageBuffer;

// One frame's encoded bytes: a malloc'd block of even length, owned by the slot.
struct EncodedFragment {
    uint8_t* data = nullptr;
    uint32_t length = 0;
};

class CEncodedFragments {
public:
    explicit CEncodedFragments(uint32_t frames);
    ~CEncodedFragments();
    CEncodedFragments(const CEncodedFragments&) = delete;
    CEncodedFragments& operator=(const CEncodedFragments&) = delete;

    // Runs encode for frames 0 to frames - 1 in parallel; each call fills only its own slot
    // (with a malloc'd block, padded here to even length). False as soon as one call fails
    // (the frames not yet started are skipped); the slots are then freed.
    bool EncodeAll(const std::function<bool(uint32_t frame, EncodedFragment& fragment)>& encode);

    // The new (7FE0,0010) of undefined length and VR "OB", the only VR of encapsulated pixel
    // data (readers warn about an odd undefined length under "OW"): item 0 the Basic Offset
    // Table (entry i = the sum of fragment length + 8 over the frames before i; an empty table
    // when the offsets would not fit 32 bits), then one item per frame taking its fragment
    // over. Null when memory runs out (the fragments are then freed).
    CDicomTag7FE0* TakeElement();

private:
    void FreeAll();

    std::vector<EncodedFragment> m_Fragments;
};

// The form in which an encoder stores the pixels of a frame.
enum class StoredForm {
    Grey8,      // 8-bit grey bytes
    Grey16,     // 16-bit values
    Indexed8,   // palette indices as bytes, with the image's colour table
    Indexed16,  // palette indices as 16-bit values, with the image's colour table
    Rgb,        // 8-bit R, G, B
    YbrFull,    // 8-bit Y, Cb, Cr
};

struct FrameStorage {
    StoredForm form = StoredForm::Grey8;
    int planar = 0;        // Rgb and YbrFull: 0 components interleaved, 1 one plane each
    int resizeMethod = 1;  // for frames of another size: 0 nearest (indices), 1 bilinear, 2 bicubic
};

// A frame image in its stored form at the data set's Columns x Rows: the caller's own image
// when it already has that form and size (read, never changed: frames are read by several
// encoding threads at once), else a converted copy.
class CStoredFrame {
public:
    // False for a null or empty image, a size of 0, a failed conversion or a pixel area that
    // does not hold every pixel.
    bool Prepare(const MCImage* image, uint32_t columns, uint32_t rows, const FrameStorage& storage);
    const ImageBuffer* Buffer() const { return m_pBuffer; }
    // The frame as a new image of its own (the caller deletes it); null when memory runs out.
    MCImage* NewImage() const;

private:
    std::unique_ptr<MCImage> m_pCopy;
    const ImageBuffer* m_pBuffer = nullptr;
};

// The frame loop of every pixel-data encoder: each frame's image prepared in its stored form
// and handed to encode, which fills the fragment; the frames run in parallel. Once every frame
// is encoded the edits are made to the data set and the new element is returned (the caller
// owns it); null, with the data set unchanged, when a frame has no image or fails.
CDicomTag7FE0* EncodeFramesOf(
    CDicomHeader& dataSet, MCImage* const* images, const FrameStorage& storage, const CPixelModuleEdits& edits,
    const std::function<bool(uint32_t frame, const CStoredFrame& stored, EncodedFragment& fragment)>& encode);

// Runs a pixel-data encoder so that running out of memory anywhere in it (a frame count too
// large for the fragment slots, the task scheduler, a container) is a null result like any
// other failure: nothing is thrown to the encoder's caller.
template <typename Encode>
CDicomTag7FE0* WithoutThrowing(Encode encode)
{
    try {
        return encode();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// How the data set's frames of another size are resampled to Columns x Rows: the method chosen
// for it, by the nearest neighbour for palette colour (interpolated indices would name unrelated
// colours).
int FrameResizeMethod(const CDicomHeader& dataSet);

// Appends one zero byte to a block of odd length; false (block unchanged) when it cannot grow.
bool PadToEvenLength(uint8_t*& data, uint32_t& length);

// The stored monochrome form of an image, in place: 8-bit grey bytes with a grey ramp
// (eightBits) or 16-bit values. False when the conversion fails or the pixel area does not hold
// every pixel.
bool ConvertToStoredGrey(MCImage& image, bool eightBits);
