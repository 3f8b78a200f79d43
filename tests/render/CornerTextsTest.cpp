// Corner texts: date and time display, the patient and series lines, the slots of a CT data set
// with and without a profile section, the text size search and what gets drawn.
#include "../dicom/DataSetBuilder.h"
#include "render/CornerTexts.h"
#include "render/RenderOptions.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <gtest/gtest.h>

using testdata::Fill;
using testdata::Text;

namespace {

// Restores the renderer options after each test.
class CornerTextsTest : public testing::Test {
protected:
    // The options are one global object, so a fixed date format keeps the birth date in the
    // patient line the same whatever the object held before the test.
    void SetUp() override { m_Saved = g_RenderOptions; g_RenderOptions.shortDateFormat = QStringLiteral("M/d/yy"); }
    // Putting the whole struct back also drops the profileString callback that one test installs.
    // That callback refers to a map local to the test body, so it must not outlive the test.
    void TearDown() override { g_RenderOptions = m_Saved; }
    RenderOptions m_Saved;
};

// Gives the tests one CT data set whose values need tidying before display: "M " and "200 " carry
// padding, "120.0" is shown as 120, while the slice thickness "0.50" keeps its zero. The 512
// columns at 0.5 mm give the 256 mm field of view expected in the CT slots.
void FillCt(CDicomHeader& header)
{
    Fill(header, {Text(0x0008, 0x0060, "CS", "CT"), Text(0x0008, 0x0070, "LO", "Maker"),
                  Text(0x0008, 0x0080, "LO", "Clinic"), Text(0x0008, 0x1090, "LO", "Model 5"),
                  Text(0x0010, 0x0010, "PN", "Doe^John"), Text(0x0010, 0x0030, "DA", "19701231"),
                  Text(0x0010, 0x0040, "CS", "M "), Text(0x0018, 0x0050, "DS", "0.50"),
                  Text(0x0018, 0x0060, "DS", "120.0"), Text(0x0018, 0x1151, "IS", "200 "),
                  testdata::Element(0x0028, 0x0011, "US", testdata::Numbers<uint16_t>({512})), Text(0x0028, 0x0030, "DS", "0.5\\0.5 ")});
}

} // namespace

// The format supplies just the order of day, month and year. The result has slashes and a
// four-digit year even for "dd.MM.yyyy" or "yy". A value that is not a full date, such as the
// seven digits of "1970123", comes back unchanged, and so does a good date when the format names
// no day, month or year, as with "EEE".
TEST_F(CornerTextsTest, DatesFollowTheShortDateFormat)
{
    const struct {
        const char* value;
        const char* format;
        const char* shown;
    } cases[] = {
        {"19701231", "M/d/yy", "12/31/1970"},   {"19701231", "dd.MM.yyyy", "31/12/1970"},
        {"19701231", "yyyy-MM-dd", "1970/12/31"}, {"19701231", "yy/dd/MM", "1970/31/12"},
        {"1970.12.31", "M/d/yy", "12/31/1970"}, {"1970123", "M/d/yy", "1970123"},
        {"1970ab31", "M/d/yy", "1970ab31"},     {"19701231", "EEE", "19701231"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDicomDate(QString::fromLatin1(c.value), QString::fromLatin1(c.format)), QString::fromLatin1(c.shown))
            << c.value << " " << c.format;
}

// Six leading digits are split into pairs by colons. A value that already has colons and one too
// short for seconds, "1234", pass through as they are.
TEST_F(CornerTextsTest, TimesShowHoursMinutesSecondsAndTheFraction)
{
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"123456", "12:34:56"}, {"123456.78", "12:34:56.78"}, {"123456.078", "12:34:56.78"},
                 {"12:34:56", "12:34:56"}, {"1234", "1234"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDicomTime(QString::fromLatin1(c.value)), QString::fromLatin1(c.shown)) << c.value;
}

// Absent parts leave no stray separator: without the sex, the name and date are joined by a single
// ", ". The padding of "M " is trimmed first.
TEST_F(CornerTextsTest, PatientLineJoinsWhatIsPresent)
{
    CDicomHeader full;
    FillCt(full);
    EXPECT_EQ(BuildPatientLine(full), QStringLiteral("Doe^John, M, 12/31/1970"));
    CDicomHeader sexOnly;
    Fill(sexOnly, {Text(0x0010, 0x0040, "CS", "M ")});
    EXPECT_EQ(BuildPatientLine(sexOnly), QStringLiteral("M"));
    CDicomHeader noSex;
    Fill(noSex, {Text(0x0010, 0x0010, "PN", "Doe^John"), Text(0x0010, 0x0030, "DA", "19701231")});
    EXPECT_EQ(BuildPatientLine(noSex), QStringLiteral("Doe^John, 12/31/1970"));
}

// The comparison is by position, so an empty string in the expected list means that slot shows
// nothing, and a text moved to another slot fails the test even if its wording is right.
TEST_F(CornerTextsTest, CtDefaultsWithoutAProfileSection)
{
    CDicomHeader header;
    FillCt(header);
    CornerTextSlots slots;
    LoadCornerTextSlots(&header, slots);
    QStringList texts;
    for (const CornerTextSlot& slot : slots)
        texts << FormatCornerSlot(header, slot, 0);
    const QStringList expected{QStringLiteral("Clinic"), QString(), QStringLiteral("Maker Model 5"), QString(),
                               QStringLiteral("kV: 120"), QStringLiteral("mA: 200"), QStringLiteral("0.50 mm"),
                               QString(), QString(), QStringLiteral("DFOV: 256 mm"), QString(), QString(), QString()};
    EXPECT_EQ(texts, expected);
}

TEST_F(CornerTextsTest, ProfileSlotsReplaceTheDefaults)
{
    // An entry reads as prefix, group, element and suffix between bars, with the tag numbers in
    // decimal: 24 and 80 are 0x0018 and 0x0050, the slice thickness, hence "Slice 0.50 mm". Group
    // and element 0 mean plain text without a lookup. Keys count from 1 and slots from 0, so
    // CTDetails/1 fills slots[0].
    QMap<QString, QString> profile{{QStringLiteral("CTDetails/1"), QStringLiteral("Slice |24|80| mm")},
                                   {QStringLiteral("CTDetails/2"), QStringLiteral("|0|0|fixed text")},
                                   {QStringLiteral("CTDetails/3"), QStringLiteral("|0|0|")}};
    // The map is captured by reference and must live as long as the callback is used. A key it
    // lacks yields an empty string.
    g_RenderOptions.profileString = [&](const QString& section, const QString& key) {
        return profile.value(section + QLatin1Char('/') + key);
    };
    CDicomHeader header;
    FillCt(header);
    CornerTextSlots slots;
    LoadCornerTextSlots(&header, slots);
    EXPECT_EQ(FormatCornerSlot(header, slots[0], 0), QStringLiteral("Slice 0.50 mm"));
    EXPECT_EQ(FormatCornerSlot(header, slots[1], 0), QStringLiteral("fixed text"));
    // With no element, prefix or suffix, the entry leaves its slot unset.
    EXPECT_FALSE(slots[2].IsSet());
    EXPECT_FALSE(slots[4].IsSet());  // no built-in kV line once the profile sets a slot
}

TEST_F(CornerTextsTest, TextSizeShrinksWithTheImage)
{
    CDicomHeader wide;
    FillCt(wide);
    CDicomHeader narrow;
    Fill(narrow, {Text(0x0010, 0x0010, "PN", "Doe^John"), testdata::Element(0x0028, 0x0011, "US", testdata::Numbers<uint16_t>({64}))});
    // Without a header there is nothing to measure, and the size is 0. With one, even the
    // 64-column image must get a size of at least 1.
    EXPECT_EQ(GetCornerTextFontSize(nullptr, 0), 0);
    const int wideSize = GetCornerTextFontSize(&wide, 0);
    const int narrowSize = GetCornerTextFontSize(&narrow, 0);
    EXPECT_GT(wideSize, narrowSize);
    EXPECT_GE(narrowSize, 1);
}

TEST_F(CornerTextsTest, TextsAreDrawnInTheAnnotationColourUnlessUltrasound)
{
    // The dark grey background has 128 in each channel and fails the red and green limits, so an
    // untouched image counts 0.
    auto colouredPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb p = image.pixel(x, y); qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60)
                    ++count;  // the text colour, antialiased edges left out
        return count;
    };
    CDicomHeader ct;
    FillCt(ct);
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    {
        // The painter lives in its own block so that painting has ended before the pixels are read
        // or the image is filled again.
        QPainter painter(&image);
        DrawCornerTexts(painter, 3, &ct, 40, 400, image.rect(), 1.5, 1.0);
    }
    EXPECT_GT(colouredPixels(image), 50);

    CDicomHeader us;
    // The modality is in lower case on purpose of the check: it must still be recognised as
    // ultrasound.
    Fill(us, {Text(0x0008, 0x0060, "CS", "us"), Text(0x0010, 0x0010, "PN", "Doe^John"),
              testdata::Element(0x0028, 0x0011, "US", testdata::Numbers<uint16_t>({512}))});
    // Without this refill the CT texts drawn above would still be counted.
    image.fill(Qt::darkGray);
    {
        QPainter painter(&image);
        DrawCornerTexts(painter, 3, &us, 40, 400, image.rect(), 1.5, 1.0);
    }
    EXPECT_EQ(colouredPixels(image), 0);
}
