/*
 * Builds, copies and loads a data set together with its table of decoded frame images. The loaders
 * share one course: reset, parse, cut the frame count to what the pixel data holds, prepare or
 * decode the frames, then read the spacing, slice thickness and file kind. They differ in when
 * decoding happens: Load can do it at once, while LoadOnDemand makes an empty table for later
 * requests. Both kinds of copy go through CopyWithoutPixelData, which is given a filter on the
 * group number.
 */
#include "pixel/DicomFile.h"

#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PathText.h"
#include "dicom/TransferSyntaxTable.h"
#include "pixel/MCImage.h"
#include "platform/ByteOrder.h"

#include <QDateTime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>

namespace {

// Goes into element 0008,0016 and into the meta information, which have to name the same class.
constexpr const char* kSecondaryCaptureClass = "1.2.840.10008.5.1.4.1.1.7";
using transfersyntax::kExplicitLittleEndian;

// The elements a new image object starts with, empty, in the order they are inserted.
struct NewImageAttribute {
    uint16_t group;
    uint16_t element;
    uint32_t reserved;
};
// The bound must follow the list: a larger one would add zero entries, inserted as element
// 0000,0000.
constexpr NewImageAttribute kNewImageAttributes[27] = {
    {0x0008, 0x0005, 0}, {0x0008, 0x0016, 0}, {0x0008, 0x0018, 0}, {0x0008, 0x0020, 0},
    {0x0008, 0x0030, 0}, {0x0008, 0x0050, 0}, {0x0008, 0x0060, 0}, {0x0008, 0x0064, 0},
    {0x0008, 0x0070, 0}, {0x0008, 0x0090, 0}, {0x0010, 0x0010, 0}, {0x0010, 0x0020, 0},
    {0x0010, 0x0030, 0}, {0x0010, 0x0040, 0}, {0x0020, 0x000D, 0}, {0x0020, 0x000E, 0},
    {0x0020, 0x0010, 0}, {0x0020, 0x0011, 0}, {0x0020, 0x0020, 0}, {0x0028, 0x0002, 0},
    {0x0028, 0x0004, 0}, {0x0028, 0x0010, 0}, {0x0028, 0x0011, 0}, {0x0028, 0x0100, 0},
    {0x0028, 0x0101, 0}, {0x0028, 0x0102, 0}, {0x0028, 0x0103, 0},
};

// The palette elements that never reach the file of an image that is not PALETTE COLOR.

bool KeepOutsidePixelData(uint16_t group)
{
    return group != 0x7FE0;
}

bool KeepUpToGroup0028(uint16_t group)
{
    // Group 7FE0 lies above 0028, so this filter leaves the pixel data out as well.
    return group <= 0x0028;
}

// Builds the element with its dictionary VR, gives it the value bytes (normalised to even
// length by VR) and inserts a copy.
void InsertValue(CDicomFile& file, uint16_t group, uint16_t element, const void* bytes,
                 uint32_t length)
{
    CDicomTag tag(group, element);
    tag.SetValue(length, static_cast<const uint8_t*>(bytes));
    tag.NormalizeTagValue();
    file.InsertTag(&tag);
}

void InsertText(CDicomFile& file, uint16_t group, uint16_t element, const char* text)
{
    // A null text counts as length 0, so a UID the caller does not have becomes an empty element.
    InsertValue(file, group, element, text, uint32_t(text ? std::strlen(text) : 0));
}

void InsertText(CDicomFile& file, uint16_t group, uint16_t element, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    InsertValue(file, group, element, bytes.constData(), uint32_t(bytes.size()));
}

void InsertShort(CDicomFile& file, uint16_t group, uint16_t element, uint16_t value)
{
    uint8_t bytes[2];
    // Low byte first on any machine, to match the Explicit Little Endian syntax of the new object:
    // 512 is stored as 00 02.
    byteorder::StoreLE16(bytes, value);
    InsertValue(file, group, element, bytes, 2);
}

} // namespace

CDicomFile::CDicomFile() = default;

CDicomFile::CDicomFile(const CDicomHeader* source)
{
    if (!source)
        return;
    // CopyWithoutPixelData does not take over the names and the kind, so CopyHeaderUpToGroup0028
    // does not copy them either.
    m_strFileName = source->m_strFileName;
    m_strDirectory = source->m_strDirectory;
    m_strFilePath = source->m_strFilePath;
    m_nFileKind = source->m_nFileKind;
    CopyWithoutPixelData(*source, KeepOutsidePixelData);
}

CDicomFile::~CDicomFile()
{
    // A virtual call in a destructor reaches this class's own version, so the frame images go
    // before the base part is destroyed.
    Reset();
}

void CDicomFile::CopyWithoutPixelData(const CDicomHeader& source, bool (*keep)(uint16_t group))
{
    for (const CDicomTag* element : source.m_Tags) {
        if (!element || !keep(element->m_nGroup))
            continue;
        if (auto* copy = new (std::nothrow) CDicomTag(*element))
            AppendTag(copy);
    }
    // The pixel module is derived from the copied elements, so this has to follow the loop.
    ReadPixelModule(m_Tags);
    m_bHasMeta = source.m_bHasMeta;
    m_bExplicitVR = source.m_bExplicitVR;
    m_bLittleEndian = source.m_bLittleEndian;
    m_bGroupLength = source.m_bGroupLength;
    DetectTransferSyntax();
    // The window comes from the source's current fields, not from its elements, and is assigned
    // after the reading above so that it has the last word.
    m_bHasWindow = source.m_bHasWindow;
    m_Window = source.m_Window;
    m_nJpeg2000Format = source.m_nJpeg2000Format;
    m_nFrameResampleMethod = source.m_nFrameResampleMethod;
    // A source that reports no decoding state leaves this object's own mode and value range as
    // they are.
    if (const std::optional<FrameDecodingState> state = source.GetFrameDecodingState()) {
        m_bDecodeOnLoad = state->decodeOnLoad;
        m_bOnDemand = state->onDemand;
        m_nMinValue = state->minValue;
        m_nMaxValue = state->maxValue;
    }
}

void CDicomFile::CopyHeaderUpToGroup0028(const CDicomHeader* source)
{
    // The source must be another object, since this empties the target before anything is copied.
    Reset();
    // Neither Reset nor the copy touches this flag, so it is cleared here.
    m_bKeepPixelData = false;
    if (source)
        CopyWithoutPixelData(*source, KeepUpToGroup0028);
}

void CDicomFile::DeleteFrameImages()
{
    m_FrameImages.clear();  // each entry deletes only the image it owns
    // Clearing alone keeps the vector's capacity; this asks for the memory of a long table back.
    m_FrameImages.shrink_to_fit();
}

void CDicomFile::Reset()
{
    DeleteFrameImages();
    CDicomHeader::Reset();
}

bool CDicomFile::InsertNewImageAttributes()
{
    for (const NewImageAttribute& attribute : kNewImageAttributes) {
        CDicomTag tag(attribute.group, attribute.element);
        if (!InsertTag(&tag))
            return false;
    }
    return true;
}

CDicomFile* CDicomFile::CreateSecondaryCapture(const QString& path, const char* sopInstanceUid,
                                               const char* studyInstanceUid,
                                               const char* seriesInstanceUid, int columns,
                                               int rows, int pixelKind, const uint8_t* pixels)
{
    auto* file = new (std::nothrow) CDicomFile();
    if (!file)
        return nullptr;
    file->m_strFilePath = path;
    file->m_strDirectory = GetPathDirectory(path);
    // The name is whatever follows the directory text, which therefore has to be an unchanged
    // prefix of the path.
    file->m_strFileName = path.mid(file->m_strDirectory.size());
    file->m_bHasMeta = true;
    // Must precede the values below, because it empties elements that are already present.
    file->InsertNewImageAttributes();

    const int kind = pixelKind >= 0 && pixelKind <= 4 ? pixelKind : 0;
    const uint16_t samples = kind == 3 ? 3 : kind == 4 ? 4 : 1;
    const bool sixteenBits = kind == 2;
    const uint16_t bits = sixteenBits ? 16 : 8;
    // The frame size is computed from these 16-bit values and not from the arguments, so the
    // buffer agrees with the Rows and Columns elements.
    const auto storedColumns = uint16_t(columns);
    const auto storedRows = uint16_t(rows);

    InsertShort(*file, 0x0028, 0x0002, samples);
    InsertText(*file, 0x0028, 0x0004, kind == 3 ? "RGB" : kind == 4 ? "ARGB" : "MONOCHROME2");
    // Planar Configuration applies to pixels of several samples; 0 says that the samples of a
    // pixel lie together, which is how the caller must pass them.
    if (samples > 2) {
        InsertShort(*file, 0x0028, 0x0006, 0);
        file->m_nPlanarConfiguration = 0;
    }
    InsertText(*file, 0x0028, 0x0008, "1");
    InsertShort(*file, 0x0028, 0x0010, storedRows);
    InsertShort(*file, 0x0028, 0x0011, storedColumns);
    InsertShort(*file, 0x0028, 0x0100, bits);
    InsertShort(*file, 0x0028, 0x0101, bits);
    // High Bit is the position of the top bit, counted from 0: 7 for 8 bits stored, 15 for 16.
    InsertShort(*file, 0x0028, 0x0102, uint16_t(bits - 1));
    // Pixel Representation 0 declares the samples unsigned.
    InsertShort(*file, 0x0028, 0x0103, 0);

    // The one frame, of the size the stored Rows and Columns describe.
    const uint64_t frameBytes = uint64_t(storedRows) * storedColumns * (sixteenBits ? 2 : samples);
    CDicomTag7FE0 pixelData(0x7FE0, 0x0010);
    if (bits > 8)
        pixelData.SetVR(QStringLiteral("OW"));
    // 512 x 512 RGB pixels make 786432 bytes. With no rows or no columns the element is inserted
    // without a frame.
    if (frameBytes > 0) {
        // The zeroed block is already the result when pixels is null; otherwise pixels must hold
        // at least frameBytes bytes.
        auto* frame = static_cast<uint8_t*>(std::calloc(size_t(frameBytes), 1));
        if (frame) {
            if (pixels)
                std::memcpy(frame, pixels, size_t(frameBytes));
            pixelData.SetFrame(0, frame, uint32_t(frameBytes));
            pixelData.m_Data.m_nLongLength = uint32_t(frameBytes);
        }
    }
    file->InsertTag(&pixelData);

    // One reading of the clock serves all dates and times below, so they cannot disagree around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = QString::asprintf("%04d%02d%02d", now.date().year(), now.date().month(),
                                           now.date().day());
    const QString time = QString::asprintf("%02d%02d%02d", now.time().hour(), now.time().minute(),
                                           now.time().second());
    InsertText(*file, 0x0008, 0x0005, "ISO_IR 100");
    InsertText(*file, 0x0008, 0x0060, "OT");
    InsertText(*file, 0x0008, 0x0070, "KANDRELIX ");
    InsertText(*file, 0x0008, 0x0016, kSecondaryCaptureClass);
    InsertText(*file, 0x0008, 0x0018, sopInstanceUid);
    for (uint16_t element : {0x0020, 0x0021, 0x0022, 0x0023})
        InsertText(*file, 0x0008, element, date);
    for (uint16_t element : {0x0030, 0x0031, 0x0032, 0x0033})
        InsertText(*file, 0x0008, element, time);
    InsertText(*file, 0x0010, 0x0010, "NO^NAME");
    InsertText(*file, 0x0010, 0x0020, "00000001");
    InsertText(*file, 0x0020, 0x000D, studyInstanceUid);
    InsertText(*file, 0x0020, 0x000E, seriesInstanceUid);

    const char* sop = sopInstanceUid ? sopInstanceUid : "";
    file->BuildMetaInformation(kExplicitLittleEndian, kSecondaryCaptureClass, sop);
    // Decoding depends on the rows, columns and bits read here, so this comes after the elements
    // are in place and before DecodeAllFrames.
    file->ReadPixelModule(file->m_Tags);
    file->DecodeAllFrames();
    file->BuildMetaInformation(kExplicitLittleEndian, kSecondaryCaptureClass, sop);
    // Reset after the decode, which can store a value range of its own.
    file->m_nMinValue = 0;
    file->m_nMaxValue = 0;
    return file;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void CDicomFile::ReadFileFacts()
{
    // The loaders call this last, when the data set is complete and no later step can fail.
    ReadPixelSpacing();
    ReadSliceThickness();
    DetectFileKind();
}

bool CDicomFile::Load(const QString& path, bool decodeAllFrames)
{
    Reset();
    m_bDecodeOnLoad = decodeAllFrames;
    // Every frame is decoded now: native frames may be read straight into their images.
    m_bDeferNativePixelData = decodeAllFrames;
    bool loaded = LoadFile(path, true);
    // Deferral is meant for that one parse; lowered here, it cannot affect the second LoadFile
    // below.
    m_bDeferNativePixelData = false;
    // Native pixel data was left in the file: the frames are read from there into their images,
    // and success returns without the general decoding below.
    if (loaded && m_bNativePixelDataDeferred) {
        LimitFramesToPixelData();
        if (ReadDeferredFrames(path)) {
            ReadFileFacts();
            return true;
        }
        // A layout whose image is not the stored bytes (or a frame that did not read): the
        // frames decode from the pixel-data element.
        Reset();
        m_bDecodeOnLoad = decodeAllFrames;
        // With deferral off, this parse brings the pixel data into its element, at the cost of
        // reading the file again.
        loaded = LoadFile(path, true);
    }
    if (loaded)
        LimitFramesToPixelData();
    if (!loaded || (decodeAllFrames && !DecodeAllFrames())) {
        Reset();
        return false;
    }
    ReadFileFacts();
    return true;
}

bool CDicomFile::LoadOnDemand(const QString& path, bool keepPixelData)
{
    Reset();
    const bool loaded = LoadFile(path, false);
    m_bDecodeOnLoad = false;
    m_bOnDemand = true;
    if (!loaded) {
        Reset();
        return false;
    }
    // The table is sized by the count this leaves: a file that declares 1000 frames but holds 10
    // gets 10 entries.
    LimitFramesToPixelData();
    if (!MakeFrameTable(m_nFrames))
        return false;
    m_bKeepPixelData = true;
    if (!keepPixelData)
        DropSingleFramePixelData();
    ReadFileFacts();
    return true;
}

void CDicomFile::DropSingleFramePixelData()
{
    if (!m_bOnDemand)
        return;
    // Several frames or compressed data keep their element.
    if (m_nFrames == 1 && strcasecmp(CompressionName, "NONE") == 0)
        RemoveTag(0x7FE0, 0x0010);
    // Cleared even when the element stays, so a false flag does not prove that the bytes are gone.
    m_bKeepPixelData = false;
}

bool CDicomFile::LoadFirstFrame(const QString& path, bool readAhead)
{
    Reset();
    // The class name is needed: without it the call would reach this override again and never end.
    if (!CDicomHeader::LoadFirstFrame(path, readAhead))
        return false;
    LimitFramesToPixelData();
    if (!DecodeAllFrames())
        return false;
    ReadFileFacts();
    return true;
}

