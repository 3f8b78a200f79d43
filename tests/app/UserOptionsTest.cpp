// The option record: a fresh profile gives the defaults and the first exit writes all 92 values
// as integers and strings; stored values come back by the reading rules.
#include "app/AppProfile.h"
#include "ui/UserOptions.h"
#include "dicom/UidGenerator.h"
#include "render/RenderOptions.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test an ini file path in a temporary directory of its own, removed with the fixture,
// so no test sees another's stored options. The tests build a profile and an option record on that
// path, let both go out of scope, and then read the file with a separate QSettings.
class UserOptionsTest : public testing::Test {
protected:
    QString File() const { return m_Dir.filePath(QStringLiteral("options.ini")); }
    QTemporaryDir m_Dir;
};

} // namespace

TEST_F(UserOptionsTest, FreshProfileWritesEveryKeyWithItsDefault)
{
    {
        // The profile is declared first because the record uses it: at the closing brace the
        // record is destroyed before the profile, and the file is examined after both are gone.
        CAppProfile profile(File());
        CUserOptions options(profile);
        EXPECT_EQ(options.m_clrOverlay, 0xFF80FFu);
        EXPECT_EQ(options.m_clrDocBackground, 0x505050u);
        EXPECT_EQ(options.m_AnnotationFont.m_strFaceName, QStringLiteral("Verdana"));
        EXPECT_EQ(options.m_nMouseSensitivity, 50);
        EXPECT_TRUE(options.m_bLoadSeriesAutomatically);
    }
    QSettings stored(File(), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("UserOptions"));
    EXPECT_EQ(stored.childKeys().size(), 92);
    // A sample of the keys, with at least one each for numbers, colours and strings; the count
    // above covers the rest. The UID root is compared with the global, not with a literal.
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"AutoClose", 0}, {"AnonExports", 1}, {"DAnnoColor", 0xFFFF}, {"DocBgColor2", 0x505050},
        {"Style", QStringLiteral("blue")}, {"AnnoHeight", 12}, {"AnnoWeight", 400}, {"AnnoCharFont", QStringLiteral("Verdana")},
        {"MeasCharSet1", 0}, {"Annotation Font Factor", 40}, {"Measurement Font Factor", 50},
        {"RightTool1", 4}, {"MiddleTool1", 1}, {"MiddleTool2", 0}, {"RightTool3", 0}, {"MiddleScroll", 2},
        {"SingleInstance", 1}, {"ExtraWin3 Type", 2}, {"ExtraWin4 Type", 0}, {"Apply Window To Range", 1},
        {"Apply Zoom To Range", 1}, {"Apply Palettes To Range", 1}, {"Zoom Policy", 2}, {"Paraxial Length", 100},
        {"Use Sizes In DICOMDIR", 1}, {"Load Series Automatically", 1}, {"PolylineColor", 0x80FF},
        {"OverlayColor", 0xFF80FF}, {"Instance UID Root", g_InstanceUidRoot}, {"Header", QString()},
    };
    for (const auto& e : expected) {
        const QVariant value = stored.value(QString::fromLatin1(e.key));
        // Tells a key that was never written from one with a wrong value, and stops the test at
        // the first such key.
        ASSERT_TRUE(value.isValid()) << e.key;
        // An ini file gives values back as text, so both sides are compared as strings: 0xFFFF has
        // to be stored as 65535.
        EXPECT_EQ(value.toString(), e.value.toString()) << e.key;
    }
}

TEST_F(UserOptionsTest, StoredValuesFollowTheReadingRules)
{
    {
        // The inner scope makes QSettings write its changes to the file before the profile opens
        // it.
        QSettings stored(File(), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("UserOptions"));
        stored.setValue(QStringLiteral("Annotation Font Factor"), 11);
        stored.setValue(QStringLiteral("Measurement Font Factor"), 80);
        stored.setValue(QStringLiteral("AnnoItalic"), 257);
        stored.setValue(QStringLiteral("AnnoCharSet1"), 128);
        stored.setValue(QStringLiteral("RulersOn"), 7);
        stored.setValue(QStringLiteral("DAnnoColor"), 0x00FF00);
        stored.setValue(QStringLiteral("Series UID Root"), QStringLiteral("1.2.3"));
    }
    {
        CAppProfile profile(File());
        CUserOptions options(profile);
        // The stored 11 is not accepted and the default 40 takes its place, while 80 below is kept
        // as it is.
        EXPECT_EQ(options.m_nAnnotationFontFactor, 40);
        EXPECT_EQ(options.m_nMeasurementFontFactor, 80);
        // 257 is 256 + 1 and comes back as 1. The character set 128 has to stay positive; a signed
        // byte would turn it into -128.
        EXPECT_EQ(options.m_AnnotationFont.m_bItalic, 1);
        EXPECT_EQ(options.m_AnnotationFont.m_nCharSet, 128);
        EXPECT_TRUE(options.m_bRulersOn);
        // Loading the record also sets globals outside it: the series UID root and the renderer's
        // options, which receive the corrected font factor 40, not the stored 11.
        EXPECT_EQ(g_SeriesUidRoot, QStringLiteral("1.2.3"));
        EXPECT_EQ(g_RenderOptions.annotationColour, 0x00FF00u);  // handed to the renderer
        EXPECT_EQ(g_RenderOptions.annotationFontFactor, 40);
    }
    QSettings stored(File(), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("UserOptions"));
    // The values are written back as they were read, so the file now holds 1 for 257, 1 for the
    // switch stored as 7, and 40 for 11.
    EXPECT_EQ(stored.value(QStringLiteral("AnnoItalic")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("AnnoCharSet1")).toInt(), 128);
    EXPECT_EQ(stored.value(QStringLiteral("RulersOn")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("Annotation Font Factor")).toInt(), 40);
}
