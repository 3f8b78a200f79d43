/*
 * Checks how spacing, slice thickness, position, orientation and edge labels are read from a data
 * set, including which attribute wins when several are present. Each test builds small headers in
 * memory, calls one getter and compares both its result and its output arguments. Those outputs
 * start at values no case expects from a successful read, so the tests can tell "left alone" from
 * "written as 0". For spacing and thickness the load-time readers are checked too; they fill the
 * header's members and keep the old values when the source is absent.
 */
#include "DataSetBuilder.h"
#include "dicom/TagQueries.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <memory>

using namespace testdata;

TEST(GeometryAttributes, ParseDoublePairLimitsEachValue)
{
    // A single value serves for both numbers. Each one is checked for itself: 0, negatives,
    // 0.000001, 20000, text, nan and inf are rejected and come back as 0, while 10000 still
    // passes. The result is true only if both pass, so "20000\1" gives 0 and 1 with false.
    struct Case {
        QByteArray text;
        double first, second;
        bool ok;
    };
    const QList<Case> cases = {
        {"0.5", 0.5, 0.5, true},
        {"0\\0.5", 0, 0.5, false},
        {"20000\\1", 0, 1, false},
        {"0.3\\0.4 ", 0.3, 0.4, true},
        {" 1.5e-1\\2", 0.15, 2, true},
        {"0.000001\\10000", 0, 10000, false},
        {"-1\\1", 0, 1, false},
        {"abc\\1", 0, 1, false},
        {"nan\\inf", 0, 0, false},
        {QByteArray("0.7\0\\9", 6), 0.7, 0.7, true}, // the text ends at a zero byte
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDicomTag> tag(Element(0x0028, 0x0030, "DS", c.text));
        // Both outputs are written even on failure, so the -1 must be gone in every case.
        double first = -1, second = -1;
        EXPECT_EQ(ParseDoublePair(*tag, first, second), c.ok) << c.text.constData();
        EXPECT_DOUBLE_EQ(first, c.first) << c.text.constData();
        EXPECT_DOUBLE_EQ(second, c.second) << c.text.constData();
    }
}

TEST(GeometryAttributes, PixelSpacingSourceDependsOnModality)
{
    // CT and a missing modality read 0028,0030, while CR, DX and MG read 0018,1164, whatever the
    // letter case of the modality. There is no fallback between the two: CR with only 0028,0030
    // fails and leaves the outputs alone.
    struct Case {
        const char* modality; // null: none
        const char* pixelSpacing;
        const char* imagerSpacing;
        bool ok;
        double first, second;
        bool hasSource; // the modality's source attribute is present
    };
    const QList<Case> cases = {
        {"CT", "0.5\\0.6", "0.1\\0.1", true, 0.5, 0.6, true},
        {nullptr, "0.5\\0.6", nullptr, true, 0.5, 0.6, true},
        {"CR", "0.5\\0.6", nullptr, false, -1, -1, false},
        {"cr", nullptr, "0.15\\0.16", true, 0.15, 0.16, true},
        {"DX", "0.5\\0.6", "0.2\\0.3", true, 0.2, 0.3, true},
        {"MG", nullptr, "0\\0.3", false, 0, 0.3, true},
        {"US", nullptr, nullptr, false, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modality ? c.modality : "no modality");
        CDicomHeader header;
        // The elements go straight into the list, without the work an insert does, so they have to
        // be added in tag order by hand: 0008, 0018, 0028.
        if (c.modality)
            header.m_Tags.push_back(Text(0x0008, 0x0060, "CS", c.modality));
        if (c.imagerSpacing)
            header.m_Tags.push_back(Text(0x0018, 0x1164, "DS", c.imagerSpacing));
        if (c.pixelSpacing)
            header.m_Tags.push_back(Text(0x0028, 0x0030, "DS", c.pixelSpacing));
        double first = -1, second = -1;
        EXPECT_EQ(header.GetPixelSpacing(0, first, second), c.ok);
        EXPECT_DOUBLE_EQ(first, c.first);
        EXPECT_DOUBLE_EQ(second, c.second);

        // The load-time reader fills the stored pair from the same source, or keeps it.
        header.m_dPixelSpacing[0] = header.m_dPixelSpacing[1] = 9;
        header.ReadPixelSpacing();
        const bool hasSource = c.hasSource;
        EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[0], hasSource ? c.first : 9);
        EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[1], hasSource ? c.second : 9);
    }
}

TEST(GeometryAttributes, EnhancedDataSetsTakeSpacingFromFunctionalGroups)
{
    // Builds the sequence 0028,9110 with one item that holds a slice thickness and the given
    // spacing, as it is nested in a functional group item.
    auto measures = [](const char* spacing) {
        return Sequence(0x0028, 0x9110, {Item({Text(0x0018, 0x0050, "DS", "1"), Text(0x0028, 0x0030, "DS", spacing)})});
    };
    // Shared only: every frame.
    CDicomHeader shared;
    Fill(shared, {Text(0x0008, 0x0060, "CS", "CT"), Sequence(0x5200, 0x9229, {Item({measures("0.7\\0.8")})})});
    for (uint32_t frame : {0u, 5u}) {
        double first = 0, second = 0;
        EXPECT_TRUE(shared.GetPixelSpacing(frame, first, second));
        EXPECT_DOUBLE_EQ(first, 0.7);
        EXPECT_DOUBLE_EQ(second, 0.8);
    }
    // Per frame only: frame i from item i; past the last item nothing.
    CDicomHeader perFrame;
    Fill(perFrame, {Text(0x0008, 0x0060, "CS", "MR"),
                    Sequence(0x5200, 0x9230, {Item({measures("0.1\\0.1")}), Item({measures("0.2\\0.3")})})});
    double first = 0, second = 0;
    // Frames count from 0, so frame 1 reads the second item.
    EXPECT_TRUE(perFrame.GetPixelSpacing(1, first, second));
    EXPECT_DOUBLE_EQ(first, 0.2);
    EXPECT_DOUBLE_EQ(second, 0.3);
    first = second = -1;
    // Frame 2 has no item, and there is no 0028,0030 at the top level to use instead, so the
    // outputs stay as they were.
    EXPECT_FALSE(perFrame.GetPixelSpacing(2, first, second));
    EXPECT_DOUBLE_EQ(first, -1);

    // Shared wins over per-frame; an empty spacing in the shared item is skipped.
    CDicomHeader both;
    Fill(both, {Text(0x0008, 0x0060, "CS", "CT"),
                Sequence(0x5200, 0x9229, {Item({Sequence(0x0028, 0x9110, {Item({Element(0x0028, 0x0030, "DS", {})})})})}),
                Sequence(0x5200, 0x9230, {Item({measures("0.4\\0.4")})})});
    // The shared item does hold 0028,9110, but its spacing is empty, so the search has to go on to
    // frame 0 of the per-frame groups.
    EXPECT_TRUE(both.GetPixelSpacing(0, first, second));
    EXPECT_DOUBLE_EQ(first, 0.4);

    // Other modalities never look into the functional groups.
    CDicomHeader ultrasound;
    Fill(ultrasound, {Text(0x0008, 0x0060, "CS", "US"), Sequence(0x5200, 0x9229, {Item({measures("0.7\\0.8")})})});
    EXPECT_FALSE(ultrasound.GetPixelSpacing(0, first, second));
}

TEST(GeometryAttributes, SliceThicknessFallsBackToSpacingBetweenSlices)
{
    // A thickness of 0 or below gives way to 0018,0088. If that does not help, the result is
    // false, but the last value read is still written: "-1" alone gives -1. Only with both absent
    // is the output left alone.
    struct Case {
        const char* thickness;
        const char* spacing;
        bool ok;
        double value; // -7: not written
    };
    const QList<Case> cases = {
        {"2.5", "1", true, 2.5},    {"0", "1.25", true, 1.25}, {"-1", nullptr, false, -1},
        {nullptr, "3", true, 3},    {nullptr, "0", false, 0},  {nullptr, nullptr, false, -7},
        {" 1.5 ", nullptr, true, 1.5},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        if (c.thickness)
            header.m_Tags.push_back(Text(0x0018, 0x0050, "DS", c.thickness));
        if (c.spacing)
            header.m_Tags.push_back(Text(0x0018, 0x0088, "DS", c.spacing));
        double value = -7;
        EXPECT_EQ(header.GetSliceThickness(value), c.ok) << (c.thickness ? c.thickness : "-");
        EXPECT_DOUBLE_EQ(value, c.value) << (c.thickness ? c.thickness : "-");
    }
    CDicomHeader loaded;
    loaded.m_dSliceThickness = 4;
    loaded.ReadSliceThickness();
    EXPECT_DOUBLE_EQ(loaded.m_dSliceThickness, 4); // absent: kept
    loaded.m_Tags.push_back(Text(0x0018, 0x0050, "DS", "-2.5"));
    loaded.ReadSliceThickness();
    EXPECT_DOUBLE_EQ(loaded.m_dSliceThickness, -2.5); // no range check at load
}

TEST(GeometryAttributes, ImagePositionFollowsItsFallbackChain)
{
    // Wraps a position the way a per-frame item holds it: item, sequence, item, then the text. The
    // element numbers are parameters because ultrasound uses others than CT and MR.
    auto planePosition = [](uint16_t sequenceElement, uint16_t positionElement, const char* text) {
        return Item({Sequence(0x0020, sequenceElement, {Item({Text(0x0020, positionElement, "DS", text)})})});
    };
    struct Case {
        const char* label;
        // Fills the header for the case. Some of these functions capture planePosition by
        // reference, so they may run only while this test is active.
        std::function<void(CDicomHeader&)> build;
        uint32_t frame;
        // Expected position. A slice location replaces all three values with 0, 0 and itself, even
        // beside an image position; one that is not DS still wins but leaves z at 0.
        double x, y, z;
    };
    const QList<Case> cases = {
        {"image position", [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", "1\\2\\3")}); }, 0, 1, 2, 3},
        {"spaces around the backslashes",
         [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", " -10.5 \\ 2E1\\ 3 ")}); }, 0, -10.5, 20, 3},
        {"slice location wins over image position",
         [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", "1\\2\\3"), Text(0x0020, 0x1041, "DS", "-12.5")}); }, 0, 0, 0, -12.5},
        {"slice location that is not DS",
         [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", "1\\2\\3"), Text(0x0020, 0x1041, "LO", "7")}); }, 0, 0, 0, 0},
        {"two of three values", [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", "4\\5")}); }, 0, 4, 5, 0},
        {"garbage stops the scan", [](CDicomHeader& h) { Fill(h, {Text(0x0020, 0x0032, "DS", "4\\x\\6")}); }, 0, 4, 0, 0},
        {"nothing", [](CDicomHeader&) {}, 0, 0, 0, 0},
        {"multi-frame CT from the per-frame groups",
         [&](CDicomHeader& h) {
             Fill(h, {Text(0x0008, 0x0060, "CS", "CT"), Text(0x0020, 0x0032, "DS", "9\\9\\9"), Text(0x0028, 0x0008, "IS", "2"),
                      Sequence(0x5200, 0x9230, {planePosition(0x9113, 0x0032, "1\\1\\1"), planePosition(0x9113, 0x0032, "2\\2\\2")})});
             // The per-frame groups are used only if this member is above 1. Frame 1 then takes
             // the second item, and the 9\9\9 at the top level is passed over.
             h.m_nFrames = 2;
         },
         1, 2, 2, 2},
        {"single-frame CT ignores the per-frame groups",
         [&](CDicomHeader& h) {
             Fill(h, {Text(0x0008, 0x0060, "CS", "CT"), Text(0x0020, 0x0032, "DS", "9\\9\\9"),
                      Sequence(0x5200, 0x9230, {planePosition(0x9113, 0x0032, "1\\1\\1")})});
             // The same groups as before, but with a single frame the top-level position applies.
             h.m_nFrames = 1;
         },
         0, 9, 9, 9},
        {"CT frame past the per-frame items falls back",
         [&](CDicomHeader& h) {
             Fill(h, {Text(0x0008, 0x0060, "CS", "MR"), Text(0x0020, 0x0032, "DS", "9\\9\\9"),
                      Sequence(0x5200, 0x9230, {planePosition(0x9113, 0x0032, "1\\1\\1")})});
             // Three frames but one item, so frame 2 finds nothing and takes the top-level
             // position. The modality is MR, which goes the same way as CT.
             h.m_nFrames = 3;
         },
         2, 9, 9, 9},
        {"ultrasound volume position",
         [&](CDicomHeader& h) {
             Fill(h, {Text(0x0008, 0x0060, "CS", "US"),
                      Sequence(0x5200, 0x9230, {planePosition(0x930E, 0x9301, "0\\0\\0"), planePosition(0x930E, 0x9301, "5\\6\\7")})});
             // Ultrasound keeps its positions in 0020,930E and 0020,9301; frame 1 reads the second
             // item.
             h.m_nFrames = 2;
         },
         1, 5, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDicomHeader header;
        c.build(header);
        // The -1 must always be overwritten: the case with no attributes expects zeros.
        double x = -1, y = -1, z = -1;
        header.GetImagePosition(c.frame, x, y, z);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(z, c.z);
    }
}

TEST(GeometryAttributes, ImageOrientationNeedsExactlySixValues)
{
    // The sixth value must be there and not empty. A backslash after it does no harm, but one
    // after the fifth value leaves the sixth empty and the reading fails.
    struct Case {
        const char* text;
        bool ok;
    };
    const QList<Case> cases = {
        {"1\\0\\0\\0\\1\\0", true},    {" 1\\0\\0\\0\\1\\0 ", true}, {"1\\0\\0\\0\\1\\0\\", true},
        {"1\\0\\0\\0\\1\\", false},    {"1\\0\\0\\0\\1", false},      {"", false},
        {"1\\0\\0\\0\\1\\0\\7", true}, // pieces beyond the sixth are ignored
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        Fill(header, {Text(0x0020, 0x0037, "DS", c.text)});
        // Row cosines come first, then column cosines, so v[0] and v[4] are the two ones of a
        // plain axial image.
        double v[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(header.GetImageOrientation(v[0], v[1], v[2], v[3], v[4], v[5]), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v[0], 1);
            EXPECT_DOUBLE_EQ(v[4], 1);
            EXPECT_DOUBLE_EQ(v[5], 0);
        }
    }
    CDicomHeader absent;
    double v[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(absent.GetImageOrientation(v[0], v[1], v[2], v[3], v[4], v[5]));
    // With the attribute absent, the outputs are left alone.
    EXPECT_DOUBLE_EQ(v[0], 9);
}

TEST(GeometryAttributes, OrientationLabelsFromCosinesOrPatientOrientation)
{
    // The row direction names the right edge and the column direction the bottom; left and top get
    // the opposite letters. For 1\0\0 the row runs towards L, so right is L and left is R. An
    // oblique direction gives two letters, as 0.7071\0.7071\0 gives LP on the right and RA on the
    // left.
    struct Case {
        const char* orientation;        // null: absent
        const char* patientOrientation; // null: absent
        bool ok;
        const char *left, *right, *top, *bottom;
    };
    // Cosines win over the patient orientation: in the third case the latter would put L on the
    // right, but the result is R. Patient orientation may be split by a slash too. Its lower-case
    // letters give empty labels with true, and a single value labels only left and right.
    const QList<Case> cases = {
        {"1\\0\\0\\0\\1\\0", nullptr, true, "R", "L", "A", "P"},
        {"0.7071\\0.7071\\0\\0\\0\\-1", nullptr, true, "RA", "LP", "H", "F"},
        {"-1\\0\\0\\0\\0\\1", "L\\P", true, "L", "R", "F", "H"},
        {"0.0009\\-0.9999\\0.0015\\0\\0\\-1", nullptr, true, "P", "A", "H", "F"}, // 0.0015 truncates to 0.001: no letter
        {"1\\0\\0\\0\\1\\", "L\\P", true, "R", "L", "A", "P"},
        {nullptr, "A/F", true, "P", "A", "H", "F"},
        {nullptr, "a\\f", true, "", "", "", ""},
        {nullptr, "LP", true, "RA", "LP", "", ""},
        {nullptr, nullptr, false, "x", "x", "x", "x"},
        {"1\\0\\0", nullptr, false, "x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation ? c.orientation : "-") + " / " + (c.patientOrientation ? c.patientOrientation : "-"));
        CDicomHeader header;
        if (c.patientOrientation)
            header.m_Tags.push_back(Text(0x0020, 0x0020, "CS", c.patientOrientation));
        if (c.orientation)
            header.m_Tags.push_back(Text(0x0020, 0x0037, "DS", c.orientation));
        // The "x" must survive when neither attribute gives labels, so a false result leaves the
        // caller's texts unchanged.
        QString left = "x", right = "x", top = "x", bottom = "x";
        EXPECT_EQ(header.GetOrientationLabels(left, right, top, bottom), c.ok);
        EXPECT_EQ(left, QLatin1String(c.left));
        EXPECT_EQ(right, QLatin1String(c.right));
        EXPECT_EQ(top, QLatin1String(c.top));
        EXPECT_EQ(bottom, QLatin1String(c.bottom));
    }
}
