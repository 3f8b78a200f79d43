#pragma once
// Where the plane of one image (B) cuts through another (A): B's four corners and the midpoints
// of its four edges projected into A's pixel coordinates, for localizer and cross-reference
// lines drawn on A. The geometry comes as the texts of Image Position (Patient), Image
// Orientation (Patient) and Pixel Spacing with the image sizes; coordinates are single-precision
// millimetres in patient space. A small value object made for one drawing pass.
#include <QString>
#include <cstdint>

struct ScoutPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ScoutPoint&, const ScoutPoint&) = default;
};

class CScoutCalc {
public:
    struct Image {
        bool valid = false;
        float position[3] = {0, 0, 0};   // centre of the first pixel
        float row[3] = {0, 0, 0};        // direction along a row
        float column[3] = {0, 0, 0};     // direction down a column
        float spacing[2] = {0, 0};       // between rows, between columns
        uint32_t columns = 0;
        uint32_t rows = 0;
        float width = 0;                 // B only: columns x spacing between columns
        float height = 0;                // B only: rows x spacing between rows
    };

    CScoutCalc() = default;
    virtual ~CScoutCalc() = default;

    // Reads both images and projects B into A. False (and every result 0) unless both images'
    // texts were accepted with non-zero sizes and non-zero spacings: there is nothing to project
    // into, or with, an image whose geometry is unknown.
    bool Compute(const QString& positionA, const QString& orientationA, const QString& spacingA, uint32_t columnsA,
                 uint32_t rowsA, const QString& positionB, const QString& orientationB, const QString& spacingB,
                 uint32_t columnsB, uint32_t rowsB);

    // Accept a position text (three numbers) or an orientation text (six numbers).
    bool SetPositionA(const QString& text) { return SetPosition(m_A, text); }
    bool SetPositionB(const QString& text) { return SetPosition(m_B, text); }
    bool SetOrientationA(const QString& text) { return SetOrientation(m_A, text); }
    bool SetOrientationB(const QString& text) { return SetOrientation(m_B, text); }

    // Top, bottom, left and right edge midpoints of B: the vertical then the horizontal centre
    // line. Always true.
    bool GetCenterLines(int& topX, int& topY, int& bottomX, int& bottomY, int& leftX, int& leftY, int& rightX,
                        int& rightY) const;

    // Whether A and B lie in the same plane orientation: every direction cosine agrees in whether
    // its magnitude is at least 0.95 (a flipped axis is the same plane).
    bool IsSameOrientation() const;

    Image m_A;
    Image m_B;
    // B's corners in A's pixels.
    ScoutPoint m_TopLeft, m_TopRight, m_BottomLeft, m_BottomRight;
    // B's edge midpoints in A's pixels.
    ScoutPoint m_Top, m_Bottom, m_Left, m_Right;

private:
    static bool SetPosition(Image& image, const QString& text);
    static bool SetOrientation(Image& image, const QString& text);
    // Position, orientation and spacing of one image; whether all were accepted.
    static bool ReadImage(Image& image, const QString& position, const QString& orientation, const QString& spacing,
                          uint32_t columns, uint32_t rows, bool withExtent);
    ScoutPoint Project(const float point[3]) const;
    void ClearResults();
};

// A position text: a backslash with a second one after it, and only digits, spaces, '+', '-',
// '.', 'E', 'e' and backslashes.
bool IsTripleNumberText(const QString& text);
// An orientation text: empty, or at least five backslashes and only those characters.
bool IsSixNumberText(const QString& text);
