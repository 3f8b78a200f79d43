#pragma once
// One text, arrow, distance or angle item that the user places on a frame. Its geometry is in
// image pixels; the list that holds it (AnnotationList.h) knows the frame's size and keeps the
// item's bounds equal to it.
#include "pixel/MCRegion.h"
#include "series/AnnotationGeometry.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CDicomTag;

// The font record of an item's label.
struct CAnnotationFont {
    static constexpr int kFaceCapacity = 256;  // wide characters, the terminating zero included

    QString face;          // at most kFaceCapacity - 1 characters
    int32_t height = 12;   // pixel height of text labels
    bool italic = false;
    bool underline = false;
    double angle = 0;      // degrees, counter-clockwise
    int32_t weight = 400;

    // The face cut to the record's capacity.
    void SetFace(const QString& text);
};

class CAnnotationItem {
public:
    enum Kind : int32_t { kText = 1, kArrow = 2, kDistance = 3, kAngle = 4 };

    CAnnotationItem() = default;
    CAnnotationItem(const CAnnotationItem&) = delete;
    CAnnotationItem& operator=(const CAnnotationItem&) = delete;
    ~CAnnotationItem() = default;

    // A fresh item of the kind with a new id (secondary id 0): arrows two points at (0, 0),
    // line width 3, no font; distances two points and the measurement face; angles three points
    // and the measurement face; texts (and unknown kinds) one point and the annotation face.
    // Colours from the options.
    void InitDefault(int32_t kind);
    // A copy of the other item, ids included (geometry cleared for null).
    void InitCopy(const CAnnotationItem* other);
    // Takes the other item's body, font, points and label; this item's ids stay.
    void Assign(const CAnnotationItem& other);
    // Zeroes bounds, text box, reference width and head points.
    void ClearGeometry();
    // Drops font, points and label and zeroes the body; the ids stay.
    void Free();

    // A new font record: the face, height 12, upright, not underlined, the angle, weight 400;
    // colour (0x00RRGGBB) becomes the item's colour.
    void SetFont(const QString& face, double angle, uint32_t colour);
    // Changes the face of the font record; nothing for an item without one (arrows).
    void SetFontFace(const QString& face);
    // False for a null text; else the label becomes a copy.
    bool SetText(const QString& text);
    // Moves a point and keeps what depends on it (label angle, head points, angle label).
    void SetPoint(int index, int x, int y);
    // Head points around the two points of an arrow or distance.
    void UpdateArrowHead(int size);
    // The head size that goes with a label of the given height.
    static constexpr double kHeadSizePerLabelHeight = 1.2;
    // Moves the item when it stays inside the bounds; false (nothing moved) otherwise.
    bool Offset(int dx, int dy);
    // Whether a click at (x, y) touches the item (3 pixels tolerance, edges included).
    bool HitTest(int x, int y) const;

    // Colour as 0x00RRGGBB; set from a Windows colour reference (0x00BBGGRR).
    uint32_t GetColour() const;
    void SetColour(uint32_t rgb);
    void SetColourFromColorRef(uint32_t colorRef);

    int GetPointCount() const { return static_cast<int>(m_Points.size()); }

    // The body: copied as one with Assign and InitCopy.
    int32_t m_nKind = 0;
    int32_t m_nSpare[2] = {0, 0};
    int32_t m_nGroupId = 0;     // 0: none; selection across frames joins items of one group
    int32_t m_nFurther = 0;
    RegionRect m_Bounds;    // {0, 0, frame width, frame height}, set by the list
    RegionRect m_TextBox;   // {0, 0, label width, label height}, placed at the offset
    int32_t m_nReferenceWidth = 0;  // width that sizes a measurement label; 0: the bounds width
    AnnotationPoint m_HeadPoints[4];
    AnnotationPoint m_Offset;   // how far the item was moved
    bool m_bSelected = false;
    uint8_t m_Colour[4] = {0, 0, 0, 0};  // blue, green, red, 0
    std::unique_ptr<CAnnotationFont> m_pFont;  // null for arrows
    std::vector<AnnotationPoint> m_Points;     // 1 text, 2 arrow and distance, 3 angle (vertex first)
    QString m_strLabel;                        // null: no label
    int32_t m_nLineWidth = 0;                  // 3 for arrows, 0 (thinnest pen) otherwise
    // A copy of the header element the label was taken from (null: none); the next pick from
    // the header starts on it. Copies of the item share it: it never changes.
    std::shared_ptr<const CDicomTag> m_pSourceTag;

    int32_t m_nId = 0;           // unique per created item; copies for other frames share it
    int32_t m_nSecondaryId = 0;

private:
    void CopyBody(const CAnnotationItem& other);
    void ZeroBody();
};

// The next item id of the process (the first is 1).
int32_t TakeAnnotationId();

// Size of the item's label as drawn: (0, 0) for arrows and items without label or font. Text
// items use their font record's height, the others the measurement font size for the reference
// width (the bounds width when it is 0).
QSize MeasureAnnotationText(const CAnnotationItem& item);
