/*
 * Turns the ultrasound region items of a DICOM data set into plain fields, and rewrites the items
 * when the picture is turned, mirrored or cropped. The list makes one region for each item that
 * has content, and each region reads its fields from the item's elements. Geometry changes go the
 * other way: they write new corners into the elements and then read the item again, so the
 * elements stay the source and the fields a copy of them. The elements hold stored pixel
 * coordinates, while the fields are corrected for the pixel aspect ratio. Regions point into the
 * data set without owning it, so its items must outlive them.
 */
#include "dicom/UltrasoundRegion.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Element numbers of group 0018 in a region item.
enum : uint16_t {
    kRegionSpatialFormat = 0x6012,
    kRegionDataType = 0x6014,
    kRegionFlags = 0x6016,
    kMinX0 = 0x6018,
    kMinY0 = 0x601A,
    kMaxX1 = 0x601C,
    kMaxY1 = 0x601E,
    kReferencePixelX0 = 0x6020,
    kReferencePixelY0 = 0x6022,
    kPhysicalUnitsX = 0x6024,
    kPhysicalUnitsY = 0x6026,
    kReferenceValueX = 0x6028,
    kReferenceValueY = 0x602A,
    kPhysicalDeltaX = 0x602C,
    kPhysicalDeltaY = 0x602E,
    kTransducerFrequency = 0x6030,
    kPulseRepetitionFrequency = 0x6032,
    kDopplerCorrectionAngle = 0x6034,
    kSteeringAngle = 0x6036,
    kDopplerSampleX = 0x6039,
    kDopplerSampleY = 0x603B,
    kTMLineX0 = 0x603D,
    kTMLineY0 = 0x603F,
    kTMLineX1 = 0x6041,
    kTMLineY1 = 0x6043,
    kPixelComponentOrganization = 0x6044,
    kPixelComponentMask = 0x6046,
    kPixelComponentRangeStart = 0x6048,
    kPixelComponentRangeStop = 0x604A,
    kPixelComponentPhysicalUnits = 0x604C,
    kPixelComponentDataType = 0x604E,
    kNumberOfTableBreakPoints = 0x6050,
    kTableOfXBreakPoints = 0x6052,
    kTableOfYBreakPoints = 0x6054,
    kNumberOfTableEntries = 0x6056,
    kTableOfPixelValues = 0x6058,
    kTableOfParameterValues = 0x605A,
};

// Names the elements that Read leaves for its second pass, because their length can be judged only
// once the count elements are stored.
bool IsTable(uint16_t element)
{
    return element == kTableOfXBreakPoints || element == kTableOfYBreakPoints || element == kTableOfPixelValues ||
           element == kTableOfParameterValues;
}

template <typename T>
void CopyTable(const CDicomTag& element, uint32_t count, std::vector<T>& table)
{
    table.clear();
    // The product is formed in 64 bits so that a huge count cannot wrap round to a length that
    // happens to fit. Three 4-byte entries need exactly 12 bytes; with any other length the table
    // stays empty rather than partly filled.
    if (count == 0 || element.m_Data.GetHeldLength() != static_cast<uint64_t>(count) * sizeof(T))
        return;
    table.resize(count);
    std::memcpy(table.data(), element.m_Data.m_pValue, static_cast<size_t>(count) * sizeof(T));
}

uint32_t ScaledUnsigned(uint32_t value, double factor)
{
    // Adding 0.5 before cutting off the fraction rounds halves up: 101 * 1.5 = 151.5 gives 152.
    const double scaled = std::trunc(value * factor + 0.5);
    // The limit is tested before the cast, because converting a double beyond the range of
    // uint32_t is undefined.
    return scaled >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(std::max(scaled, 0.0));
}

int32_t ScaledSigned(int32_t value, double factor)
{
    const double scaled = std::trunc(value * factor + 0.5);
    // Both limits are exact as doubles, so the clamped value always fits the cast.
    return static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// --- Rewriting the item

CDicomTag* ItemElement(CDicomTag* item, uint16_t element)
{
    // A null item gives null for every element, so the rewriting methods work on a region without
    // an item and simply find nothing to change.
    return item ? item->FindChildInGroup0018(element) : nullptr;
}

// A coordinate element's value: region locations unsigned, TM-line positions signed, by the
// value's length (2 or 4 bytes; other lengths read 0 and are never written).
int64_t ReadCoordinate(const CDicomTag* element, bool isSigned)
{
    const uint32_t length = element->m_Data.GetHeldLength();
    if (length == 2) {
        // Copied out with memcpy because the value's bytes need not be aligned for a uint16_t.
        uint16_t v;
        std::memcpy(&v, element->m_Data.m_pValue, 2);
        // The sign decides how the same bits widen: 0xFFFF reads as -1 for a TM line and as 65535
        // for a region location.
        return isSigned ? static_cast<int16_t>(v) : static_cast<int64_t>(v);
    }
    if (length == 4) {
        uint32_t v;
        std::memcpy(&v, element->m_Data.m_pValue, 4);
        return isSigned ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
    }
    return 0;
}

// Writes into the existing value, saturating at the range its length and sign can hold (a
// region pushed outside the picture ends at 0 rather than wrapping to a huge coordinate).
void WriteCoordinate(CDicomTag* element, int64_t value, bool isSigned)
{
    // The length is kept as it is, so the element never needs a new buffer. In an unsigned 2-byte
    // value -5 is stored as 0 and 70000 as 65535.
    const uint32_t length = element->m_Data.GetHeldLength();
    if (length == 2) {
        const int64_t low = isSigned ? INT16_MIN : 0, high = isSigned ? INT16_MAX : UINT16_MAX;
        // Clamping comes before the cast; a negative value within the signed range then keeps its
        // two's complement bits, which ReadCoordinate turns back into the same number.
        const uint16_t v = static_cast<uint16_t>(std::clamp(value, low, high));
        std::memcpy(element->m_Data.m_pValue, &v, 2);
    } else if (length == 4) {
        const int64_t low = isSigned ? INT32_MIN : 0, high = isSigned ? INT32_MAX : UINT32_MAX;
        const uint32_t v = static_cast<uint32_t>(std::clamp(value, low, high));
        std::memcpy(element->m_Data.m_pValue, &v, 4);
    }
}

// The four corner elements of a box in an item: the region location, or the TM line (which
// follows the same formulas as if it were a box).
struct Box {
    // Each pointer is null when the item lacks that element, so test HasX or HasY before using a
    // pair.
    CDicomTag* x0;
    CDicomTag* y0;
    CDicomTag* x1;
    CDicomTag* y1;
    bool isSigned;

    static Box Location(CDicomTag* item)
    {
        return {ItemElement(item, kMinX0), ItemElement(item, kMinY0), ItemElement(item, kMaxX1),
                ItemElement(item, kMaxY1), false};
    }
    static Box TMLine(CDicomTag* item)
    {
        return {ItemElement(item, kTMLineX0), ItemElement(item, kTMLineY0), ItemElement(item, kTMLineX1),
                ItemElement(item, kTMLineY1), true};
    }
    // Both ends are required because a mirrored end is computed from the opposite one.
    bool HasX() const { return x0 && x1; }
    bool HasY() const { return y0 && y1; }
};

// New values of a pair, both computed from the values before the rewrite.
template <typename Transform>
void RewritePair(CDicomTag* first, CDicomTag* second, bool isSigned, Transform transform)
{
    // Neither element may be null. Both are read before either is written, since a mirroring
    // transform builds each new value from the other old one.
    const int64_t a = ReadCoordinate(first, isSigned), b = ReadCoordinate(second, isSigned);
    const auto [newA, newB] = transform(a, b);
    WriteCoordinate(first, newA, isSigned);
    WriteCoordinate(second, newB, isSigned);
}

// A quarter turn: the new X pair from the old Y pair and the new Y pair from the old X pair.
template <typename NewX, typename NewY>
void RewriteQuarterTurn(const Box& box, NewX newX, NewY newY)
{
    // A turn moves values between the axes, so all four corners are needed; an incomplete box is
    // left as it was.
    if (!box.HasX() || !box.HasY())
        return;
    // All four old values are taken before the first write, or the new Y pair would be computed
    // from X values already replaced.
    const int64_t x0 = ReadCoordinate(box.x0, box.isSigned), x1 = ReadCoordinate(box.x1, box.isSigned);
    const int64_t y0 = ReadCoordinate(box.y0, box.isSigned), y1 = ReadCoordinate(box.y1, box.isSigned);
    const auto [nx0, nx1] = newX(x0, x1, y0, y1);
    const auto [ny0, ny1] = newY(x0, x1, y0, y1);
    WriteCoordinate(box.x0, nx0, box.isSigned);
    WriteCoordinate(box.x1, nx1, box.isSigned);
    WriteCoordinate(box.y0, ny0, box.isSigned);
    WriteCoordinate(box.y1, ny1, box.isSigned);
}

// After a quarter turn X and Y trade their units and their pixel size.
void ExchangeAxes(CDicomTag* item)
{
    const std::pair<uint16_t, uint16_t> pairs[] = {{kPhysicalUnitsX, kPhysicalUnitsY}, {kPhysicalDeltaX, kPhysicalDeltaY}};
    for (const auto& [xElement, yElement] : pairs) {
        CDicomTag* x = ItemElement(item, xElement);
        CDicomTag* y = ItemElement(item, yElement);
        // A pair with one element missing is left alone, as there is no partner to take the value
        // from.
        if (x && y)
            x->m_Data.Swap(y->m_Data);
    }
}

using Pair64 = std::pair<int64_t, int64_t>;

} // namespace

// Only stores the item and the ratio; the other fields keep their initial values until Read is
// called.
UltrasoundRegion::UltrasoundRegion(CDicomTag* item, double aspectRatio)
    : m_pItem(item), m_dAspectRatio(aspectRatio)
{
}

// The item is not deleted here, because it belongs to the data set.
UltrasoundRegion::~UltrasoundRegion() = default;

// Assigning a freshly built region resets every field at once, tables included, and carries over
// only the item and the ratio.
void UltrasoundRegion::ClearValues()
{
    CDicomTag* item = m_pItem;
    const double aspect = m_dAspectRatio;
    *this = UltrasoundRegion(item, aspect);
}

void UltrasoundRegion::Read()
{
    // Starting from a clean state keeps values of elements no longer present from surviving, and
    // keeps a repeated Read from applying the aspect correction twice.
    ClearValues();
    if (!m_pItem)
        return;
    // Counts first: a table is kept only when its length agrees with its count.
    for (const CDicomTag* child : m_pItem->m_Children)
        if (child && child->m_nGroup == 0x0018 && !IsTable(child->m_nElement))
            StoreValue(*child);
    // The second pass makes the result independent of the order in which the children stand.
    for (const CDicomTag* child : m_pItem->m_Children)
        if (child && child->m_nGroup == 0x0018 && IsTable(child->m_nElement))
            StoreTable(*child);
    // Has to come last, since it scales the fields stored above.
    CorrectAspect();
}

// Stores one non-table element in its field. Elements not listed are ignored, and when an element
// occurs twice the later child wins.
void UltrasoundRegion::StoreValue(const CDicomTag& element)
{
    const int v = element.GetIntValue();
    // Keeps the low 16 bits only, while u32 maps a negative v to the upper half of the unsigned
    // range: -1 becomes 4294967295.
    const auto u16 = static_cast<uint16_t>(v);
    const auto u32 = static_cast<uint32_t>(v);
    switch (element.m_nElement) {
    case kRegionSpatialFormat: m_nRegionSpatialFormat = u16; break;
    case kRegionDataType: m_nRegionDataType = u16; break;
    case kRegionFlags: m_nRegionFlags = u32; break;
    case kMinX0: m_nRegionLocationMinX0 = u32; break;
    case kMinY0: m_nRegionLocationMinY0 = u32; break;
    case kMaxX1: m_nRegionLocationMaxX1 = u32; break;
    case kMaxY1: m_nRegionLocationMaxY1 = u32; break;
    case kReferencePixelX0: m_nReferencePixelX0 = v; break;
    case kReferencePixelY0: m_nReferencePixelY0 = v; break;
    case kPhysicalUnitsX: m_nPhysicalUnitsXDirection = u16; break;
    case kPhysicalUnitsY: m_nPhysicalUnitsYDirection = u16; break;
    case kReferenceValueX: m_dReferencePixelPhysicalValueX = element.GetFloatValue(); break;
    case kReferenceValueY: m_dReferencePixelPhysicalValueY = element.GetFloatValue(); break;
    case kPhysicalDeltaX: m_dPhysicalDeltaX = element.GetFloatValue(); break;
    case kPhysicalDeltaY: m_dPhysicalDeltaY = element.GetFloatValue(); break;
    case kTransducerFrequency: m_nTransducerFrequency = u32; break;
    case kPulseRepetitionFrequency: m_nPulseRepetitionFrequency = u32; break;
    case kDopplerCorrectionAngle: m_dDopplerCorrectionAngle = element.GetFloatValue(); break;
    case kSteeringAngle: m_dSteeringAngle = element.GetFloatValue(); break;
    case kDopplerSampleX: m_nDopplerSampleVolumeXPosition = v; break;
    case kDopplerSampleY: m_nDopplerSampleVolumeYPosition = v; break;
    case kTMLineX0: m_nTMLinePositionX0 = v; break;
    case kTMLineY0: m_nTMLinePositionY0 = v; break;
    case kTMLineX1: m_nTMLinePositionX1 = v; break;
    case kTMLineY1: m_nTMLinePositionY1 = v; break;
    case kPixelComponentOrganization: m_nPixelComponentOrganization = u16; break;
    case kPixelComponentMask: m_nPixelComponentMask = u32; break;
    case kPixelComponentRangeStart: m_nPixelComponentRangeStart = u32; break;
    case kPixelComponentRangeStop: m_nPixelComponentRangeStop = u32; break;
    case kPixelComponentPhysicalUnits: m_nPixelComponentPhysicalUnits = u16; break;
    case kPixelComponentDataType: m_nPixelComponentDataType = u16; break;
    case kNumberOfTableBreakPoints: m_nNumberOfTableBreakPoints = u32; break;
    case kNumberOfTableEntries: m_nNumberOfTableEntries = u32; break;
    default: break;
    }
}

// Relies on the count fields being set already; both break-point tables share one count, and both
// entry tables the other.
void UltrasoundRegion::StoreTable(const CDicomTag& element)
{
    switch (element.m_nElement) {
    case kTableOfXBreakPoints: CopyTable(element, m_nNumberOfTableBreakPoints, m_TableOfXBreakPoints); break;
    case kTableOfYBreakPoints: CopyTable(element, m_nNumberOfTableBreakPoints, m_TableOfYBreakPoints); break;
    case kTableOfPixelValues: CopyTable(element, m_nNumberOfTableEntries, m_TableOfPixelValues); break;
    case kTableOfParameterValues: CopyTable(element, m_nNumberOfTableEntries, m_TableOfParameterValues); break;
    default: break;
    }
}

// Makes the fields describe square pixels by stretching one axis and shrinking its physical step
// by the same factor, so physical sizes are kept. With a ratio of 2, rows 10 to 60 at 0.02 become
// rows 20 to 120 at 0.01: a height of 1.0 both times. The item's elements are not touched.
void UltrasoundRegion::CorrectAspect()
{
    const double r = m_dAspectRatio;
    // Written as !(r > 0) so that NaN is refused along with zero and negative ratios.
    if (!(r > 0) || r == 1 || !std::isfinite(r))
        return;
    if (r > 1) { // pixels taller than wide: count rows in units of the column step
        m_dPhysicalDeltaY /= r;
        m_nRegionLocationMinY0 = ScaledUnsigned(m_nRegionLocationMinY0, r);
        m_nRegionLocationMaxY1 = ScaledUnsigned(m_nRegionLocationMaxY1, r);
        m_nTMLinePositionY0 = ScaledSigned(m_nTMLinePositionY0, r);
        m_nTMLinePositionY1 = ScaledSigned(m_nTMLinePositionY1, r);
    } else {
        // Here 1 / r is above 1, so this branch enlarges coordinates too: with 0.5, columns 10 to
        // 60 become 20 to 120.
        m_dPhysicalDeltaX *= r;
        m_nRegionLocationMinX0 = ScaledUnsigned(m_nRegionLocationMinX0, 1 / r);
        m_nRegionLocationMaxX1 = ScaledUnsigned(m_nRegionLocationMaxX1, 1 / r);
        m_nTMLinePositionX0 = ScaledSigned(m_nTMLinePositionX0, 1 / r);
        m_nTMLinePositionX1 = ScaledSigned(m_nTMLinePositionX1, 1 / r);
    }
}

// Gives the aspect-corrected location and tells whether it is at least one unit wide and high. The
// rectangle is filled in even when the answer is false. Corners of 100 and 40 differ by -60 here,
// where unsigned arithmetic would give 4294967236 and pass.
bool UltrasoundRegion::GetRect(RegionRect& rect) const
{
    auto clamped = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX)); };
    rect.left = clamped(m_nRegionLocationMinX0);
    rect.top = clamped(m_nRegionLocationMinY0);
    rect.right = clamped(m_nRegionLocationMaxX1);
    rect.bottom = clamped(m_nRegionLocationMaxY1);
    // Signed differences: a region whose corners are swapped is no region.
    return static_cast<int64_t>(m_nRegionLocationMaxX1) - m_nRegionLocationMinX0 >= 1 &&
           static_cast<int64_t>(m_nRegionLocationMaxY1) - m_nRegionLocationMinY0 >= 1;
}

// Takes the picture's width before the turn, in stored pixels. With a width of 100, a box of x 10
// to 30 and y 5 to 25 becomes x 5 to 25 and y 69 to 89. The old right edge gives the new top,
// which keeps the smaller value first.
void UltrasoundRegion::RotateLeft(uint32_t width)
{
    const int64_t w = width;
    for (const Box& box : {Box::Location(m_pItem), Box::TMLine(m_pItem)})
        RewriteQuarterTurn(
            box, [](int64_t, int64_t, int64_t y0, int64_t y1) { return Pair64{y0, y1}; },
            [w](int64_t x0, int64_t x1, int64_t, int64_t) { return Pair64{w - 1 - x1, w - 1 - x0}; });
    ExchangeAxes(m_pItem);
    Read();
}

// The counterpart of RotateLeft, needing the height before the turn: with a height of 80, y 5 to
// 25 becomes x 54 to 74, and the old X pair becomes the Y pair unchanged.
void UltrasoundRegion::RotateRight(uint32_t height)
{
    const int64_t h = height;
    for (const Box& box : {Box::Location(m_pItem), Box::TMLine(m_pItem)})
        RewriteQuarterTurn(
            box, [h](int64_t, int64_t, int64_t y0, int64_t y1) { return Pair64{h - 1 - y1, h - 1 - y0}; },
            [](int64_t x0, int64_t x1, int64_t, int64_t) { return Pair64{x0, x1}; });
    ExchangeAxes(m_pItem);
    Read();
}

// Reflects one axis within 0 to extent - 1 and swaps the ends to keep their order: with an extent
// of 100, 10 to 30 becomes 69 to 89. It does not refresh the fields; callers run Read afterwards.
void UltrasoundRegion::MirrorAxis(bool horizontal, uint32_t extent)
{
    const int64_t e = extent;
    for (const Box& box : {Box::Location(m_pItem), Box::TMLine(m_pItem)}) {
        CDicomTag* first = horizontal ? box.x0 : box.y0;
        CDicomTag* second = horizontal ? box.x1 : box.y1;
        if (first && second)
            RewritePair(first, second, box.isSigned, [e](int64_t a, int64_t b) { return Pair64{e - 1 - b, e - 1 - a}; });
    }
}

// A half turn is both mirrorings together. The axes keep their directions, so units and pixel
// sizes are not exchanged, and one Read covers both steps.
void UltrasoundRegion::Rotate180(uint32_t width, uint32_t height)
{
    MirrorAxis(true, width);
    MirrorAxis(false, height);
    Read();
}

void UltrasoundRegion::FlipHorizontal(uint32_t width)
{
    MirrorAxis(true, width);
    Read();
}

void UltrasoundRegion::FlipVertical(uint32_t height)
{
    MirrorAxis(false, height);
    Read();
}

// Moves the corners to the origin of rect, given in stored pixels, and limits them to its size.
// With left 20 and right 120, x 10 to 90 becomes 0 to 70. A region wholly to the right, 150 to
// 170, ends as 130 to 100, which GetRect reports as no region.
void UltrasoundRegion::Crop(const RegionRect& rect)
{
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    auto cropped = [](int64_t origin, int64_t extent) {
        // Captured by value, because the inner function is used after the outer call has returned.
        return [origin, extent](int64_t a, int64_t b) {
            return Pair64{std::max<int64_t>(0, a - origin), std::min(b - origin, extent - origin)};
        };
    };
    for (const Box& box : {Box::Location(m_pItem), Box::TMLine(m_pItem)}) {
        // Unlike in a quarter turn the axes are independent, so an item with only one complete
        // pair is still cropped along it.
        if (box.HasX())
            RewritePair(box.x0, box.x1, box.isSigned, cropped(left, right));
        if (box.HasY())
            RewritePair(box.y0, box.y1, box.isSigned, cropped(top, bottom));
    }
    Read();
}

// --- The list

UltrasoundRegionList::~UltrasoundRegionList() = default;

// Destroys the regions, so pointers obtained earlier from GetAt or the header's accessors become
// invalid.
void UltrasoundRegionList::Clear()
{
    m_Regions.clear();
}

void UltrasoundRegionList::Build(const CDicomHeader& header)
{
    // Returns before Fill, so for another modality the list stays as it was.
    if (!header.IsModalityUS())
        return;
    Fill(header.FindTag(0x0018, 0x6011), header.m_dPixelAspect);
}

// Replaces the whole list; a null sequence leaves it empty.
void UltrasoundRegionList::Fill(CDicomTag* sequence, double aspectRatio)
{
    Clear();
    if (!sequence)
        return;
    for (CDicomTag* item : sequence->m_Children) {
        // Skipped items take no place in the list, so an index here can differ from the item's
        // position in the sequence: if the second of three items is empty, the third gets index 1.
        if (!item || item->m_Children.empty())
            continue;
        // Held by pointer so that a region keeps its address while the list grows.
        auto region = std::make_unique<UltrasoundRegion>(item, aspectRatio);
        region->Read();
        m_Regions.push_back(std::move(region));
    }
}

// Every region gets the size of the whole picture, not its own, since its corners are positions in
// that picture.
void UltrasoundRegionList::Rotate180(uint32_t width, uint32_t height)
{
    for (auto& region : m_Regions)
        region->Rotate180(width, height);
}

void UltrasoundRegionList::FlipHorizontal(uint32_t width)
{
    for (auto& region : m_Regions)
        region->FlipHorizontal(width);
}

void UltrasoundRegionList::FlipVertical(uint32_t height)
{
    for (auto& region : m_Regions)
        region->FlipVertical(height);
}

// Any index past the end gives null, as does every index of an empty list. The list keeps
// ownership of the region returned.
UltrasoundRegion* UltrasoundRegionList::GetAt(uint32_t index) const
{
    return index < m_Regions.size() ? m_Regions[index].get() : nullptr;
}

// --- Data set accessors

UltrasoundRegion* CDicomHeader::GetCurrentUltrasoundRegion() const
{
    // The current index is checked only in GetAt, so callers must be ready for null.
    return m_UltrasoundRegions.GetAt(m_nCurrentUltrasoundRegion);
}

UltrasoundRegion* CDicomHeader::GetUltrasoundRegion(uint32_t index) const
{
    return m_UltrasoundRegions.GetAt(index);
}

// Returns the first region in list order whose two axes both carry unit code 3, centimetres in
// DICOM. A region with time along one axis does not qualify.
UltrasoundRegion* CDicomHeader::FindUltrasoundRegionInCm() const
{
    for (const auto& region : m_UltrasoundRegions.m_Regions)
        if (region->m_nPhysicalUnitsXDirection == 3 && region->m_nPhysicalUnitsYDirection == 3)
            return region.get();
    return nullptr;
}
