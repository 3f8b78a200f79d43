#include "series/OverlayPlanes.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"

#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr uint16_t kFirstOverlayGroup = 0x6000;
constexpr uint16_t kLastOverlayGroup = 0x6096;

// A graphics plane whose bits may be read: every frame lies inside Overlay Data.
struct OverlayPlane {
    CDicomTag* rows = nullptr;
    CDicomTag* columns = nullptr;
    CDicomTag* data = nullptr;
    uint32_t rowCount = 0;
    uint32_t columnCount = 0;
    uint64_t frames = 1;
    uint64_t FrameBits() const { return uint64_t(rowCount) * columnCount; }
};

// A 2- or 4-byte dimension value (machine order in memory), empty for any other length or 0.
std::optional<uint32_t> ReadDimension(const CDicomTag* element)
{
    if (!element)
        return std::nullopt;
    const uint32_t length = element->m_Data.GetHeldLength();
    uint32_t value = 0;
    if (length == 2) {
        uint16_t v;
        std::memcpy(&v, element->m_Data.m_pValue, 2);
        value = v;
    } else if (length == 4) {
        std::memcpy(&value, element->m_Data.m_pValue, 4);
    } else {
        return std::nullopt;
    }
    return value != 0 ? std::optional<uint32_t>(value) : std::nullopt;
}

bool FitsDimension(const CDicomTag* element, uint64_t value)
{
    return element->m_Data.GetHeldLength() == 4 ? value <= UINT32_MAX : value <= UINT16_MAX;
}

void WriteDimension(CDicomTag* element, uint32_t value)
{
    if (element->m_Data.GetHeldLength() == 4) {
        std::memcpy(element->m_Data.m_pValue, &value, 4);
    } else {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(element->m_Data.m_pValue, &v, 2);
    }
}

bool IsGraphicsPlane(const CDicomHeader& header, const CDicomTag& type)
{
    const QString text = type.FormatTagValue(header.GetSpecificCharacterSet()).toUpper();
    return text == QLatin1String("G") || text == QLatin1String("G ") || text == QLatin1String(" G");
}

std::optional<OverlayPlane> UsablePlane(const CDicomHeader& header, uint16_t group)
{
    OverlayPlane plane;
    plane.rows = header.FindTag(group, 0x0010);
    plane.columns = header.FindTag(group, 0x0011);
    plane.data = header.FindTag(group, 0x3000);
    const std::optional<uint32_t> rows = ReadDimension(plane.rows);
    const std::optional<uint32_t> columns = ReadDimension(plane.columns);
    if (!rows || !columns || !plane.data || *rows > INT32_MAX || *columns > INT32_MAX)
        return std::nullopt;
    plane.rowCount = *rows;
    plane.columnCount = *columns;
    if (const CDicomTag* frames = header.FindTag(group, 0x0015); frames && frames->GetIntValue() > 0)
        plane.frames = static_cast<uint64_t>(frames->GetIntValue());
    // Every frame's bits must lie inside the value: nothing is read or written past it.
    const uint64_t availableBits = uint64_t(plane.data->m_Data.GetHeldLength()) * 8;
    if (plane.FrameBits() > availableBits || plane.frames > availableBits / plane.FrameBits())
        return std::nullopt;
    return plane;
}

// Calls `change` for each graphics plane that may be read, in group order.
void ForEachGraphicsPlane(CDicomHeader& header, const std::function<void(OverlayPlane&)>& change)
{
    for (uint32_t group = kFirstOverlayGroup; group <= kLastOverlayGroup; group += 2) {
        const CDicomTag* type = header.FindTag(static_cast<uint16_t>(group), 0x0040);
        if (!type)
            break;
        if (!IsGraphicsPlane(header, *type))
            continue;
        if (std::optional<OverlayPlane> plane = UsablePlane(header, static_cast<uint16_t>(group)))
            change(*plane);
    }
}

// One frame's bits as an 8-bit image (set: 255, clear: 0); empty when it cannot be made.
MCImage UnpackFrame(const OverlayPlane& plane, uint64_t frame)
{
    const uint8_t* bits = plane.data->m_Data.m_pValue;
    const uint64_t count = plane.FrameBits();
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(count);
    } catch (const std::bad_alloc&) {
        return MCImage();
    }
    const uint64_t first = frame * count;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t bit = first + i;
        pixels[i] = (bits[bit >> 3] >> (bit & 7)) & 1 ? 255 : 0;
    }
    return MCImage(pixels.data(), int(plane.columnCount), int(plane.rowCount), 8, false, 0, 255, 128, 256);
}

// Sets the image's pixels (non-zero: set) into the packed bits from bit `first` on.
void PackFrame(const MCImage& image, uint64_t first, std::vector<uint8_t>& packed)
{
    const uint8_t* pixels = image.GetPixels();
    const uint64_t count = uint64_t(image.GetWidth()) * uint64_t(image.GetHeight());
    for (uint64_t i = 0; i < count; ++i)
        if (pixels[i]) {
            const uint64_t bit = first + i;
            packed[bit >> 3] |= uint8_t(1u << (bit & 7));
        }
}

// Transforms every frame of the plane into a new packed value of `packedBytes` bytes; the size of
// the transformed frames goes to width and height. Empty when a frame cannot be transformed.
std::optional<std::vector<uint8_t>> TransformFrames(const OverlayPlane& plane, const std::function<bool(MCImage&)>& transform,
                                                    uint64_t packedBytes, int& width, int& height)
{
    std::vector<uint8_t> packed;
    uint64_t nextBit = 0;
    for (uint64_t frame = 0; frame < plane.frames; ++frame) {
        MCImage image = UnpackFrame(plane, frame);
        if (!image.GetPixels() || !transform(image) || !image.GetPixels())
            return std::nullopt;
        width = image.GetWidth();
        height = image.GetHeight();
        if (frame == 0) {
            // The crop's size is known only after the first frame.
            const uint64_t needed = packedBytes ? packedBytes : (plane.frames * uint64_t(width) * uint64_t(height) + 7) / 8;
            try {
                packed.assign(needed, 0);
            } catch (const std::bad_alloc&) {
                return std::nullopt;
            }
        }
        PackFrame(image, nextBit, packed);
        nextBit += uint64_t(width) * uint64_t(height);
    }
    return packed;
}

// Turns and mirrors: the same number of bits, written back into the existing value.
void TransformPlanesInPlace(CDicomHeader& header, bool quarterTurn, const std::function<bool(MCImage&)>& transform)
{
    ForEachGraphicsPlane(header, [&](OverlayPlane& plane) {
        if (quarterTurn && (!FitsDimension(plane.rows, plane.columnCount) || !FitsDimension(plane.columns, plane.rowCount)))
            return;
        int width = 0, height = 0;
        const uint32_t length = plane.data->m_Data.GetHeldLength();
        const std::optional<std::vector<uint8_t>> packed = TransformFrames(plane, transform, length, width, height);
        if (!packed)
            return;
        std::memcpy(plane.data->m_Data.m_pValue, packed->data(), length);
        if (quarterTurn) {
            WriteDimension(plane.rows, plane.columnCount);
            WriteDimension(plane.columns, plane.rowCount);
        }
    });
}

} // namespace

void RotateOverlaysLeft(CDicomHeader& header)
{
    TransformPlanesInPlace(header, true, [](MCImage& image) { return image.Rotate90(0); });
}

void RotateOverlaysRight(CDicomHeader& header)
{
    TransformPlanesInPlace(header, true, [](MCImage& image) { return image.Rotate90(1); });
}

void RotateOverlays180(CDicomHeader& header)
{
    TransformPlanesInPlace(header, false, [](MCImage& image) { return image.Rotate180(); });
}

void FlipOverlaysHorizontal(CDicomHeader& header)
{
    TransformPlanesInPlace(header, false, [](MCImage& image) { return image.FlipHorizontal(); });
}

void FlipOverlaysVertical(CDicomHeader& header)
{
    TransformPlanesInPlace(header, false, [](MCImage& image) { return image.FlipVertical(); });
}

bool IsGraphicsOverlayPlane(const CDicomHeader& header, uint16_t group)
{
    const CDicomTag* type = header.FindTag(group, 0x0040);
    return type && IsGraphicsPlane(header, *type);
}

void CropOverlays(CDicomHeader& header, int left, int top, int right, int bottom)
{
    ForEachGraphicsPlane(header, [&](OverlayPlane& plane) {
        int width = 0, height = 0;
        const std::optional<std::vector<uint8_t>> packed = TransformFrames(
            plane, [&](MCImage& image) { return image.Crop(left, top, right, bottom); }, 0, width, height);
        if (!packed || packed->size() > UINT32_MAX - 1)
            return;
        CDicomTag data(*plane.data);
        data.SetValue(static_cast<uint32_t>(packed->size()), packed->data());  // OB and OW get a NUL to an even length
        if (data.m_Data.GetHeldLength() < packed->size() || !header.InsertTag(&data))
            return;
        // Cropped sizes never exceed the old ones, so they fit the old value lengths.
        WriteDimension(plane.rows, static_cast<uint32_t>(height));
        WriteDimension(plane.columns, static_cast<uint32_t>(width));
    });
}
