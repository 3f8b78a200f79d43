#include "SeriesTestData.h"
#include "TestSupport.h"
#include "series/ScoutCalc.h"

#include <gtest/gtest.h>

#include <QList>
#include <QTemporaryDir>

using namespace seriestest;

void PrintTo(const ScoutPoint& p, std::ostream* os)
{
    *os << '(' << p.x << ", " << p.y << ')';
}

namespace {

const QString kAxial = QStringLiteral("1\\0\\0\\0\\1\\0");
const QString kCoronal = QStringLiteral("1\\0\\0\\0\\0\\-1");
const QString kOrigin = QStringLiteral("0\\0\\0");
const QString kUnitSpacing = QStringLiteral("1\\1");

// B at the position, axial, 100 x 100 pixels of 1 mm, projected into an axial A at the origin.
CScoutCalc ProjectAxialPoint(const QString& positionB, const QString& spacingA = kUnitSpacing)
{
    CScoutCalc calc;
    EXPECT_TRUE(calc.Compute(kOrigin, kAxial, spacingA, 512, 512, positionB, kAxial, kUnitSpacing, 100, 100));
    return calc;
}

} // namespace

// An axial slice seen from a coronal scout is a line along the row of its height.
TEST(ScoutCalc, AxialSliceOnACoronalScoutIsEdgeOn)
{
    CScoutCalc calc;
    ASSERT_TRUE(calc.Compute(kOrigin, kCoronal, kUnitSpacing, 256, 256, QStringLiteral("0\\0\\-10"), kAxial, kUnitSpacing,
                             100, 100));
    EXPECT_EQ(calc.m_TopLeft, (ScoutPoint{0, 10}));
    EXPECT_EQ(calc.m_TopRight, (ScoutPoint{100, 10}));
    EXPECT_EQ(calc.m_BottomLeft, (ScoutPoint{0, 10}));
    EXPECT_EQ(calc.m_BottomRight, (ScoutPoint{100, 10}));
    int tx, ty, bx, by, lx, ly, rx, ry;
    ASSERT_TRUE(calc.GetCenterLines(tx, ty, bx, by, lx, ly, rx, ry));
    EXPECT_EQ((QList<int>{tx, ty, bx, by, lx, ly, rx, ry}), (QList<int>{50, 10, 50, 10, 0, 10, 100, 10}));
    EXPECT_FALSE(calc.IsSameOrientation());
}

TEST(ScoutCalc, PixelCoordinatesRoundHalfAwayThenCutTowardZero)
{
    const CScoutCalc calc = ProjectAxialPoint(QStringLiteral("-9.6\\9.6\\0"));
    EXPECT_EQ(calc.m_TopLeft, (ScoutPoint{-9, 10}));
    EXPECT_EQ(ProjectAxialPoint(QStringLiteral("9.4\\-9.4\\0")).m_TopLeft, (ScoutPoint{9, -8}));
}

// The first spacing value is the distance between rows (y), the second between columns (x).
TEST(ScoutCalc, SpacingOrderRowsThenColumns)
{
    EXPECT_EQ(ProjectAxialPoint(QStringLiteral("10\\0\\0"), QStringLiteral("0.5\\0.25")).m_TopLeft, (ScoutPoint{40, 0}));
    EXPECT_EQ(ProjectAxialPoint(QStringLiteral("0\\10\\0"), QStringLiteral("0.5\\0.25")).m_TopLeft, (ScoutPoint{0, 20}));

    // B's extent: columns x column spacing along the row, rows x row spacing down the column.
    CScoutCalc calc;
    ASSERT_TRUE(calc.Compute(kOrigin, kAxial, kUnitSpacing, 512, 512, kOrigin, kAxial, QStringLiteral("1\\2"), 100, 50));
    EXPECT_EQ(calc.m_TopRight, (ScoutPoint{200, 0}));
    EXPECT_EQ(calc.m_BottomLeft, (ScoutPoint{0, 50}));
    EXPECT_EQ(calc.m_BottomRight, (ScoutPoint{200, 50}));
    EXPECT_EQ(calc.m_Top, (ScoutPoint{100, 0}));
    EXPECT_EQ(calc.m_Bottom, (ScoutPoint{100, 50}));
    EXPECT_EQ(calc.m_Left, (ScoutPoint{0, 25}));
    EXPECT_EQ(calc.m_Right, (ScoutPoint{200, 25}));
    EXPECT_TRUE(calc.IsSameOrientation());
}

// Nothing is projected, and nothing divided by zero, unless both images are fully described.
TEST(ScoutCalc, ComputeRefusesUnusableGeometry)
{
    struct Case {
        const char* what;
        QString positionA, orientationA, spacingA;
        uint32_t columnsA;
        QString positionB, orientationB, spacingB;
        uint32_t rowsB;
    };
    const QString empty;
    const QList<Case> cases = {
        {"A spacing zero", kOrigin, kAxial, QStringLiteral("0\\1"), 64, kOrigin, kAxial, kUnitSpacing, 64},
        {"A spacing one value", kOrigin, kAxial, QStringLiteral("1"), 64, kOrigin, kAxial, kUnitSpacing, 64},
        {"B spacing zero", kOrigin, kAxial, kUnitSpacing, 64, kOrigin, kAxial, QStringLiteral("1\\0"), 64},
        {"B spacing missing", kOrigin, kAxial, kUnitSpacing, 64, kOrigin, kAxial, empty, 64},
        {"comma decimals", kOrigin, kAxial, QStringLiteral("0,5\\0,5"), 64, kOrigin, kAxial, kUnitSpacing, 64},
        {"A position one backslash", QStringLiteral("1\\2"), kAxial, kUnitSpacing, 64, kOrigin, kAxial, kUnitSpacing, 64},
        {"B position letters", kOrigin, kAxial, kUnitSpacing, 64, QStringLiteral("1\\2\\x"), kAxial, kUnitSpacing, 64},
        {"A orientation four values", kOrigin, QStringLiteral("1\\0\\0\\1"), kUnitSpacing, 64, kOrigin, kAxial, kUnitSpacing, 64},
        {"A no columns", kOrigin, kAxial, kUnitSpacing, 0, kOrigin, kAxial, kUnitSpacing, 64},
        {"B no rows", kOrigin, kAxial, kUnitSpacing, 64, kOrigin, kAxial, kUnitSpacing, 0},
        {"A empty position", empty, kAxial, kUnitSpacing, 64, kOrigin, kAxial, kUnitSpacing, 64},
    };
    for (const Case& c : cases) {
        CScoutCalc calc;
        EXPECT_FALSE(calc.Compute(c.positionA, c.orientationA, c.spacingA, c.columnsA, 64, c.positionB, c.orientationB,
                                  c.spacingB, 64, c.rowsB))
            << c.what;
        EXPECT_EQ(calc.m_TopRight, (ScoutPoint{})) << c.what;
        EXPECT_EQ(calc.m_BottomRight, (ScoutPoint{})) << c.what;
    }
}

TEST(ScoutCalc, RejectedPositionInvalidatesTheImage)
{
    CScoutCalc calc;
    ASSERT_TRUE(calc.SetPositionA(QStringLiteral("1\\2\\3")));
    ASSERT_TRUE(calc.SetOrientationA(kAxial));
    EXPECT_TRUE(calc.m_A.valid);
    EXPECT_FLOAT_EQ(calc.m_A.position[2], 3);
    EXPECT_FALSE(calc.SetPositionA(QStringLiteral("1\\2")));
    EXPECT_FALSE(calc.m_A.valid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calc.m_A.position[i], 0);
        EXPECT_EQ(calc.m_A.row[i], 0);
        EXPECT_EQ(calc.m_A.column[i], 0);
    }
    // Numbers are scanned as "%f\%f\%f" scans them: white space before a number is skipped, a
    // backslash must follow it directly, and what does not scan keeps its old value.
    ASSERT_TRUE(calc.SetPositionA(QStringLiteral("  4\\ 5\\6")));
    EXPECT_EQ((QList<float>{calc.m_A.position[0], calc.m_A.position[1], calc.m_A.position[2]}), (QList<float>{4, 5, 6}));
    ASSERT_TRUE(calc.SetPositionA(QStringLiteral("7 \\8\\9")));
    EXPECT_EQ((QList<float>{calc.m_A.position[0], calc.m_A.position[1], calc.m_A.position[2]}), (QList<float>{7, 5, 6}));

    // A refused orientation changes nothing; numbers that do not scan keep their old values.
    ASSERT_TRUE(calc.SetOrientationB(QStringLiteral("0.5\\0.5\\0\\0\\0\\1")));
    EXPECT_FALSE(calc.SetOrientationB(QStringLiteral("1\\0\\0")));
    EXPECT_FLOAT_EQ(calc.m_B.row[0], 0.5f);
    ASSERT_TRUE(calc.SetOrientationB(QStringLiteral("1\\0\\\\\\\\")));
    EXPECT_FLOAT_EQ(calc.m_B.row[0], 1);
    EXPECT_FLOAT_EQ(calc.m_B.row[1], 0);
    EXPECT_FLOAT_EQ(calc.m_B.column[2], 1);  // kept
}

TEST(ScoutCalc, NumberTextTests)
{
    struct Case {
        const char* text;
        bool triple, six;
    };
    const QList<Case> cases = {
        {"1\\2\\3", true, false},
        {" -1.5E+2 \\ 2e-1\\3", true, false},
        {"1\\2", false, false},
        {"1\\2\\3\\", true, false},
        {"1\\0\\0\\0\\1\\0", true, true},
        {"1\\0\\0\\0\\1", true, false},
        {"", false, true},
        {"1\\0\\0\\0\\1\\x", false, false},
        {"1,0\\0\\0\\0\\1\\0", false, false},
        {"\\\\\\\\\\", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTripleNumberText(QString::fromLatin1(c.text)), c.triple) << c.text;
        EXPECT_EQ(IsSixNumberText(QString::fromLatin1(c.text)), c.six) << c.text;
    }
}

// Orientation components agree when both magnitudes are at least 0.95 or both below it: a
// flipped axis lies in the same plane, a missing one does not.
TEST(ScoutCalc, SameOrientationComparesCosineMagnitudes)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const QList<Case> cases = {
        {"1\\0\\0\\0\\1\\0", "0.96\\0\\0\\0\\1\\0", true},
        {"1\\0\\0\\0\\1\\0", "-1\\0\\0\\0\\-1\\0", true},
        {"1\\0\\0\\0\\1\\0", "0.94\\0.3\\0\\0\\1\\0", false},
        {"-1\\0\\0\\0\\1\\0", "0\\0\\0\\0\\1\\0", false},
        {"1\\0\\0\\0\\1\\0", "1\\0\\0\\0\\0\\-1", false},
        {"0\\1\\0\\0\\0\\-1", "0\\-1\\0\\0\\0\\1", true},
    };
    for (const Case& c : cases) {
        CScoutCalc calc;
        ASSERT_TRUE(calc.SetOrientationA(QString::fromLatin1(c.a)));
        ASSERT_TRUE(calc.SetOrientationB(QString::fromLatin1(c.b)));
        EXPECT_EQ(calc.IsSameOrientation(), c.same) << c.a << " / " << c.b;
    }
}

// The probe reads the two files as the views do and prints the lines of IMAGE on SCOUT.
TEST(ScoutCalc, ProbeDrawsLocalizerLinesFromFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString scoutPath = folder.filePath(QStringLiteral("scout.dcm"));
    const QString imagePath = folder.filePath(QStringLiteral("image.dcm"));
    const QString flatPath = folder.filePath(QStringLiteral("flat.dcm"));
    {
        CDicomHeader scout;
        SetText(scout, 0x0008, 0x0060, "CT");
        SetPlane(scout, "-100\\0\\100", "1\\0\\0\\0\\0\\-1", "0.5\\0.5", 400, 400);
        ASSERT_TRUE(SaveAsPart10(scout, scoutPath));
        CDicomHeader image;
        SetText(image, 0x0008, 0x0060, "CT");
        SetPlane(image, " -50\\-20\\40.25 ", "1\\0\\0\\0\\1\\0", "0.8\\0.8", 128, 128);
        ASSERT_TRUE(SaveAsPart10(image, imagePath));
        CDicomHeader flat;  // no pixel spacing
        SetPlane(flat, "0\\0\\0", "1\\0\\0\\0\\1\\0", nullptr, 128, 128);
        ASSERT_TRUE(SaveAsPart10(flat, flatPath));
    }
    // Width 128 x 0.8 = 102.4 mm from x = -50: columns (50 / 0.5) = 100 to 304.8 -> 305; the
    // plane z = 40.25 lies 59.75 mm below the scout's top edge: row 119.5 -> 120.
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("localizer"), scoutPath, imagePath}, &out, &err), 0) << err.constData();
    EXPECT_EQ(out, QByteArray("corners 100 120 305 120 100 120 305 120\n"
                              "centre 202 120 202 120 100 120 305 120\n"));
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("localizer"), scoutPath, flatPath}, &out, &err), 0) << err.constData();
    EXPECT_EQ(out, QByteArray("none\n"));
    EXPECT_NE(testsupport::RunProbe({QStringLiteral("localizer"), scoutPath}, &out, &err), 0);
}
