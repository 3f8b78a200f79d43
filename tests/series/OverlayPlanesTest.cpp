/*
 * Checks the overlay transforms and the crop by storing planes in an in-memory header, changing
 * that header in place and reading the result back. A plane starts as a list of set pixels, is
 * packed into bytes and goes with its rows and columns into an even group from 6000 up. After the
 * call, size and data are read from the same group and compared with the expected ones. The last
 * two tests store raw element values instead, so that size and data can contradict each other.
 */
#include "SeriesTestData.h"
#include "series/OverlayPlanes.h"

#include <gtest/gtest.h>

#include <QList>
#include <random>

using namespace seriestest;

namespace {

// Bits of a columns x rows plane with the given pixels (x, y) set.
std::vector<bool> Plane(int columns, int rows, std::initializer_list<std::pair<int, int>> set)
{
    // Pixels start out false and rows follow each other without padding, so pixel (2, 1) of a
    // 3-column plane is bit 1 x 3 + 2 = 5.
    std::vector<bool> bits(size_t(columns) * rows);
    for (const auto& [x, y] : set)
        bits[size_t(y) * columns + x] = true;
    return bits;
}

// The caller gives the number of bits because the stored value can be longer than the plane: six
// pixels take one byte, padded to two.
std::vector<bool> BitsOf(const CDicomHeader& header, uint16_t group, size_t count)
{
    return UnpackBits(ValueOf(header, group, 0x3000), count);
}

// Columns come first here, as in the plane helper, whereas AddOverlay takes rows first.
struct Size {
    uint32_t columns, rows;
    friend bool operator==(const Size&, const Size&) = default;
};

Size SizeOf(const CDicomHeader& header, uint16_t group)
{
    return {DimensionOf(header, group, 0x0011), DimensionOf(header, group, 0x0010)};
}

} // namespace

// A 3 x 2 plane with only its top-right pixel set: a left turn brings it to the top-left corner
// of the 2 x 3 result, a right turn to the bottom-right one.
TEST(OverlayPlanes, TurnsAndMirrorsMoveTheBits)
{
    using Transform = void (*)(CDicomHeader&);
    struct Case {
        const char* name;
        Transform transform;
        Size size;
        std::vector<bool> bits;
    };
    // With the pixel at (2, 0), a left turn sends (x, y) to (y, 2 - x) = (0, 0), a right turn to
    // (1 - y, x) = (1, 2) and a half turn to (2 - x, 1 - y) = (0, 1). The left turn and the
    // horizontal mirror both end at (0, 0) and are told apart by the size.
    const QList<Case> cases = {
        {"left", RotateOverlaysLeft, {2, 3}, Plane(2, 3, {{0, 0}})},
        {"right", RotateOverlaysRight, {2, 3}, Plane(2, 3, {{1, 2}})},
        {"180", RotateOverlays180, {3, 2}, Plane(3, 2, {{0, 1}})},
        {"horizontal", FlipOverlaysHorizontal, {3, 2}, Plane(3, 2, {{0, 0}})},
        {"vertical", FlipOverlaysVertical, {3, 2}, Plane(3, 2, {{2, 1}})},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        AddOverlay(header, 0x6000, "G ", 2, 3, PackBits(Plane(3, 2, {{2, 0}})));
        c.transform(header);
        EXPECT_EQ(SizeOf(header, 0x6000), c.size) << c.name;
        EXPECT_EQ(BitsOf(header, 0x6000, 6), c.bits) << c.name;
        EXPECT_EQ(ValueOf(header, 0x6000, 0x3000).size(), 2) << c.name;
    }
}

// 256 rows of 512 columns are 131072 bits, exactly 16384 bytes, so a turn must leave the length
// alone. The type has no trailing space here and must still count as graphics.
TEST(OverlayPlanes, QuarterTurnSwapsRowsAndColumnsAndKeepsTheData)
{
    for (auto transform : {RotateOverlaysLeft, RotateOverlaysRight}) {
        CDicomHeader header;
        AddOverlay(header, 0x6000, "G", 256, 512, QByteArray(16384, '\x5A'));
        transform(header);
        EXPECT_EQ(SizeOf(header, 0x6000), (Size{256, 512}));
        EXPECT_EQ(ValueOf(header, 0x6000, 0x3000).size(), 16384);
        EXPECT_EQ(header.FindTag(0x6000, 0x0010)->GetLength(), 2u);
    }
}

TEST(OverlayPlanes, CropOfATenByTenPlane)
{
    CDicomHeader header;
    std::vector<bool> bits(100);
    // The pattern repeats every three pixels, which divides neither row length, so stepping by the
    // wrong row length would give different bits.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bits[size_t(y) * 10 + x] = (x + y) % 3 == 0;
    AddOverlay(header, 0x6000, "G ", 10, 10, PackBits(bits));
    // Right and bottom are inclusive: columns 0 to 4 and rows 0 to 2 give 5 x 3 = 15 bits, one
    // short of two bytes.
    CropOverlays(header, 0, 0, 4, 2);
    EXPECT_EQ(SizeOf(header, 0x6000), (Size{5, 3}));
    const QByteArray data = ValueOf(header, 0x6000, 0x3000);
    ASSERT_EQ(data.size(), 2);
    std::vector<bool> expected(15);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            expected[size_t(y) * 5 + x] = (x + y) % 3 == 0;
    EXPECT_EQ(UnpackBits(data, 15), expected);
    EXPECT_FALSE(UnpackBits(data, 16)[15]);  // the bit after the plane is clear

    // An inner rectangle, and one that reaches past the edges (it ends there).
    CDicomHeader inner;
    AddOverlay(inner, 0x6000, "G ", 10, 10, PackBits(Plane(10, 10, {{3, 4}, {7, 8}})));
    // The pixels sit on opposite corners of the rectangle: (3, 4) moves to (0, 0) and (7, 8) to
    // (4, 4), which would be lost if the right and bottom edges were left out.
    CropOverlays(inner, 3, 4, 7, 8);
    EXPECT_EQ(SizeOf(inner, 0x6000), (Size{5, 5}));
    EXPECT_EQ(BitsOf(inner, 0x6000, 25), Plane(5, 5, {{0, 0}, {4, 4}}));
    CDicomHeader past;
    AddOverlay(past, 0x6000, "G ", 10, 10, PackBits(Plane(10, 10, {{9, 9}})));
    // The far edges are cut to 9, so 9 - 8 + 1 = 2 columns and rows remain.
    CropOverlays(past, 8, 8, 400, 400);
    EXPECT_EQ(SizeOf(past, 0x6000), (Size{2, 2}));
    EXPECT_EQ(BitsOf(past, 0x6000, 4), Plane(2, 2, {{1, 1}}));

    // A rectangle whose corner lies outside the plane leaves it as it was.
    for (const RegionRect& r : {RegionRect{10, 0, 12, 3}, RegionRect{0, 11, 3, 12}, RegionRect{-1, 0, 3, 3},
                                RegionRect{5, 5, 4, 4}}) {
        // On a plane whose columns and rows run from 0 to 9, these fail in turn by left = 10, top
        // = 11 and left = -1; the last has both corners inside but ends before it starts.
        CDicomHeader outside;
        const QByteArray before = PackBits(Plane(10, 10, {{1, 1}}));
        AddOverlay(outside, 0x6000, "G ", 10, 10, before);
        CropOverlays(outside, r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(SizeOf(outside, 0x6000), (Size{10, 10})) << r.left << ',' << r.top;
        EXPECT_EQ(ValueOf(outside, 0x6000, 0x3000), before);
    }
}

// The scan ends at the first group without Overlay Type and skips planes that are not graphics.
TEST(OverlayPlanes, ScanRules)
{
    const QByteArray data = PackBits(Plane(3, 2, {{2, 0}}));
    CDicomHeader header;
    AddOverlay(header, 0x6000, "R ", 2, 3, data);   // region of interest: skipped
    AddOverlay(header, 0x6002, " g", 2, 3, data);   // graphics, any case, either padding
    AddOverlay(header, 0x6006, "G ", 2, 3, data);   // after the gap at 6004: never reached
    RotateOverlaysLeft(header);
    EXPECT_EQ(SizeOf(header, 0x6000), (Size{3, 2}));
    EXPECT_EQ(ValueOf(header, 0x6000, 0x3000), data);
    EXPECT_EQ(SizeOf(header, 0x6002), (Size{2, 3}));
    EXPECT_EQ(SizeOf(header, 0x6006), (Size{3, 2}));
    EXPECT_EQ(ValueOf(header, 0x6006, 0x3000), data);
}

// Every frame of a multi-frame plane is turned, not only the first.
TEST(OverlayPlanes, EveryFrameIsTurned)
{
    std::vector<bool> frames = Plane(3, 2, {{2, 0}});
    const std::vector<bool> second = Plane(3, 2, {{0, 1}, {1, 1}});
    // Frames are joined bit by bit, without padding to a byte, so the second begins at bit 6,
    // inside the first byte.
    frames.insert(frames.end(), second.begin(), second.end());
    CDicomHeader header;
    AddOverlay(header, 0x6000, "G ", 2, 3, PackBits(frames), "2");
    RotateOverlaysRight(header);
    std::vector<bool> expected = Plane(2, 3, {{1, 2}});
    // A right turn of a two-row plane sends (x, y) to (1 - y, x): (0, 1) goes to (0, 0) and (1, 1)
    // to (0, 1).
    const std::vector<bool> secondTurned = Plane(2, 3, {{0, 0}, {0, 1}});
    expected.insert(expected.end(), secondTurned.begin(), secondTurned.end());
    EXPECT_EQ(BitsOf(header, 0x6000, 12), expected);
    EXPECT_EQ(SizeOf(header, 0x6000), (Size{2, 3}));

    CropOverlays(header, 0, 1, 1, 2);  // 2 x 2 of each frame: 8 bits, one byte padded to two
    EXPECT_EQ(SizeOf(header, 0x6000), (Size{2, 2}));
    EXPECT_EQ(ValueOf(header, 0x6000, 0x3000).size(), 2);
    // Rows 1 and 2 are kept, so y drops by one: the first frame's (1, 2) becomes (1, 1). In the
    // second frame (0, 0) is cut off and (0, 1) becomes (0, 0).
    std::vector<bool> cropped = Plane(2, 2, {{1, 1}});
    const std::vector<bool> secondCropped = Plane(2, 2, {{0, 0}});
    cropped.insert(cropped.end(), secondCropped.begin(), secondCropped.end());
    EXPECT_EQ(BitsOf(header, 0x6000, 8), cropped);
}

// Planes whose data or size cannot be trusted are left exactly as they were.
TEST(OverlayPlanes, UnusablePlanesStayUnchanged)
{
    // Sizes are held as raw bytes so that a case can give them the wrong width. A null frame count
    // leaves that element out.
    struct Case {
        const char* what;
        QByteArray rows, columns, data;
        const char* frames;
    };
    const QByteArray two = testdata::Numbers<uint16_t>({2}), three = testdata::Numbers<uint16_t>({3});
    // 64 x 64 bits need 512 bytes, two more than are given, and three frames of 6 bits need 18
    // bits, more than two bytes. 70000 columns fit their 32-bit value and 8750 bytes cover them,
    // but a quarter turn would make them rows, past the 65535 that 16 bits can hold.
    const QList<Case> cases = {
        {"data shorter than rows x columns bits", testdata::Numbers<uint16_t>({64}), testdata::Numbers<uint16_t>({64}),
         QByteArray(510, '\xFF'), nullptr},
        {"data shorter than its frames", two, three, QByteArray(2, '\xFF'), "3"},
        {"zero rows", testdata::Numbers<uint16_t>({0}), three, QByteArray(2, '\xFF'), nullptr},
        {"one-byte columns", two, QByteArray(1, '\x03'), QByteArray(2, '\xFF'), nullptr},
        {"eight-byte rows", testdata::Numbers<uint64_t>({2}), three, QByteArray(2, '\xFF'), nullptr},
        {"no data", two, three, QByteArray(), nullptr},
        {"turned size does not fit 16 bits", testdata::Numbers<uint16_t>({1}), testdata::Numbers<uint32_t>({70000}),
         QByteArray(8750, '\x01'), nullptr},
    };
    for (const Case& c : cases) {
        for (auto transform : {RotateOverlaysLeft, RotateOverlaysRight, RotateOverlays180, FlipOverlaysHorizontal,
                               FlipOverlaysVertical}) {
            CDicomHeader header;
            Put(header, testdata::Element(0x6000, 0x0010, "", c.rows));
            Put(header, testdata::Element(0x6000, 0x0011, "", c.columns));
            if (c.frames)
                Put(header, testdata::Text(0x6000, 0x0015, "IS", c.frames));
            Put(header, testdata::Text(0x6000, 0x0040, "CS", "G "));
            if (!c.data.isEmpty())
                Put(header, testdata::Element(0x6000, 0x3000, "OW", c.data));
            transform(header);
            // The case is found by its text, so this string and the one in the table have to
            // change together.
            if (std::string(c.what) == "turned size does not fit 16 bits" &&
                (transform == RotateOverlays180 || transform == FlipOverlaysHorizontal || transform == FlipOverlaysVertical))
                continue;  // those keep the size and may change the plane
            EXPECT_EQ(ValueOf(header, 0x6000, 0x0010), c.rows) << c.what;
            EXPECT_EQ(ValueOf(header, 0x6000, 0x0011), c.columns) << c.what;
            EXPECT_EQ(ValueOf(header, 0x6000, 0x3000), c.data) << c.what;
        }
    }
}

// Overlay elements of any size and content: every transform and crop keeps inside the values
// (the sanitizer build runs this too). Enough of the planes are usable to reach every transform.
TEST(OverlayPlanes, HostilePlanesRunClean)
{
    // The fixed seed gives the same number sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 random(20261226);
    int changed = 0;
    auto pick = [&random](uint32_t below) { return uint32_t(random() % below); };
    for (int round = 0; round < 3000; ++round) {
        CDicomHeader header;
        const int planes = 1 + int(pick(3));
        for (int p = 0; p < planes; ++p) {
            const uint16_t group = uint16_t(0x6000 + 2 * p);
            // Two draws in five give a 16-bit size under 24, which small data can cover; the
            // others give a 32-bit size under 40, any 32-bit value, or zero to five equal bytes.
            auto dimension = [&]() -> QByteArray {
                switch (pick(5)) {
                case 0: return testdata::Numbers<uint32_t>({pick(40)});
                case 1: return testdata::Numbers<uint32_t>({uint32_t(random())});
                case 2: return QByteArray(int(pick(6)), char(pick(256)));
                default: return testdata::Numbers<uint16_t>({uint16_t(pick(24))});
                }
            };
            Put(header, testdata::Element(group, 0x0010, "", dimension()));
            Put(header, testdata::Element(group, 0x0011, "", dimension()));
            if (pick(3) == 0)
                Put(header, testdata::Text(group, 0x0015, "IS", QByteArray::number(int(pick(5)) - 1).constData()));
            Put(header, testdata::Text(group, 0x0040, "CS", pick(6) ? "G " : "R "));
            if (pick(8)) {
                QByteArray data(int(pick(200)), '\0');
                for (char& byte : data)
                    byte = char(pick(256));
                Put(header, testdata::Element(group, 0x3000, pick(2) ? "OW" : "OB", data));
            }
        }
        std::vector<QByteArray> before;
        for (int p = 0; p < planes; ++p)
            before.push_back(ValueOf(header, uint16_t(0x6000 + 2 * p), 0x3000));
        switch (pick(6)) {
        case 0: RotateOverlaysLeft(header); break;
        case 1: RotateOverlaysRight(header); break;
        case 2: RotateOverlays180(header); break;
        case 3: FlipOverlaysHorizontal(header); break;
        case 4: FlipOverlaysVertical(header); break;
        default: {
            // Left and top run from -5 to 24, and right and bottom from 5 before them to 34 after,
            // so crops outside the plane and ones that end before they start come up too.
            const int left = int(pick(30)) - 5, top = int(pick(30)) - 5;
            CropOverlays(header, left, top, left + int(pick(40)) - 5, top + int(pick(40)) - 5);
        }
        }
        for (int p = 0; p < planes; ++p)
            changed += ValueOf(header, uint16_t(0x6000 + 2 * p), 0x3000) != before[size_t(p)];
    }
    // The bits themselves are not checked; the rounds have to finish. The lower bound on changed
    // planes catches a run in which nearly all planes were refused and the transforms had no work.
    EXPECT_GT(changed, 200);
}
