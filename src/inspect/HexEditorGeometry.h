#pragma once
// Where the hexadecimal window puts its rows and cells, as plain arithmetic on the text
// metrics of its font, so that layout and hit testing are tested without drawing.
//
// A row is 16 bytes: the offset column, 16 hexadecimal cells, a 4-pixel gap and 16 character
// cells. Byte indices are 32-bit unsigned; kNoIndex (all bits set) means none.
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr uint32_t kBytesPerRow = 16;

struct HexSpan {
    int left = 0;
    int right = 0;
    int Width() const { return right - left; }
};

// The measured samples: "FFFFFFFFH: ", " 00 ", "0" (+ 2) and the text height (+ 4).
struct HexTextMetrics {
    int offsetWidth = 0;
    int hexWidth = 0;
    int charWidth = 0;
    int rowHeight = 1;
};

struct HexHit {
    uint32_t index = kNoIndex; // row x 16 + column, not compared with the size
    bool charPane = false;     // which pane the hit fell in (valid with an index)
    QPoint point;              // the point as the hit test rewrites it
};

class CHexGeometry {
public:
    CHexGeometry() = default;
    explicit CHexGeometry(const HexTextMetrics& metrics);

    const HexTextMetrics& Metrics() const { return m_Metrics; }
    int RowHeight() const { return m_Metrics.rowHeight; }
    // [0] the offset column, [1..16] the hexadecimal cells, [17..32] the character cells.
    const std::array<HexSpan, 33>& Spans() const { return m_Spans; }
    HexSpan OffsetSpan() const { return m_Spans[0]; }
    HexSpan HexCell(int column) const { return m_Spans[1 + column]; }
    HexSpan CharCell(int column) const { return m_Spans[17 + column]; }

    static uint32_t RowCount(uint32_t size) { return size / kBytesPerRow + (size % kBytesPerRow ? 1 : 0); }
    int VisibleRows(int clientHeight) const { return clientHeight / m_Metrics.rowHeight; }
    // The scroll position, at most rows - 1; kNoIndex without rows.
    static uint32_t FirstRow(uint32_t scrollPosition, uint32_t rows);
    // The last row drawn: min(first row + visible rows, rows).
    uint32_t LastRow(uint32_t firstRow, int clientHeight, uint32_t rows) const;
    // Top of row r with the given first row.
    int RowTop(uint32_t row, uint32_t firstRow) const;
    // The cell of a byte in a pane, with the given first row.
    QRect CellRect(uint32_t index, bool charPane, uint32_t firstRow) const;
    // The caret band of a row: from the offset column's right to character cell 15's right.
    QRect RowBand(uint32_t row, uint32_t firstRow) const;

    // The byte under a client point. Nothing (index kNoIndex, point unchanged) without data,
    // left of or on the offset column, in the gap or right of the character cells.
    HexHit HitTest(QPoint point, bool hasData, uint32_t firstRow) const;

private:
    HexTextMetrics m_Metrics;
    std::array<HexSpan, 33> m_Spans{};
};
