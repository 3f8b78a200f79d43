#pragma once
// The selection of one image: a byte mask over the image's pixel grid, the list of the
// selection's boundary pixels, their bounding rectangle and the number of selected pixels.
//
// Mask bytes: 0 outside, 255 inside, 128 inside on the boundary; 64 marks cells while a fill
// or a magic-wand growth runs and never stays in a finished region. A region without a mask
// is clear: nothing was selected, and every user treats it as the whole image.
//
// The same class doubles as an outline list: the polygon and free-hand tools append points to
// it and the outline operations read them in order; such a list never has a mask.
#include "platform/RegionRect.h"

#include <cstdint>
#include <memory>
#include <vector>

// The region's data, in the order the region keeps it.
struct _MREGION {
    std::vector<RegionPoint> m_Points;          // boundary pixels in the order they were found
    uint8_t m_OutlineColor[4] = {0, 0, 0, 0};   // red, green, blue, 0
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int64_t m_nPixelCount = 0;                  // cells of 255 or 128 inside the bounds, as last counted
    RegionRect m_Bounds;                        // bounding rectangle of the boundary cells
    std::unique_ptr<uint8_t[]> m_pMask;         // width x height bytes, or none
    double m_dScale = 1.0;                      // factor this copy was resampled by
};

class MCRegion : protected _MREGION {
public:
    MCRegion();
    MCRegion(int width, int height);
    MCRegion(const MCRegion& other);
    MCRegion& operator=(const MCRegion& other);
    MCRegion(MCRegion&& other) noexcept;
    MCRegion& operator=(MCRegion&& other) noexcept;
    virtual ~MCRegion();

    // A deep copy with outline colour 0 and no pick history.
    std::unique_ptr<MCRegion> Clone() const;
    // Clears the region and its history and takes a new size.
    void Reset(int width, int height);
    // Frees points and mask; keeps the size and the pick history.
    void Clear();
    // Frees the points only (and with them the outline colour).
    void ClearPoints();

    // --- state ---
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    double GetScale() const { return m_dScale; }
    int64_t GetPixelCount() const { return m_nPixelCount; }
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    const std::vector<RegionPoint>& GetPoints() const { return m_Points; }
    const RegionRect& GetBounds() const { return m_Bounds; }
    const uint8_t* GetMask() const { return m_pMask.get(); }
    bool HasMask() const { return m_pMask != nullptr; }
    int64_t GetCellCount() const { return int64_t(m_nWidth) * m_nHeight; }

    bool Contains(int x, int y) const;
    // No points, or every pixel selected: the combinations and the drawing treat both alike.
    bool IsWholeOrClear() const;

    // --- outline colour (drawing colour of kept regions) ---
    void SetOutlineColor(uint8_t red, uint8_t green, uint8_t blue);
    uint8_t GetOutlineRed() const { return m_OutlineColor[0]; }
    uint8_t GetOutlineGreen() const { return m_OutlineColor[1]; }
    uint8_t GetOutlineBlue() const { return m_OutlineColor[2]; }
    // As a 0x00BBGGRR colour word.
    uint32_t GetOutlineColorRef() const;

    // --- pick history: the seed of the last magic-wand pick, (-1, -1) when none ---
    RegionPoint GetAnchor() const { return m_ptAnchor; }
    // The colour picker works from a mask only; its caller records the picked point here.
    void SetAnchor(int x, int y) { m_ptAnchor = {x, y}; }
    void ClearHistory() { m_ptAnchor = {-1, -1}; }

    // --- outline list building ---
    void AddPoint(int x, int y) { m_Points.push_back({x, y}); }
    void CloseOutline();
    void InsertLinePoints(int i, int j);

    // --- shapes that replace the region (the RECT and the outline are clamped in place) ---
    void NewRect(RegionRect& rect);
    void NewCircle(int cx, int cy, int r);
    void NewEllipse(int cx, int cy, int rx, int ry);
    void NewOutline(MCRegion& outline);
    // The tolerance mask is width x height bytes of this region's size; the region copies it.
    void NewMagicWand(const uint8_t* toleranceMask, int x, int y);
    void NewColorPicker(const uint8_t* toleranceMask);

    // --- combinations: add always applies; intersect and subtract return false, leaving the
    // region untouched, when it is whole or clear ---
    void AddOutline(MCRegion& outline);
    bool IntersectOutline(MCRegion& outline);
    bool SubtractOutline(MCRegion& outline);
    void AddRect(RegionRect& rect);
    bool IntersectRect(RegionRect& rect);
    bool SubtractRect(RegionRect& rect);
    void AddCircle(int cx, int cy, int r);
    bool IntersectCircle(int cx, int cy, int r);
    bool SubtractCircle(int cx, int cy, int r);
    void AddEllipse(int cx, int cy, int rx, int ry);
    bool IntersectEllipse(int cx, int cy, int rx, int ry);
    bool SubtractEllipse(int cx, int cy, int rx, int ry);
    void AddMagicWand(const uint8_t* toleranceMask, int x, int y);
    bool IntersectMagicWand(const uint8_t* toleranceMask, int x, int y);
    bool SubtractMagicWand(const uint8_t* toleranceMask, int x, int y);
    void AddColorPicker(const uint8_t* toleranceMask);
    bool IntersectColorPicker(const uint8_t* toleranceMask);
    bool SubtractColorPicker(const uint8_t* toleranceMask);

    // --- resampling for display ---
    void Scale(double s);
    // False (and out null) for a whole or clear region; otherwise out holds a resampled copy.
    bool CloneScaled(double s, std::unique_ptr<MCRegion>& out) const;

    // --- mask primitives, on masks of this region's size ---
    void ClampRect(RegionRect& rect) const;
    bool ComputeBounds(const uint8_t* mask);
    bool CountPixels();
    void FillBoundary(uint8_t* mask, const RegionRect& rect) const;
    void TraceBoundary(uint8_t* mask, MCRegion& target, const RegionRect& rect) const;
    void UnionMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const;
    void SubtractMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const;
    void IntersectMask(uint8_t* r, uint8_t* s, const RegionRect& rect) const;
    void FillFromSeed(uint8_t* mask, int x, int y) const;
    void CastRaysFromPoint(uint8_t* mask, int x, int y) const;
    void CastRay(uint8_t* mask, RegionPoint from, RegionPoint to) const;

private:
    enum class Combine { Add, Intersect, Subtract };
    // A shape drawn apart from the region during a combination.
    struct ShapeMask {
        std::unique_ptr<uint8_t[]> mask;
        std::vector<RegionPoint> points;
        RegionRect box;
    };

    std::unique_ptr<uint8_t[]> NewMask() const;          // zeroed, null when it cannot be had
    RegionRect WholeImage() const { return {0, 0, m_nWidth - 1, m_nHeight - 1}; }
    void Finish();
    // The part of the rectangle inside the grid; false when nothing is left (or right < left).
    bool ClipToGrid(const RegionRect& rect, RegionRect& clipped) const;
    void ClampOutline(MCRegion& outline) const;
    void TraceInto(uint8_t* mask, std::vector<RegionPoint>& points, const RegionRect& rect) const;
    void ListBoundaryCells(const uint8_t* mask, const RegionRect& rect, std::vector<RegionPoint>& points) const;
    bool BoundaryBox(const uint8_t* mask, RegionRect& box) const;
    void DrawRect(const RegionRect& rect, uint8_t* mask, std::vector<RegionPoint>& points) const;
    template <typename Classify>
    void ScanRound(int cx, int cy, int64_t rx, int64_t ry, Classify classify, ShapeMask& shape) const;

    // Replaces the region by the shape and finishes it.
    void Replace(ShapeMask& shape);
    // Merges the shape into the region (the region's mask, or the shape itself when clear).
    void ApplyCombination(Combine how, ShapeMask& shape);
    bool BuildRectShape(RegionRect& rect, ShapeMask& shape) const;
    bool BuildDiscShape(int cx, int cy, int r, ShapeMask& shape) const;
    bool BuildEllipseShape(int cx, int cy, int rx, int ry, int axisShrink, ShapeMask& shape) const;
    bool BuildOutlineShape(MCRegion& outline, ShapeMask& shape) const;
    bool BuildWandShape(const uint8_t* toleranceMask, int x, int y, ShapeMask& shape) const;
    bool BuildPickerShape(const uint8_t* toleranceMask, ShapeMask& shape) const;
    // Clamps the seed into the grid, records it as the anchor and grows the wand's shape.
    bool PickWithWand(const uint8_t* toleranceMask, int x, int y, ShapeMask& shape);
    void CopyToleranceMask(const uint8_t* toleranceMask, uint8_t* mask) const;
    // Common frame of every combination: the whole-or-clear refusal, then build and merge.
    template <typename Build>
    bool RunCombination(Combine how, Build build);

    RegionPoint m_ptAnchor{-1, -1};
};
