/*
 * Computes the layout of a hexadecimal view and maps points back to bytes. The constructor lays
 * out all 33 column spans once; drawing rectangles and HitTest both read them, so they cannot
 * drift apart. Vertical positions are relative to a first row that callers get from FirstRow and
 * pass back in.
 */
#include "inspect/HexEditorGeometry.h"

#include <algorithm>

CHexGeometry::CHexGeometry(const HexTextMetrics& metrics) : m_Metrics(metrics)
{
    // Row height is a divisor in VisibleRows and HitTest, so it must not be 0.
    m_Metrics.rowHeight = std::max(1, m_Metrics.rowHeight);
    m_Spans[0] = {0, m_Metrics.offsetWidth};
    for (int k = 0; k < 16; ++k) {
        const int left = m_Metrics.offsetWidth + k * m_Metrics.hexWidth;
        m_Spans[1 + k] = {left, left + m_Metrics.hexWidth};
    }
    for (int k = 0; k < 16; ++k) {
        // With widths 80, 20 and 10 the hexadecimal cells cover 80 to 400 and the character cells
        // 404 to 564.
        const int left = m_Metrics.offsetWidth + 16 * m_Metrics.hexWidth + 4 + k * m_Metrics.charWidth;
        m_Spans[17 + k] = {left, left + m_Metrics.charWidth};
    }
}

uint32_t CHexGeometry::FirstRow(uint32_t scrollPosition, uint32_t rows)
{
    if (rows == 0)
        return kNoIndex;
    return std::min(scrollPosition, rows - 1);
}

uint32_t CHexGeometry::LastRow(uint32_t firstRow, int clientHeight, uint32_t rows) const
{
    if (firstRow == kNoIndex)
        return 0;
    // Counts the partly visible row at the bottom: first row 10, height 95 and row height 20 give
    // 14. Near the end the result can equal rows, which is one past the last valid row. The sum is
    // 64-bit so that it cannot wrap.
    const uint64_t last = uint64_t(firstRow) + uint64_t(std::max(0, VisibleRows(clientHeight)));
    return uint32_t(std::min<uint64_t>(last, rows));
}

int CHexGeometry::RowTop(uint32_t row, uint32_t firstRow) const
{
    // Signed arithmetic, so a row above the first one gets a negative top.
    return int((int64_t(row) - int64_t(firstRow)) * m_Metrics.rowHeight);
}

QRect CHexGeometry::CellRect(uint32_t index, bool charPane, uint32_t firstRow) const
{
    const HexSpan span = charPane ? CharCell(int(index % kBytesPerRow)) : HexCell(int(index % kBytesPerRow));
    return QRect(span.left, RowTop(index / kBytesPerRow, firstRow), span.Width(), m_Metrics.rowHeight);
}

QRect CHexGeometry::RowBand(uint32_t row, uint32_t firstRow) const
{
    const int left = m_Spans[0].right;
    return QRect(left, RowTop(row, firstRow), CharCell(15).right - left, m_Metrics.rowHeight);
}

HexHit CHexGeometry::HitTest(QPoint point, bool hasData, uint32_t firstRow) const
{
    HexHit hit;
    hit.point = point;
    if (!hasData || firstRow == kNoIndex || point.x() <= m_Metrics.offsetWidth || point.y() < 0)
        return hit;
    const int rowInView = point.y() / m_Metrics.rowHeight;
    const uint64_t row = uint64_t(firstRow) + uint64_t(rowInView);
    hit.point.setY(rowInView * m_Metrics.rowHeight + 2);
    auto search = [&](int first, bool charPane) {
        for (int column = 0; column < 16; ++column) {
            const HexSpan& span = m_Spans[first + column];
            // Both ends count, and neighbours share a border; the search runs from the left, so
            // the border belongs to the left cell.
            if (span.left <= point.x() && point.x() <= span.right) {
                const uint64_t index = row * kBytesPerRow + uint64_t(column);
                // Beyond the 32-bit range, or equal to kNoIndex itself, there is no usable index
                // and the hit stays empty.
                if (index >= kNoIndex)
                    return;
                hit.index = uint32_t(index);
                hit.charPane = charPane;
                hit.point.setX(span.left + 1);
                return;
            }
        }
    };
    if (point.x() < HexCell(15).right)
        search(1, false);
    else if (point.x() < CharCell(15).right)
        search(17, true);
    return hit;
}
