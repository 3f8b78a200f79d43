/*
 * Checks on small headers built in memory how turns and mirrors rewrite Image Orientation and
 * Patient Orientation, and how new spacings and slice thicknesses are written as text. The
 * orientation tables go through one helper that builds a new header, calls the rewriter through a
 * function pointer, checks both output pointers and returns the element's raw bytes, so padding
 * and the sign of a zero count too. The spacing tests write over an old value in different
 * notations and expect the text, the header's reading functions and its number members to agree.
 */
#include "SeriesTestData.h"
#include "series/HeaderGeometryRewrite.h"

#include <gtest/gtest.h>

#include <QList>

using namespace seriestest;

namespace {

using Rewriter = void (*)(CDicomHeader&, CDicomTag*&, CDicomTag*&);

// Pairs a rewriter with a label, since a function pointer says nothing useful in a failure
// message.
struct NamedRewriter {
    const char* name;
    Rewriter rewrite;
};

const NamedRewriter kLeft{"left", RotateOrientationLeft};
const NamedRewriter kRight{"right", RotateOrientationRight};
const NamedRewriter kHalf{"180", RotateOrientation180};
const NamedRewriter kHorizontal{"horizontal", FlipOrientationHorizontal};
const NamedRewriter kVertical{"vertical", FlipOrientationVertical};

// A null text leaves its element out of the header, while an empty one still adds an element
// without a value. The last argument picks the element of group 0x0020 whose bytes are returned.
QByteArray Rewritten(const NamedRewriter& rewriter, const char* orientation, const char* patientOrientation,
                     uint16_t element)
{
    CDicomHeader header;
    if (orientation)
        Put(header, testdata::Text(0x0020, 0x0037, "DS", orientation));
    if (patientOrientation)
        Put(header, testdata::Text(0x0020, 0x0020, "CS", patientOrientation));
    double v[6];
    // Asked before the rewrite, because the expected output pointer depends on what the rewriter
    // found on entry.
    const bool usable = header.GetImageOrientation(v[0], v[1], v[2], v[3], v[4], v[5]);
    // Both pointers start as a non-null dummy that is compared but not followed. A rewriter that
    // forgot to set an output would fail even where null is expected.
    CDicomTag* image = reinterpret_cast<CDicomTag*>(1);
    CDicomTag* patient = reinterpret_cast<CDicomTag*>(1);
    rewriter.rewrite(header, image, patient);
    // An Image Orientation that cannot be read as six numbers gives null, although the element is
    // there. Patient Orientation is handed back whenever it exists.
    EXPECT_EQ(image, usable ? header.FindTag(0x0020, 0x0037) : nullptr) << rewriter.name;
    EXPECT_EQ(patient, header.FindTag(0x0020, 0x0020)) << rewriter.name;
    return ValueOf(header, 0x0020, element);
}

// Byte values in failure messages as their text.
std::string Shown(const QByteArray& bytes)
{
    return '"' + bytes.toStdString() + '"';
}

} // namespace

TEST(OrientationRewrite, ImageOrientationCosines)
{
    struct Case {
        NamedRewriter rewriter;
        const char* before;
        QByteArray after;
    };
    // A left turn makes the old column the new row and the negated old row the new column; a right
    // turn does the opposite. Negating zero gives -0, which is written with its sign and so counts
    // for the length: three negatives make 56 characters, four make 57 and need a space.
    const QList<Case> cases = {
        {kLeft, "1\\0\\0\\0\\1\\0", "0.000000\\1.000000\\0.000000\\-1.000000\\-0.000000\\-0.000000"},
        {kRight, "1\\0\\0\\0\\1\\0", "-0.000000\\-1.000000\\-0.000000\\1.000000\\0.000000\\0.000000"},
        // Six negatives make an odd length: one space is appended.
        {kHalf, "1\\0\\0\\0\\1\\0", "-1.000000\\-0.000000\\-0.000000\\-0.000000\\-1.000000\\-0.000000 "},
        {kHorizontal, "0.7071\\0.7071\\0\\0\\0\\-1", "-0.707100\\-0.707100\\-0.000000\\0.000000\\0.000000\\-1.000000 "},
        {kVertical, "0.7071\\0.7071\\0\\0\\0\\-1", "0.707100\\0.707100\\0.000000\\-0.000000\\-0.000000\\1.000000 "},
        // Not six values: the element stays as it was.
        {kLeft, "1\\0\\0\\0\\1\\", "1\\0\\0\\0\\1\\"},
        {kRight, "1\\0\\0\\0", "1\\0\\0\\0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(Rewritten(c.rewriter, c.before, nullptr, 0x0037)), Shown(c.after)) << c.rewriter.name << ' ' << c.before;
}

TEST(OrientationRewrite, PatientOrientationLetters)
{
    struct Case {
        NamedRewriter rewriter;
        const char* before;
        QByteArray after;
    };
    // The quarter turns fit a reversal of the whole value followed by opposite letters in one
    // half. LP\FH with its space reversed is space, HF\PL; a left turn then changes the second
    // half to AR, a right turn the first half to space, FH. Mirrors and the half turn exchange
    // letters in place.
    const QList<Case> cases = {
        {kLeft, "L\\P", "P\\R"},          {kRight, "L\\P", "A\\L"},     {kHalf, "L\\P", "R\\A"},
        {kHorizontal, "L\\P", "R\\P"},    {kVertical, "L\\P", "L\\A"},
        {kLeft, "L\\P ", " P\\R"},         // the padding space is reversed with the value
        {kLeft, "LP\\FH ", " HF\\AR"},
        {kRight, "LP\\FH ", " FH\\PL"},
        {kVertical, "LX/FH", "LX/HF"},    // a slash separates too; other bytes stay
        {kVertical, "AP", "AP"},          // no separator: no second value
        {kHorizontal, "AP", "PA"},
    };
    for (const Case& c : cases) {
        // Also without (and with an unusable) Image Orientation.
        EXPECT_EQ(Shown(Rewritten(c.rewriter, nullptr, c.before, 0x0020)), Shown(c.after)) << c.rewriter.name << ' ' << c.before;
        // Here the element exists but has two numbers; the letters must be rewritten all the same.
        EXPECT_EQ(Shown(Rewritten(c.rewriter, "1\\0", c.before, 0x0020)), Shown(c.after)) << c.rewriter.name << ' ' << c.before;
    }
    // An empty Patient Orientation is still the second output.
    EXPECT_TRUE(Rewritten(kLeft, nullptr, "", 0x0020).isEmpty());
}

TEST(SpacingWriters, PixelSpacingFormatFollowsTheOldValue)
{
    struct Case {
        const char* old;  // null: none
        QByteArray written;
    };
    // An exponent in the old text is kept, with its e or E in the same case; otherwise six
    // decimals are written. Two plain values and the backslash make 17 characters, hence the
    // space.
    const QList<Case> cases = {
        {nullptr, "0.250000\\0.500000 "},  // padded to an even length
        {"0.3\\0.3", "0.250000\\0.500000 "},
        {"3e-01\\3e-01", "2.500000e-01\\5.000000e-01 "},
        {"3E-01\\3E-01", "2.500000E-01\\5.000000E-01 "},
    };
    for (const Case& c : cases) {
        CDicomHeader header;
        SetText(header, 0x0008, 0x0060, "CT");
        if (c.old)
            SetText(header, 0x0028, 0x0030, c.old);
        SetPixelSpacing(header, 0.25, 0.5);
        EXPECT_EQ(Shown(ValueOf(header, 0x0028, 0x0030)), Shown(c.written)) << (c.old ? c.old : "none");
        double first = 0, second = 0;
        EXPECT_TRUE(header.GetPixelSpacing(0, first, second));
        EXPECT_DOUBLE_EQ(first, 0.25);
        EXPECT_DOUBLE_EQ(second, 0.5);
        // The header's own numbers must follow the text at once, without the header being read
        // again.
        EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[0], 0.25);
        EXPECT_DOUBLE_EQ(header.m_dPixelSpacing[1], 0.5);
    }
}

// Projection radiographs read their spacing from Imager Pixel Spacing: a calibration entered by
// the user goes there, or it would never be used.
TEST(SpacingWriters, ProjectionModalitiesGetImagerPixelSpacing)
{
    // The small mg shows that the modality is compared without regard to case.
    for (const char* modality : {"CR", "DX", "mg"}) {
        CDicomHeader header;
        SetText(header, 0x0008, 0x0060, modality);
        SetText(header, 0x0018, 0x1164, "1.5E-1\\1.5E-1");
        SetPixelSpacing(header, 0.2, 0.3);
        EXPECT_EQ(ValueOf(header, 0x0018, 0x1164), QByteArray("2.000000E-01\\3.000000E-01 ")) << modality;
        // Pixel Spacing must not be created beside it.
        EXPECT_EQ(header.FindTag(0x0028, 0x0030), nullptr) << modality;
        double first = 0, second = 0;
        ASSERT_TRUE(header.GetPixelSpacing(0, first, second)) << modality;
        EXPECT_DOUBLE_EQ(first, 0.2);
        EXPECT_DOUBLE_EQ(second, 0.3);
    }
}

TEST(SpacingWriters, SliceThickness)
{
    struct Case {
        const char* old;
        QByteArray written;
    };
    // The notation follows the old value as for the spacing. The texts have 8 or 12 characters, so
    // no padding is needed.
    for (const Case& c : {Case{nullptr, "1.250000"}, Case{"5", "1.250000"}, Case{"5e0", "1.250000e+00"},
                          Case{"5E0", "1.250000E+00"}}) {
        CDicomHeader header;
        if (c.old)
            SetText(header, 0x0018, 0x0050, c.old);
        SetSliceThickness(header, 1.25);
        EXPECT_EQ(ValueOf(header, 0x0018, 0x0050), c.written) << (c.old ? c.old : "none");
        EXPECT_DOUBLE_EQ(header.m_dSliceThickness, 1.25);
        double thickness = 0;
        EXPECT_TRUE(header.GetSliceThickness(thickness));
        EXPECT_DOUBLE_EQ(thickness, 1.25);
    }
}
