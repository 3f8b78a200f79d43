#pragma once
// A data set together with the state of the file it came from: where it was read, whether it
// had a preamble and meta information, how it is encoded, and the bytes after its last element.
// The element list operations keep the top-level elements in (group, element) order and keep
// the group lengths, the pixel module and the ultrasound regions in step with the elements.
#include "dicom/StreamReader.h"
#include "dicom/TagArray.h"
#include "dicom/UltrasoundRegion.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <cstdio>
#include <vector>

class CDicomTag;
class CDicomTag7FE0;
class CWriteSink;
class QTextStream;
class MCImage;

// How a file object (CDicomFile) decodes its frames, as a copy or a re-encoding needs to know
// it; a plain data set holds no decoded frames and has none.
struct FrameDecodingState {
    bool decodeOnLoad = true;  // every frame decoded at load, pixel data then dropped
    bool onDemand = false;     // frames decoded when first requested
    int32_t minValue = 0;      // value range of the last decode
    int32_t maxValue = 0;
};

class CDicomHeader : public CTagArray {
public:
    CDicomHeader();
    // A deep copy of the source (an empty data set for null). Native frame buffers are not
    // copied; the pixel module, palette and ultrasound regions are read again from the copy.
    explicit CDicomHeader(const CDicomHeader* source);
    CDicomHeader(const CDicomHeader&) = delete;
    CDicomHeader& operator=(const CDicomHeader&) = delete;
    ~CDicomHeader() override;

    // The decoding state of a file object; none for a plain data set.
    virtual std::optional<FrameDecodingState> GetFrameDecodingState() const { return std::nullopt; }

    // Back to the constructed state. Virtual, like the other members a file object extends
    // (LoadFirstFrame, SaveToMemory): a call through a data set reference takes the file's path.
    virtual void Reset();

    // --- Loading. Each path form opens the file, runs the open-file form, closes the file and
    // records the path (whatever the parse gave). All give false, with the data set reset, on
    // failure. The open-file forms read from the file's start; it stays open.
    // Everything up to the pixel data (previews, checks before a full load, DICOMDIR filing).
    bool LoadHeader(const QString& path, bool readAhead);
    bool ReadHeader(std::FILE* file, bool readAhead);
    // A DICOMDIR file, up to any pixel data.
    bool LoadDicomDir(const QString& path);
    bool ReadDicomDirFile(std::FILE* file);
    // The whole file; wholeFile holds every byte in memory during the parse.
    bool LoadFile(const QString& path, bool wholeFile);
    bool ReadFile(std::FILE* file, bool wholeFile);
    // The whole file, native pixel data cut to its first frame.
    virtual bool LoadFirstFrame(const QString& path, bool readAhead);
    bool ReadFirstFrame(std::FILE* file, bool readAhead);
    // A bare data set without preamble and meta group, explicit VR first, then implicit VR.
    bool LoadRawDataSet(const QString& path);
    bool ReadRawDataSet(std::FILE* file);

    // --- Saving. Writes the data set to the path (replacing the file) through WriteFile and
    // leaves the file writable; false when it cannot be opened (data set unchanged) or the
    // write fails.
    bool SaveFile(const QString& path);
    // The byte-level writer: writes the whole stream and closes the file in every case.
    bool WriteFile(std::FILE* file);

    // Records name, directory (ending in '/') and full path. A bare name lies in the current
    // folder.
    void SetFilePath(const QString& path);

    // Rules of the header and sequence editors.
    static bool CanEditTag(uint16_t group, uint16_t element);
    static bool CanDeleteTag(uint16_t group, uint16_t element);

    // --- Element list.
    // The first top-level element with the tag, or null; the data set keeps it.
    CDicomTag* FindTag(uint16_t group, uint16_t element) const;
    // A new deep copy of the top-level element (the caller owns it), or null.
    CDicomTag* CloneTag(uint16_t group, uint16_t element) const;
    // The target becomes a copy of (0028, element) when it is present.
    bool CopyImageTag(uint16_t element, CDicomTag* target) const;
    // The top-level (0008,0005) as stored (padding included), or the empty text.
    QString GetSpecificCharacterSet() const;

    // Replace-or-insert of a copy, with pixel module, character set, group length and
    // ultrasound upkeep.
    bool InsertTag(const CDicomTag* element);
    // Replace-or-insert of a plain copy with character set and group length upkeep only.
    bool InsertPlainTag(const CDicomTag* element);
    // Replace-or-insert of the element itself (ownership passes), with character set and group
    // length upkeep.
    bool AttachTag(CDicomTag* element);
    // Appends without ordering or upkeep (stream reading); ownership passes. An element
    // without VR gets its guessed VR. Whether the list grew by one (null: true).
    bool AppendTag(CDicomTag* element);
    // Replace-or-insert of a copy with no upkeep at all.
    bool StoreTagCopy(const CDicomTag* element);

    bool RemoveTagAt(uint32_t index);
    bool RemoveTag(uint16_t group, uint16_t element);
    bool RemoveGroupLength(uint16_t group);

    // Recomputes, creates or removes (group,0000).
    void UpdateGroupLength(uint16_t group);
    // Rewrites the existing (group,0000) elements inside the items of a sequence.
    void UpdateGroupLengthInSequence(CDicomTag* sequence, uint16_t group);
    // What those two store for a group whose other elements encode in encodedSize bytes
    // (the writer measures them with its own size calculator): the top-level (group,0000)
    // created, rewritten or removed; the last (group,0000) of the item rewritten when present.
    void StoreGroupLength(uint16_t group, uint64_t encodedSize);
    static void StoreItemGroupLength(CDicomTag* item, uint16_t group, uint64_t encodedSize);
    // Gives every group of every item of a sequence a group length, recursively.
    void InsertGroupLengthsInSequence(CDicomTag* sequence);
    // Gives every top-level group a group length unless previousFlag is set.
    void InsertAllGroupLengths(bool previousFlag);
    // Encoded size of an element in the data set's current encoding.
    uint32_t ComputeEncodedLength(CDicomTag* element);
    uint32_t ComputeItemEncodedLength(CDicomTag* item);

    // Deep equality of two elements of two data sets (pixel data compared by encoded length).
    static bool CompareTags(CDicomHeader* setA, CDicomTag* a, CDicomHeader* setB, CDicomTag* b);

    // Builds Columns and Rows (16-bit values), inserts them and applies them to the pixel module.
    void SetImageSize(uint32_t columns, uint32_t rows);

    // --- Transfer syntax and meta information.
    // Sets the explicit-VR and little-endian flags from (0002,0010).
    void DetectTransferSyntax();
    // Gives a data set without meta information a meta group for its current VR form.
    void EnsureMetaInformation();
    // Gives a data set without meta information a preamble, the magic and a meta group.
    void AddMetaInformation(const QString& transferSyntaxUid);
    // Inserts (0002,0001) to (0002,0016) and recomputes the group 0002 length.
    void BuildMetaInformation(const char* transferSyntax, const char* sopClassUid,
                              const char* sopInstanceUid);
    // Sets (0028,0006) to 0 or 1; false for any other value.
    bool SetPlanarConfiguration(int value);

    // --- Character-set change: re-encodes the stored SH, LO, ST, LT, PN and UT values (and
    // those of sequence items without their own (0008,0005)) from one character set to another.
    void ChangeCharacterSet(const QString& oldCharacterSet, const QString& newCharacterSet);
    void ChangeSequenceCharacterSet(CDicomTag* sequence, const QString& oldCharacterSet,
                                    const QString& newCharacterSet);
    // Recomputes the defined lengths of the element and every element above it, then the
    // top-level group length.
    void UpdateSequenceLengths(CDicomTag* element);

    // --- Attribute getters, predicates, VOI LUT, file kind, text dump, geometry, ultrasound
    // accessors (DicomHeaderAttributes.cpp and friends).
    // Text getters: the trimmed display text under the data set's character set, or empty.
    QString GetPatientName() const;
    QString GetPatientId() const;
    QString GetPatientSex() const;
    QString GetPatientBirthDate() const;
    QString GetModality() const;
    QString GetStudyDate() const;
    QString GetStudyId() const;
    QString GetStudyInstanceUid() const;
    QString GetStudyDescription() const;
    QString GetStudyDescriptionText() const;
    QString GetSeriesInstanceUid() const;
    QString GetSeriesDescription() const;
    QString GetSeriesDescriptionText() const;
    QString GetSeriesDate() const;
    QString GetSeriesNumber() const;
    QString GetFrameOfReferenceUid() const;
    QString GetImageType() const;
    QString GetAcquisitionDate() const;
    QString GetAcquisitionTime() const;
    QString GetPhotometricInterpretation() const;

    // Transfer-syntax predicates.
    bool IsRleSyntax() const;
    bool IsJpegLossySyntax() const;
    bool IsJpegLosslessSyntax() const;
    bool IsJpegLsLosslessSyntax() const;
    bool IsJpegLsLossySyntax() const;
    bool IsJpeg2000LosslessSyntax() const;
    bool IsJpeg2000LossySyntax() const;
    bool IsUncompressedSyntax() const;

    // Photometric predicates.
    bool IsRgb() const;
    bool IsArgb() const;
    bool IsPaletteColor() const;
    bool IsMonochrome2() const;
    bool IsHsv() const;
    bool IsCmyk() const;
    bool IsRgba() const;
    bool IsYbrFull() const;
    bool IsYbrFull422() const;
    bool IsYbrPartial422() const;
    bool IsYbrIct() const;
    bool IsYbrRct() const;
    bool IsMonochrome1() const;
    bool IsMonochrome() const;
    // The bits of one native frame as the pixel module describes it (rows x columns x bits
    // allocated x samples per pixel; two thirds of that for the 4:2:2 forms).
    uint64_t GetNativeFrameBits() const;

    // Modality predicates. IsModality: the trimmed Modality text is the code, ignoring case.
    bool IsModality(const char* code) const;
    bool IsModalityOneOf(std::initializer_list<const char*> codes) const;
    bool IsModalityUS() const;
    bool IsModalityCT() const;
    bool IsModalityMR() const;
    bool IsUltrasoundVolume() const;

    // VOI LUT.
    bool HasVoiLut() const;
    bool GetVoiLut(uint32_t itemIndex, std::vector<int32_t>& lut, int32_t& firstMapped) const;

    // File description.
    QString GetFileName() const;
    QString GetDirectory() const;
    QString GetFilePath() const;
    void DetectFileKind();
    void EstimateMemorySize();

    // Header text dump of one element and its children.
    // The stream writes UTF-16 (the caller has written the byte-order mark); lines end in
    // "\r\n". Top-level elements take level -1 and the data set's Specific Character Set.
    void WriteTagText(QTextStream& stream, const CDicomTag* element, int level,
                      const QString& characterSet) const;

    // Geometry.
    bool GetSliceThickness(double& thickness) const;
    bool GetImageOrientation(double& rowX, double& rowY, double& rowZ, double& columnX,
                             double& columnY, double& columnZ) const;
    bool GetOrientationLabels(QString& left, QString& right, QString& top, QString& bottom) const;
    void ReadPixelSpacing();
    void ReadSliceThickness();
    void GetImagePosition(uint32_t frame, double& x, double& y, double& z) const;
    bool GetPixelSpacing(uint32_t frame, double& first, double& second) const;

    // Ultrasound regions.
    UltrasoundRegion* GetCurrentUltrasoundRegion() const;
    UltrasoundRegion* GetUltrasoundRegion(uint32_t index) const;
    UltrasoundRegion* FindUltrasoundRegionInCm() const;

    // --- Writing (DicomHeaderWriter.cpp, EncodedSize.cpp).
    // Every write first makes the encoding flags follow (0002,0010) and puts the lengths into
    // the form of that encoding (recomputed sequence, item and group lengths); a size computed
    // just before a write is therefore the size of that write.
    // The whole stream into a sink; false when a write fails or the data set cannot be
    // encoded in its syntax (a value too long for its length field, fragments in implicit VR,
    // a value whose bytes are missing).
    bool WriteToSink(CWriteSink& sink);
    // One element with everything below it in the data set's current form (the DICOMDIR
    // writer); no normalisation.
    bool WriteElement(CWriteSink& sink, CDicomTag* element);
    // Lengths into the form that explicit or implicit VR writes, recursively; on the top-level
    // list the group lengths are recomputed too. False when a defined length cannot be held
    // in 32 bits.
    bool NormalizeLengthsExplicit(std::vector<CDicomTag*>& list);
    bool NormalizeLengthsImplicit(std::vector<CDicomTag*>& list);
    // Into the caller's malloc'd block of capacity bytes, enlarged (and *buffer updated) when
    // the stream does not fit; used, when given, receives the bytes written.
    bool WriteToMemory(uint8_t** buffer, uint64_t capacity, uint64_t* used = nullptr);
    // The whole file in a new malloc'd block of exactly GetEncodedFileSize bytes (the caller
    // frees it); no block and size 0 on failure. Native pixel data is written as the frames
    // are held: a data set whose frames live in decoded images rebuilds its pixel data first.
    virtual bool SaveToMemory(uint8_t*& buffer, uint64_t& size);

    // Encoded sizes: the bytes the writer produces now.
    uint64_t GetEncodedFileSize();
    uint32_t GetEncodedMetaGroupSize();
    uint32_t GetEncodedElementSize(CDicomTag* element);
    uint32_t GetEncodedFragmentsSize(CDicomTag* pixelData);
    uint32_t GetEncodedSequenceSize(CDicomTag* sequence);
    // The element's size where it stands (items as GetEncodedItemLength); native top-level
    // pixel data takes the written length as its 32-bit length. 0 for null.
    uint32_t GetEncodedTagLength(CDicomTag* element);
    // 8 + the item's elements + 8 when undefined; a defined-length item takes the size of its
    // elements as its length. Other elements as GetEncodedTagLength; 0 for null.
    uint32_t GetEncodedItemLength(CDicomTag* item);
    uint32_t GetEncodedItemsLength(CDicomTag* sequence);

    // Item editing (the sequence editors). itemIndex must name an existing item.
    // Places the element into the item in (group, element) order, replacing (and deleting) an
    // element of the same tag; ownership passes only when it returns true. A new Specific
    // Character Set re-encodes the item's texts from the one in force before (the item's own,
    // else characterSet).
    bool AttachTagToItem(CDicomTag* sequence, uint32_t itemIndex, CDicomTag* element,
                         const QString& characterSet);
    // AttachTagToItem with a deep copy; the caller keeps its element.
    bool InsertTagInItem(CDicomTag* sequence, uint32_t itemIndex, const CDicomTag* element,
                         const QString& characterSet);
    // Deletes the element with the tag from the item (or the item itself when it has no
    // children and carries the tag); removing the item's Specific Character Set re-encodes its
    // texts into characterSet. Lengths are recomputed whenever the item exists.
    bool RemoveTagFromItem(CDicomTag* sequence, uint32_t itemIndex, uint16_t group,
                           uint16_t element, const QString& characterSet);

private:
    bool PrepareForWriting();
    uint64_t GetEncodedStreamSize();
    bool WritePreparedToMemory(uint8_t** buffer, uint64_t capacity, uint64_t& used);
    // Re-encodes the texts of one item of the sequence (nested sequences too) and rewrites the
    // group lengths inside the sequence's items that the new values change.
    void ReEncodeItem(CDicomTag* sequence, CDicomTag* item, const QString& from, const QString& to);

public:
    // --- Encoding and write-back, defined in src/pixel (PixelWriteBack.h, PixelWriteBack*.cpp).
    // Rebuilds the target's (7FE0,0010) from one image per frame (images[0] to
    // images[m_nFrames - 1]) in the form its transfer syntax and photometric interpretation
    // demand, and attaches it. This data set is the source of the pixel-module values and, in
    // every use, the target as well. All or nothing: on false the target keeps its old pixel
    // data, photometric interpretation and syntax. Frames whose image still holds what the
    // file they were read from gives keep their stored bytes when the encoding is unchanged.
    bool CompressFrames(CDicomHeader* target, const std::vector<MCImage*>& images);
    // Re-encodes one frame inside the existing (7FE0,0010) in its transfer syntax and keeps
    // the Basic Offset Table right. The image is resized and converted to the stored depth in
    // place (the caller sees that image afterwards; colour layouts are made on a copy). False,
    // with the pixel data unchanged, when there is no such frame or it cannot be encoded.
    bool RecodeFrame(uint32_t frame, MCImage* image);
    // The one-frame encoders behind RecodeFrame, by transfer syntax: each replaces the
    // fragments of the frame by one new fragment and rewrites the Basic Offset Table.
    bool RecodeJpegFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image);
    bool RecodeJpegLosslessFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image);
    bool RecodeJpeg2000LossyFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image);
    bool RecodeJpeg2000LosslessFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image);
    bool RecodeRleFrame(CDicomTag* pixelData, uint32_t frame, MCImage* image);

    // --- File state.
    bool m_bHasMeta = false;      // preamble and "DICM" present; the writer writes both
    bool m_bExplicitVR = true;    // elements after group 0002 are explicit VR
    bool m_bLittleEndian = true;  // elements after group 0002 are little endian
    bool m_bGroupLength = true;   // group lengths of groups other than 0002 are written
    QString m_strFileName;
    QString m_strDirectory;  // ends in '/'
    QString m_strFilePath;
    CStreamReader m_Reader{*this};  // the state of a parse: bytes held, offset, nesting
    uint64_t m_nFileSize = 0;       // size of the stream last parsed
    int32_t m_nFileKind = 0;     // 0 not determined, 1 image, 2 waveform, 3 DICOMDIR, 5 bare data set
    uint8_t m_Preamble[128] = {};
    char m_Magic[5] = {};
    uint8_t* m_pTrailingBytes = nullptr;  // malloc'd, written back unchanged
    uint32_t m_nTrailingLength = 0;
    bool m_bStopAtPixelData = false;
    bool m_bFirstFrameOnly = false;
    // Asked for by a loader that reads native frames itself, straight into their images: the
    // parse records where a native pixel-data value lies (the element's value offset and
    // length) but leaves its bytes in the file, and says so in m_bNativePixelDataDeferred.
    // Kept across Reset (it is the caller's request); the result is reset by every parse.
    bool m_bDeferNativePixelData = false;
    bool m_bNativePixelDataDeferred = false;
    uint16_t m_nCompressionQuality = 96;
    // How frames of another size are resampled to Columns x Rows when they are stored: 0 nearest
    // neighbour, 1 bilinear, 2 bicubic (palette colour indices always by the nearest neighbour).
    int m_nFrameResampleMethod = 1;
    uint64_t m_nEstimatedMemorySize = 0;
    UltrasoundRegionList m_UltrasoundRegions;
    uint32_t m_nCurrentUltrasoundRegion = 0;
    double m_dPixelSpacing[2] = {0, 0};
    double m_dSliceThickness = 0;
    int32_t m_nJpeg2000Format = 0;

protected:
    // --- Stream reader (StreamReader.h): the steps of m_Reader.
    bool ParseStream();
    bool ReadMetaGroup();
    bool ReadDataSet();
    bool ReadSequence(CDicomTag* sequence);
    bool ReadSequenceItems(CDicomTag* sequence);
    bool ReadItem(CDicomTag* item);
    bool ReadEncapsulatedPixelData(CDicomTag* pixelData);
    bool ReadFragmentItem(CDicomTag* pixelData);
    bool ReadFragmentItems(CDicomTag* pixelData);
    bool ReadTagHeader(uint16_t& group, uint16_t& element);
    bool ReadItemTag(uint16_t& group, uint16_t& element);
    bool ReadVRAndLength(CDicomTag* element);
    bool ReadLength32(uint32_t& value);
    bool PeekDelimiter(uint16_t element);
    bool SkipDelimiter();
    bool ReadValue(CDicomTag* element);
    bool GuessLittleEndian();
    bool GuessBigEndian();
    bool IsPapyrusFile();
    // Whether count bytes are available at the read offset.
    bool EnsureBuffered(uint64_t count);

private:
    enum class ReadMode { Header, DicomDir, File, FirstFrame };
    // How the bytes of the file are held during a parse: all of it read at once; a window that
    // starts at 4 KiB and grows on demand; or, for full loads, a window that starts at 64 KiB
    // (small files are read in one call) with large values read straight into their buffers.
    enum class StreamHolding { WholeFile, Window, FullLoad };

    bool OpenAndRead(const QString& path, bool (CDicomHeader::*read)(std::FILE*, bool), bool flag);
    bool ReadDicomDirWithFlag(std::FILE* file, bool unused);
    bool ReadRawDataSetWithFlag(std::FILE* file, bool unused);
    bool ReadWithMode(std::FILE* file, ReadMode mode, StreamHolding holding);
    bool AttachStream(std::FILE* file, StreamHolding holding);
    void ReleaseStream();
    bool RunImageFollowUp();
    void CopyFrom(const CDicomHeader& source);

    // Element list steps.
    uint32_t InsertPosition(uint16_t group, uint16_t element) const;
    int FindIndex(uint16_t group, uint16_t element) const;
    CDicomTag* ReplaceOrInsertCopy(const CDicomTag* element, bool plain);
    void RunListUpkeep(const QString& oldCharacterSet, uint16_t group, uint16_t element);
    void InsertShortValue(uint16_t group, uint16_t element, uint16_t value);
    void InsertTextValue(uint16_t group, uint16_t element, const QByteArray& text);

    bool m_bKeepWholeRecords = false; // DICOMDIR loads: a record sequence cut short keeps its whole items

    friend class CStreamReader;
};
