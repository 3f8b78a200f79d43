/*
 * Pins down how a DICOM value representation (VR) is guessed from raw bytes and a length, how that
 * guess is stored beside a VR set by the caller, and how the free functions classify VR codes. The
 * guessing tables run through one helper that builds a new object per call, so no row sees an
 * earlier guess. The tests without bytes and for GetVR reuse one object, because there the state
 * left by the previous call is part of what is checked.
 */
#include "dicom/DicomVR.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes a std::string so that embedded zero bytes count towards the length, and also expects
// GuessVRFromValue to return true.
QString Guess(const std::string& bytes, bool longFlag = false)
{
    CDicomVR vr;
    EXPECT_TRUE(vr.GuessVRFromValue(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    uint32_t(bytes.size()), longFlag));
    return vr.m_strGuessedVR;
}

struct GuessCase {
    std::string bytes;
    const char* expected;
};

} // namespace

TEST(DicomVR, GuessFromShortFixedLengths)
{
    // Values of 1, 2, 4 or 8 bytes. Binary ones read as little-endian: FF FF is -1, hence SS,
    // while 01 00 is 1, hence US. 00 00 80 BF has its top bit set and gives SL, although it is
    // also the float -1.0. Dates pass with years 1900 to 2099 and even with month and day 00;
    // month 13 or day 32 falls back to CS.
    const GuessCase cases[] = {
        {std::string("\xFF\xFF", 2), "SS"},
        {std::string("\x01\x00", 2), "US"},
        {"12", "IS"},
        {" 7", "IS"},
        {"A1", "CS"},
        {"X", "CS"},
        {std::string("\x00", 1), "CS"},
        {std::string("\x00\x00\x80\xBF", 4), "SL"},
        {std::string("\x01\x00\x00\x00", 4), "UL"},
        {"045Y", "AS"},
        {" 12d", "AS"},
        {"12 4", "IS"},
        {"HEAD", "CS"},
        {"20081231", "DA"},
        {"19000000", "DA"},
        {"18990101", "CS"},
        {"21000101", "CS"},
        {"20081301", "CS"},
        {"20081232", "CS"},
        {std::string("2008\x00" "231", 8), "FD"},
        {"1234 678", "IS"},
        {"12A4 678", "CS"},
        {"10:30:00", "CS"},
        {"DOE^JOHN", "CS"}, // eight bytes: only the number and date rules apply
    };
    for (const GuessCase& c : cases)
        EXPECT_EQ(Guess(c.bytes), QLatin1String(c.expected)) << c.bytes;
}

TEST(DicomVR, GuessFromShortTexts)
{
    // Time is tried before integer: 103000 is TM though it is also a number. Hour 24 and minute or
    // second 60 still pass, 25 and 61 do not. Moving one dot turns 2008.12.31 (DT) into 200.812.31
    // (SH), and text grows from CS to LO between 16 and 17 bytes.
    const GuessCase cases[] = {
        {"103000", "TM"},
        {"240000", "TM"},
        {"246060", "TM"},
        {"103", "TM"},      // missing minutes and seconds count as 0
        {" 5 ", "TM"},
        {"250000", "IS"},   // no time: no dots, no backslash
        {"103061", "IS"},
        {"     ", "CS"},
        {"DOE^JON", "PN"},
        {"^^^", "PN"},
        {"HEAD FIRST SUPINE", "LO"},
        {"HEAD FIRST", "CS"},
        {"ABCDEFGHIJKLMNOP", "CS"}, // 16 bytes
        {"10:30:00.000", "TM"},
        {"1:30:00", "SH"},
        {"1:2", "IS"},
        {"1.5\\2.5", "DS"},
        {"2008.12.31", "DT"},
        {"200.812.31", "SH"},
        {"1.2.840.10008.1.2", "UI"},
        {"1.2.3", "SH"},           // two dots, no separator, not a date
        {"1.2.3.4-5", "DS"},
        {"1.5E3", "DS"},
        {"1e5", "IS"},
        {"-12", "IS"},
        {"12\\13", "CS"},
        {"1\\2\\3", "CS"},
        {std::string("\x01\x02\x03", 3), "IS"},
    };
    for (const GuessCase& c : cases)
        EXPECT_EQ(Guess(c.bytes), QLatin1String(c.expected)) << c.bytes;
}

TEST(DicomVR, GuessFromLengthAlone)
{
    // Content no longer matters here: 100 digits give ST just as letters do. The edges are 65 for
    // ST and 1024 for LT, and by 10240 the answer is CS again.
    EXPECT_EQ(Guess(std::string(65, 'A')), QLatin1String("ST"));
    EXPECT_EQ(Guess(std::string(100, '1')), QLatin1String("ST"));
    EXPECT_EQ(Guess(std::string(1023, 'A')), QLatin1String("ST"));
    EXPECT_EQ(Guess(std::string(1024, 'A')), QLatin1String("LT"));
    EXPECT_EQ(Guess(std::string(5000, 'A')), QLatin1String("LT"));
    EXPECT_EQ(Guess(std::string(10240, 'A')), QLatin1String("CS"));
    EXPECT_EQ(Guess(std::string(20000, 'A')), QLatin1String("CS"));
    EXPECT_EQ(Guess(std::string(64, '^')), QLatin1String("PN"));
}

TEST(DicomVR, GuessWithTheLengthInTheLongField)
{
    // With the long flag the choice is only between text and binary; the last two rows put the
    // edge between byte values C0 and C1.
    EXPECT_EQ(Guess("ABC", true), QLatin1String("UT"));
    EXPECT_EQ(Guess(std::string("\x00\x01", 2), true), QLatin1String("OB"));
    EXPECT_EQ(Guess(std::string("AB\xC1", 3), true), QLatin1String("OB"));
    EXPECT_EQ(Guess(std::string("AB\xC0", 3), true), QLatin1String("UT"));
}

TEST(DicomVR, GuessWithoutBytes)
{
    CDicomVR vr;
    vr.GuessVRFromValue(nullptr, 0, false);
    EXPECT_EQ(vr.m_strGuessedVR, QLatin1String("CS"));
    // A length of 12 with a null pointer must not lead to a read.
    vr.GuessVRFromValue(nullptr, 12, false);
    EXPECT_EQ(vr.m_strGuessedVR, QLatin1String("CS"));
    // An undefined length is a sequence, whether or not bytes are held.
    vr.GuessVRFromValue(nullptr, 0xFFFFFFFF, true);
    EXPECT_EQ(vr.m_strGuessedVR, QLatin1String("SQ"));
    // Only one byte backs the huge length, so SQ has to be decided before the value is scanned.
    const uint8_t byte = 0;
    vr.GuessVRFromValue(&byte, 0xFFFFFFFF, false);
    EXPECT_EQ(vr.m_strGuessedVR, QLatin1String("SQ"));
}

TEST(DicomVR, GetVRGuessesOnceAndPrefersTheOwnVR)
{
    const uint8_t binary[] = {0xFF, 0xFF};
    const uint8_t digits[] = {'1', '2'};
    CDicomVR vr;
    EXPECT_TRUE(vr.GetEffectiveVR().isEmpty());
    EXPECT_EQ(vr.GetVR(binary, 2, false), QLatin1String("SS"));
    EXPECT_EQ(vr.GetEffectiveVR(), QLatin1String("SS"));
    // On a new object these digits would give IS, so SS shows that the stored guess was used.
    EXPECT_EQ(vr.GetVR(digits, 2, false), QLatin1String("SS")); // kept, not guessed again
    // SetVR stores upper case. From here the own VR wins, but the earlier guess stays in its
    // field.
    vr.SetVR(QStringLiteral("lo"));
    EXPECT_EQ(vr.m_strVR, QLatin1String("LO"));
    EXPECT_EQ(vr.GetVR(binary, 2, false), QLatin1String("LO"));
    EXPECT_EQ(vr.GetEffectiveVR(), QLatin1String("LO"));
    EXPECT_EQ(vr.m_strGuessedVR, QLatin1String("SS"));
}

TEST(DicomVR, OwnVRQueries)
{
    CDicomVR vr;
    // With no VR set, an empty query matches; once UL is set it no longer does.
    EXPECT_TRUE(vr.IsVR(QString()));
    EXPECT_FALSE(vr.IsAT());
    vr.SetGroupLengthVR();
    EXPECT_TRUE(vr.IsVR(QStringLiteral("ul")));
    EXPECT_FALSE(vr.IsVR(QString()));
    vr.SetVR(QStringLiteral("at"));
    EXPECT_TRUE(vr.IsAT());
}

TEST(DicomVR, BinaryIntegerByOwnVRAndWidth)
{
    // Read little-endian from the start: width 1 gives FF, width 2 gives FFFF, both -1, and width
    // 4 gives 8000FFFF. Other widths, and VRs that are set but not integer types, yield 0.
    const uint8_t bytes[] = {0xFF, 0xFF, 0x00, 0x80};
    struct Case {
        const char* vr;
        int width;
        int32_t expected;
    };
    const Case cases[] = {
        {"", 1, -1},
        {"", 2, -1},
        {"US", 2, -1}, // read signed whatever the VR says
        {"UL", 4, int32_t(0x8000FFFF)},
        {"SL", 3, 0},
        {"SS", 8, 0},
        {"CS", 2, 0},
        {"OB", 1, 0},
    };
    for (const Case& c : cases) {
        CDicomVR vr;
        vr.SetVR(QLatin1String(c.vr));
        EXPECT_EQ(vr.GetBinaryInteger(bytes, c.width), c.expected) << c.vr << " " << c.width;
    }
    CDicomVR none;
    EXPECT_EQ(none.GetBinaryInteger(nullptr, 2), 0);
}

TEST(DicomVR, TextVRPredicate)
{
    // Whatever is not one of the excluded codes counts as text, including empty and unknown ones.
    // The match is case-sensitive: "ob" is text, "OB" is not.
    for (const char* vr : {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST",
                           "TM", "UI", "UN", "UT", "", "XY", "ob", "OF"})
        EXPECT_TRUE(IsTextVR(QLatin1String(vr))) << vr;
    for (const char* vr : {"AT", "FL", "FD", "SL", "SS", "UL", "US", "OB", "OW", "SQ"})
        EXPECT_FALSE(IsTextVR(QLatin1String(vr))) << vr;
}

TEST(DicomVR, NamedVRPredicatesIgnoreCase)
{
    using Predicate = bool (*)(QString);
    struct Case {
        Predicate predicate;
        std::vector<const char*> yes;
        std::vector<const char*> no;
    };
    // Codes must match whole, apart from case: "PN " with a trailing space and "OBX" are refused.
    // The lambda adapts IsLongLengthVR to the Predicate pointer type.
    const Case cases[] = {
        {IsVRDS, {"DS", "ds"}, {"IS", ""}},
        {IsVRFL, {"FL", "fl"}, {"FD"}},
        {IsVRFD, {"fd"}, {"FL"}},
        {IsVRIS, {"iS"}, {"DS"}},
        {IsVRAT, {"at"}, {"AE"}},
        {IsVRDA, {"Da"}, {"DT"}},
        {IsVRTM, {"tm"}, {"DT"}},
        {IsVRPN, {"pn"}, {"PN "}},
        {IsVRFloat, {"FL", "fd"}, {"DS"}},
        {IsVR16BitInteger, {"SS", "us"}, {"SL", "UL"}},
        {IsVR32BitInteger, {"sl", "UL"}, {"US"}},
        {IsVRBinaryInteger, {"SS", "US", "sl", "ul"}, {"FL", "IS", ""}},
        {[](QString vr) { return IsLongLengthVR(vr); },
         {"OB", "ow", "SQ", "UN", "UT", "OF", "od", "OL", "UC", "UR", "UV", "OV", "SV"},
         {"LT", "OBX", "O", ""}},
    };
    for (const Case& c : cases) {
        for (const char* vr : c.yes)
            EXPECT_TRUE(c.predicate(QLatin1String(vr))) << vr;
        for (const char* vr : c.no)
            EXPECT_FALSE(c.predicate(QLatin1String(vr))) << vr;
    }
}

TEST(DicomVR, KnownVRCodes)
{
    for (const char* code : {"AS", "cs", "Da", "OB", "ob", "SQ", "ut", "FD", "UN"})
        EXPECT_TRUE(IsKnownVRCode(code)) << code;
    // AE and OF are refused here although other functions in these tests classify them, so this
    // check covers a narrower set of codes.
    for (const char* code : {"AE", "ae", "XY", "OF", "O", "", "S\x00Q"})
        EXPECT_FALSE(IsKnownVRCode(code)) << code;
    // The cast selects the char pointer form, which a bare nullptr would leave open.
    EXPECT_FALSE(IsKnownVRCode(static_cast<const char*>(nullptr)));
    // An element header with explicit VR: four tag bytes, the VR, then a 16-bit length. No
    // terminator follows "PN", so only two bytes may be examined.
    const uint8_t stream[] = {0x10, 0x00, 0x10, 0x00, 'P', 'N', 0x08, 0x00};
    EXPECT_TRUE(IsKnownVRCode(stream + 4));
    EXPECT_FALSE(IsKnownVRCode(stream));
}
