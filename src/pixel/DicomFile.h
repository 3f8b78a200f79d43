#pragma once
// One DICOM file as the viewer holds it: the data set plus the decoded image of each frame,
// the mode that says when frames are decoded (all at load, or on demand with or without
// keeping the pixel data) and the pixel value range of the last decode.
//
// The frame image table has its own size, fixed when it is made: it never follows a frame
// count that changes afterwards, so deleting its images can never run past it or miss one.
//
// Definitions: DicomFile.cpp (object, loading, copies, saving, Secondary Capture),
// DicomFileFrames.cpp (the frame image cache), DicomFileNativeRead.cpp (native frames read
// straight into their images), pixel/FrameDisplayImage.cpp (display images and
// thumbnails), and the codec files for the codec entries below.
#include "dicom/DicomHeader.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CFrameStream;
class CodecFrame;
class MCImage;
struct FrameImageResult;
struct FrameShape;

class CDicomFile : public CDicomHeader {
public:
    CDicomFile();
    // A copy without pixel data: every top-level element outside group 7FE0, the encoding
    // flags, the file's names and kind, the window, the decoding mode and the value range.
    // The source must not be null (an empty object results when it is).
    explicit CDicomFile(const CDicomHeader* source);
    CDicomFile(const CDicomFile&) = delete;
    CDicomFile& operator=(const CDicomFile&) = delete;
    ~CDicomFile() override;

    // A new Secondary Capture image object in memory (the caller deletes it): one frame of
    // columns x rows pixels of the kind (0, 1: 8-bit grey; 2: 16-bit grey; 3: RGB; 4: ARGB;
    // any other kind is made as kind 0), copied from pixels or zero when pixels is null. The
    // frame is decoded at once and the pixel-data element dropped; saving needs it rebuilt.
    static CDicomFile* CreateSecondaryCapture(const QString& path, const char* sopInstanceUid,
                                              const char* studyInstanceUid,
                                              const char* seriesInstanceUid, int columns,
                                              int rows, int pixelKind, const uint8_t* pixels);

    // --- Loading. Each begins with Reset.
    // The whole file read into memory and parsed; with decodeAllFrames every frame is decoded
    // now. False (object empty) when the file does not load or the decoding fails.
    bool Load(const QString& path, bool decodeAllFrames);
    // Parsed from the file; frames are decoded when first asked for. Without keepPixelData the
    // pixel data of a single native frame is dropped and read again at each decode.
    bool LoadOnDemand(const QString& path, bool keepPixelData);
    // What LoadOnDemand without keepPixelData drops, dropped now: the pixel data of a single
    // native frame, read again from the file at each later decode. A caller that needs the first
    // frame at once loads keeping the pixel data, decodes the frame from the bytes at hand and
    // then drops them, sparing the file a second read. Nothing in decode-on-load mode.
    void DropSingleFramePixelData();
    // Only the first frame of native pixel data, decoded now (previews). A failed decode keeps
    // the data set read so far.
    bool LoadFirstFrame(const QString& path) { return LoadFirstFrame(path, false); }
    // The same for a call through the data set (the read-ahead flag changes nothing there).
    bool LoadFirstFrame(const QString& path, bool readAhead) override;

    // Writes the data set to path; the palette lookup tables are left out of a data set that is
    // not PALETTE COLOR (the object keeps them). In decode-on-load mode the pixel data is the
    // caller's rebuilt one and is removed again afterwards. The recorded path stays.
    bool SaveAs(const QString& path);

    // This object becomes a copy of the source's elements of groups 0000 to 0028 (nothing for
    // a null source) with its encoding flags, window, decoding mode and value range.
    void CopyHeaderUpToGroup0028(const CDicomHeader* source);

    // Deletes the frame images the table owns and the table, then clears the data set. The
    // decoding mode and the value range stay.
    void Reset() override;

    // Inserts the 27 empty elements a new image object needs (emptying those present); false
    // at the first insertion that fails.
    bool InsertNewImageAttributes();

    // --- The frame image cache (DicomFileFrames.cpp).
    // Frame's image, decoded on first request and owned by the file; null when the frame does
    // not exist or cannot be decoded (a later call tries again).
    MCImage* GetFrameImage(uint32_t frame);
    // Builds the image of a frame whose entry is null; false when there is no table, the frame
    // does not exist or no image could be built.
    bool DecodeFrame(uint32_t frame);
    // Rebuilds the whole table, decoding the frames in parallel. In decode-on-load mode the
    // pixel data is dropped when every frame has an image; otherwise the file goes on in
    // on-demand mode with its pixel data. Always true.
    bool DecodeAllFrames();
    // Switches to on-demand mode keeping the pixel data and deletes every frame image.
    void ReleaseFrameImages();
    // The frame's image as it stands in the table, without decoding; null when absent.
    MCImage* PeekFrameImage(uint32_t frame) const;
    // Number of entries of the table (0: no table).
    uint32_t GetFrameTableSize() const { return static_cast<uint32_t>(m_FrameImages.size()); }
    // Every entry's image as it stands (null where absent), in frame order: the images the
    // pixel data is rebuilt from.
    std::vector<MCImage*> GetFrameImageList() const;
    // The frame's image (decoded when needed), from now on the caller's. In on-demand mode the
    // entry is emptied, so a later request decodes the frame again; otherwise the table goes on
    // pointing at the image without owning it. Null when the frame has no image or its image
    // was taken already.
    std::unique_ptr<MCImage> TakeFrameImage(uint32_t frame);
    // The table owns the image as the frame's (made for the file's frames when there is none,
    // its previous image dropped). False, deleting the image, for a frame beyond the table.
    bool AdoptFrameImage(uint32_t frame, std::unique_ptr<MCImage> image);
    // Empties a frame's entry, deleting its image when the table owns it; an image a caller
    // took is left to that caller.
    void DropFrameImage(uint32_t frame);

    // Range scans over a frame's samples; they store the range in m_nMinValue/m_nMaxValue and
    // never change a sample.
    void ScanMinMax8(const uint8_t* bytes, uint64_t byteCount, int32_t& max, int32_t& min,
                     bool& isSigned);
    void ScanMinMax16(const uint16_t* values, uint64_t byteCount, int32_t& max, int32_t& min,
                      bool& isSigned);
    // Sets the pixel module's window for values from min to max.
    void SetWindowFromRange(int32_t max, int32_t min);

    // Pixel Padding Value (0028,0120), Smallest (0028,0106, else 0028,0104) and Largest
    // (0028,0107, else 0028,0105) Pixel Value of the top-level elements, read by their VR (US
    // unsigned, SS signed) or by length; false when absent or unreadable.
    bool GetPixelPaddingValue(int& value) const;
    bool GetSmallestPixelValue(int& value) const;
    bool GetLargestPixelValue(int& value) const;

    // The size of one decoded frame buffer: rows x columns x Bits Allocated x samples / 8,
    // three times that for single-sample data that is neither monochrome nor palette colour.
    uint64_t GetFrameBufferSize() const;
    // The frame the data set describes, against which decoded sizes are checked.
    FrameShape GetFrameShape() const;

    // The encoded bytes of frame i of encapsulated pixel data, its fragments grouped
    // (pixel/FragmentGrouping.h); false when there is no pixel-data element, no fragment for
    // the frame or a fragment without value.
    bool GetEncapsulatedFrame(uint32_t frame, CFrameStream& stream) const;

    // --- Display images (pixel/FrameDisplayImage.cpp).
    // A new 24-bit RGB image of the frame through its window, inversion, padding and palette
    // (the caller deletes it); null when the frame has no image.
    MCImage* GetFrameDisplayImage(uint32_t frame);
    // A new 128 x 128 24-bit thumbnail of the frame, centred on black when it is not square (the
    // caller deletes it); null when the frame has no image. In on-demand mode the frame's
    // cached image is freed again.
    MCImage* GetFrameThumbnail(uint32_t frame);

    // --- Native frame extraction (pixel/NativeFrameDicomFile.cpp).
    // Frame bytes in the 8-bit layout (1, 3 or 4 bytes per pixel: grey/palette index, R G B,
    // R G B A) or as 16-bit values, one per pixel. New malloc'd blocks (the caller frees them),
    // their size through sizeOut (reported also when the allocation fails); null for a
    // missing frame, an unsupported layout or a frame shorter than its layout needs.
    // colourConverted: the frame comes from a codec that already made R, G, B of YCbCr.
    uint8_t* GetNativeFrame8(uint32_t frame, uint64_t* sizeOut) const;
    uint8_t* GetNativeFrame16(uint32_t frame, uint64_t* sizeOut) const;
    uint8_t* ExtractFrame8(const uint8_t* frame, uint64_t length, uint64_t* sizeOut,
                           bool colourConverted = false) const;
    uint8_t* ExtractFrame16(const uint8_t* frame, uint64_t length, uint64_t* sizeOut) const;

    // --- Codec entries (pixel/RleCodec.cpp, pixel/JpegCodec.cpp, pixel/Jpeg2000Codec.cpp).
    // Frame i in the RLE output layout (byte planes one after another; 16-bit: little-endian
    // values), GetFrameBufferSize bytes; false when the frame has no fragment or the fragment
    // does not decode.
    bool DecodeRleFrame(uint32_t frame, CodecFrame& decoded) const;
    // Frame i in the JPEG output layout (interleaved 8-bit samples or 16-bit values); false
    // when the frame has no stream or the stream does not decode to the frame's shape.
    bool DecodeJpegFrame(uint32_t frame, CodecFrame& decoded) const;
    // Frame i in the JPEG 2000 output layout; the format that decoded it is reported in
    // decoded.m_nJpeg2000Format (the caller stores it in m_nJpeg2000Format).
    bool DecodeJpeg2000Frame(uint32_t frame, CodecFrame& decoded) const;

    // --- Encoding and write-back (pixel/PixelWriteBackFrame.cpp, dicom/DicomFileSave.cpp).
    // Installs a changed image for a frame. Decode-on-load: the image takes the frame's place in
    // the table, which owns it from now on (the previous image is dropped unless it is the same
    // object). On demand: the frame is re-encoded into the pixel data
    // (RecodeFrame) and the caller keeps the image. False, changing nothing, for a frame beyond
    // the table or when the re-encoding fails.
    bool SetFrameImage(uint32_t frame, MCImage* image);
    // The whole file in a new malloc'd block (the caller frees it), as SaveAs would write it:
    // frames held as images are encoded for the data set's transfer syntax first and the
    // rebuilt pixel data removed again afterwards; pixel data held in the data set is written
    // as it is. No block and size 0 on failure.
    bool SaveToMemory(uint8_t*& buffer, uint64_t& size) override;

    std::optional<FrameDecodingState> GetFrameDecodingState() const override
    {
        return FrameDecodingState{m_bDecodeOnLoad, m_bOnDemand, m_nMinValue, m_nMaxValue};
    }

    // --- State.
    bool m_bDecodeOnLoad = true;     // every frame decoded at load, pixel data then dropped
    bool m_bKeepPixelData = false;   // on demand: a single native frame's pixel data stays
    bool m_bOnDemand = false;        // frames decoded when first requested
    int32_t m_nMinValue = 0;         // value range of the last decode
    int32_t m_nMaxValue = 0;

private:
    // One entry of the frame image table: an image the table owns, or one a caller took over
    // (TakeFrameImage) that the table still points at.
    struct FrameImageEntry {
        std::unique_ptr<MCImage> owned;
        MCImage* takenOver = nullptr;
        MCImage* Image() const { return owned ? owned.get() : takenOver; }
    };

    MCImage* EntryImage(uint32_t frame) const;
    void OwnFrameImage(uint32_t frame, MCImage* image);
    void DeleteFrameImages();
    bool MakeFrameTable(uint32_t entries);
    // After a load: a file that declares more frames than its pixel data can hold (a hostile
    // one billions, where frame tables and decoding passes are sized by the count) goes on with
    // those it holds, its Number of Frames set to them.
    void LimitFramesToPixelData();
    void CopyWithoutPixelData(const CDicomHeader& source, bool (*keep)(uint16_t group));
    void ReadFileFacts();
    bool DecodeNativeFrameFromFile(uint32_t frame);
    // After a parse that left native pixel data in the file: every frame read from path into
    // its image (pixel/DicomFileNativeRead.cpp). False, with no frame image, when the layout's
    // image is not the stored bytes or a frame does not read; the data set is then as parsed.
    bool ReadDeferredFrames(const QString& path);
    void StoreFrameResult(uint32_t frame, FrameImageResult& result);
    void CorrectPixelAspect();
    void CheckCompletion(uint32_t frames);

    // The decoded image of each frame (empty until decoded).
    std::vector<FrameImageEntry> m_FrameImages;
};
