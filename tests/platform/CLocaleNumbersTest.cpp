/*
 * Checks that numbers are parsed, scanned, truncated and formatted as in the C locale, whatever
 * locale the C library is set to. Most tests loop over a table of inputs and expected results and
 * stream the input, so a failure names its row. The last test changes LC_ALL for the whole process
 * through a scoped guard, whose destructor puts it back even when an assertion ends the test
 * early.
 */
#include "platform/CLocaleNumbers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace platform;

namespace {

// consumed counts from the start of the text, skipped blanks included: "  -2.5e3xyz" gives 2
// blanks + 6 characters = 8. It is 0 when no number is found, even if blanks or a sign came first.
struct DoubleCase {
    const char* text;
    double value;
    size_t consumed;
};

const DoubleCase kDoubleCases[] = {
    {"1.5", 1.5, 3},
    {"  -2.5e3xyz", -2500.0, 8},
    {"+4", 4.0, 2},
    {"+-4", 0.0, 0},
    {"- 4", 0.0, 0},
    {".5", 0.5, 2},
    {"5.", 5.0, 2},
    {"1e", 1.0, 1},        // an exponent without digits is not part of the number
    {"1E+05 \\2", 1e5, 5},
    {"1,5", 1.0, 1},       // a comma never is a decimal point
    {"\t\n 7", 7.0, 4},
    {"abc", 0.0, 0},
    {"", 0.0, 0},
    {".", 0.0, 0},
    {"0x10", 0.0, 1},      // no hexadecimal form
    {"1e-400", 0.0, 6},
    {"-0.0000001e-400", -0.0, 15},
};

// Sets LC_ALL for one test and puts the old locale back.
class ScopedCLibraryLocale {
public:
    explicit ScopedCLibraryLocale(const char* name)
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        // Copied at once, because the next setlocale call may overwrite the string that old points
        // to.
        m_old = old ? old : "C";
        // For an unknown name setlocale returns null and leaves the locale as it was, so the
        // destructor then merely sets the same locale again.
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedCLibraryLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

} // namespace

TEST(CLocaleNumbers, LeadingDoubleReadsAsTheCLocaleDoes)
{
    for (const DoubleCase& c : kDoubleCases) {
        // No row expects 99, so a call that leaves the count unwritten fails.
        size_t consumed = 99;
        double value = ParseLeadingDouble(c.text, &consumed);
        EXPECT_EQ(value, c.value) << c.text;
        // -0.0 == 0.0 holds, so only the sign bit shows that "-0.0000001e-400" underflows to
        // negative zero.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(CLocaleNumbers, LeadingDoubleBeyondTheRangeOfDouble)
{
    EXPECT_EQ(ParseLeadingDouble("1e400"), std::numeric_limits<double>::infinity());
    // The exponent does not fit a 32-bit int; it must still count as huge and must not wrap round.
    EXPECT_EQ(ParseLeadingDouble("-123456789e99999999999"), -std::numeric_limits<double>::infinity());
    // The value is 1e-325, less than half the smallest subnormal (about 4.9e-324), so it rounds to
    // zero.
    EXPECT_EQ(ParseLeadingDouble("0.00001e-320"), 0.0);
    EXPECT_GT(ParseLeadingDouble("1e-310"), 0.0); // subnormal, still representable
    EXPECT_TRUE(std::isinf(ParseLeadingDouble("inf")));
    EXPECT_TRUE(std::isnan(ParseLeadingDouble(" nan")));
}

TEST(CLocaleNumbers, LeadingIntegerReadsAsPercentD)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
        size_t consumed;
    };
    // Digits beyond the range of int saturate but are still consumed: twenty nines give INT_MAX
    // and 20.
    const Case cases[] = {
        {"42", true, 42, 2},
        {"  -7x", true, -7, 4},
        {"+3", true, 3, 2},
        {"12 34", true, 12, 2},
        {"007", true, 7, 3},
        {"2147483647", true, INT_MAX, 10},
        {"-2147483648", true, INT_MIN, 11},
        {"99999999999999999999", true, INT_MAX, 20},
        {"-99999999999", true, INT_MIN, 12},
        {"- 3", false, 0, 0},
        {"x1", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
    };
    for (const Case& c : cases) {
        // On failure the scan must leave value alone yet set consumed to 0; the odd start value
        // makes a stray write visible.
        int value = -12345;
        size_t consumed = 99;
        EXPECT_EQ(ScanLeadingInt(c.text, value, &consumed), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -12345) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        // Without a success flag, failure reads as 0, which is why the failing rows hold value 0.
        EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text;
    }
}

TEST(CLocaleNumbers, WideTextOverloadsCountCharacters)
{
    qsizetype consumed = 0;
    EXPECT_EQ(ParseLeadingDouble(QStringLiteral(" 2.5µm"), &consumed), 2.5);
    // One blank plus "2.5" makes 4; the micro sign after it stops the number.
    EXPECT_EQ(consumed, 4);
    int value = 0;
    EXPECT_TRUE(ScanLeadingInt(QStringLiteral("12ü"), value, &consumed));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(ParseLeadingInt(QStringLiteral("€5")), 0);
}

TEST(CLocaleNumbers, TruncationSaturates)
{
    struct Case {
        double value;
        int expected;
    };
    // A plain cast of a double outside int's range, or of NaN, is undefined in C++, so these rows
    // fix the results: the nearest limit, and 0 for NaN.
    const Case cases[] = {
        {12.7, 12},
        {-12.7, -12},
        {1e99, INT_MAX},
        {-1e99, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {2147483647.9, INT_MAX},
        {-2147483648.5, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

TEST(CLocaleNumbers, FormattingKeepsThePoint)
{
    EXPECT_EQ(FormatBytes("%f %d %s", 1.5, -3, "\xC3\xBC"), QByteArray("1.500000 -3 \xC3\xBC"));
    EXPECT_EQ(FormatBytes("%e", 1234.5), QByteArray("1.234500e+03"));
    EXPECT_EQ(ShortestDoubleText(0.1), "0.1");
    EXPECT_EQ(ShortestDoubleText(-2.5), "-2.5");
    // The shortest text must still carry enough digits to parse back to the identical double,
    // hence the exact comparison.
    EXPECT_EQ(ParseLeadingDouble(ShortestDoubleText(1.0 / 3.0)), 1.0 / 3.0);
}

// The suite also runs with LC_ALL=de_DE.UTF-8; this switches the C library explicitly so the
// comma locale is exercised whatever the environment.
TEST(CLocaleNumbers, IgnoresACommaDecimalLocale)
{
    if (!testsupport::LocaleAvailable("de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ScopedCLibraryLocale german("de_DE.UTF-8");
    // If the switch failed, the checks below would run under the old locale and prove nothing.
    ASSERT_TRUE(german.Active());
    EXPECT_EQ(ParseLeadingDouble("1.5"), 1.5);
    // Under this locale the C library's own strtod would read 1.5 here.
    EXPECT_EQ(ParseLeadingDouble("1,5"), 1.0);
    EXPECT_EQ(FormatBytes("%f", 1.5), QByteArray("1.500000"));
    EXPECT_EQ(ShortestDoubleText(1.5), "1.5");
}
