// The rules by which dialogs read typed numbers back, and their refusals.
#include "RecordingPrompter.h"

#include "ui/DataEntry.h"
#include "ui/MCSpinButton.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <clocale>
#include <gtest/gtest.h>

namespace {

using namespace DataEntry;

// Feeds typed text to the strict and lenient number parsers, then to the Read functions that work
// on a live line edit. The parsers answer with an optional, so a refusal stays distinct from a
// typed 0; the Read functions answer with a bool, write the value through a reference and report
// refusals to the installed prompter. The spin button test covers the other way of changing a
// number: the button sends a signed delta and its owner passes that to Apply with its own limits.
TEST(DataEntry, StrictIntegersTakeTheWholeTextOnly)
{
    // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. Blanks around the number are accepted, but not between sign and digits.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12}, {" -7 ", -7}, {"+5", 5}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", std::nullopt}, {"2x", std::nullopt}, {"1.5", std::nullopt}, {"2147483648", std::nullopt},
        {"- 3", std::nullopt}, {"+", std::nullopt}, {"0x10", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStrictInt(QString::fromLatin1(c.text)), c.value) << c.text;
    // The top of the 32-bit range is accepted, and -1 is refused instead of wrapping round to that
    // same 4294967295.
    EXPECT_EQ(ParseStrictUnsigned(QStringLiteral("4294967295")), 4294967295u);
    EXPECT_EQ(ParseStrictUnsigned(QStringLiteral("-1")), std::nullopt);
}

TEST(DataEntry, LenientIntegersReadTheLeadingNumber)
{
    // Reading stops at the first character that does not fit, so "7 8" gives 7. Too large a number
    // is clamped to the nearest int limit, where the strict parser refuses; nullopt is left for
    // text with no leading number.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12abc", 12}, {"  -4x", -4}, {"7 8", 7}, {"abc", std::nullopt}, {"", std::nullopt},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLeadingInt(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(LeadingIntOrZero(QStringLiteral("abc")), 0);
}

TEST(DataEntry, DoublesAreReadAndShownInTheCLocaleWhateverTheUsersLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the next setlocale call, which may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // German writes the decimal separator as a comma, so a parser or formatter that followed the C
    // library's locale would fail the expectations below.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ParseStrictDouble(QStringLiteral(" 0.5 ")), 0.5);
    EXPECT_EQ(ParseStrictDouble(QStringLiteral("-2e3")), -2000.0);
    EXPECT_EQ(ParseStrictDouble(QStringLiteral("0,5")), std::nullopt);
    EXPECT_EQ(ParseStrictDouble(QStringLiteral("1.5mm")), std::nullopt);
    EXPECT_EQ(ParseLeadingDouble(QStringLiteral("1.5mm")), 1.5);
    EXPECT_EQ(FormatDouble(0.1), QStringLiteral("0.1"));
    // Fifteen significant digits are shown: 0.1 stays short, a third is cut after fifteen 3s, and
    // 1e20, with its 21 digits, turns to exponent form.
    EXPECT_EQ(FormatDouble(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(FormatDouble(2.0), QStringLiteral("2"));
    EXPECT_EQ(FormatDouble(1e20), QStringLiteral("1e+20"));
    // The locale belongs to the whole process, so later tests would inherit the German one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DataEntry, RefusalsPromptThenSelectTheFieldAndKeepTheValue)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    dialog.show();

    struct Case {
        QString text;
        std::function<bool(QLineEdit*)> read;
        QString prompt;  // empty: accepted
    };
    // The lambdas below capture these by reference, so the values carry over from case to case;
    // refused cases must leave them as they were.
    int integer = 5;
    unsigned positive = 5;
    double number = 5;
    QString text = QStringLiteral("old");
    // The last two cases sit exactly on their limits, 4 characters and 65535, and show that both
    // limits are inclusive.
    const std::vector<Case> cases = {
        {QStringLiteral("2x"), [&](QLineEdit* f) { return ReadInt(f, integer); }, QStringLiteral("Enter an integer.")},
        {QStringLiteral("70000"), [&](QLineEdit* f) { return ReadIntInRange(f, integer, 0, 65535); },
         QStringLiteral("Enter an integer between 0 and 65535.")},
        {QStringLiteral("-1"), [&](QLineEdit* f) { return ReadUnsigned(f, positive); }, QStringLiteral("Enter a positive integer.")},
        {QStringLiteral("abc"), [&](QLineEdit* f) { return ReadDouble(f, number); }, QStringLiteral("Enter a number.")},
        {QStringLiteral("12345"), [&](QLineEdit* f) { return ReadText(f, text, 4); },
         QStringLiteral("Enter no more than 4 characters.")},
        {QStringLiteral("1234"), [&](QLineEdit* f) { return ReadText(f, text, 4); }, QString()},
        {QStringLiteral("65535"), [&](QLineEdit* f) { return ReadIntInRange(f, integer, 0, 65535); }, QString()},
    };
    for (const Case& c : cases) {
        prompter.messages.clear();
        field->setText(c.text);
        // Starts without a selection, so one found afterwards comes from the read itself.
        field->deselect();
        const bool accepted = c.read(field);
        EXPECT_EQ(accepted, c.prompt.isEmpty()) << qPrintable(c.text);
        if (accepted) {
            EXPECT_TRUE(prompter.messages.isEmpty());
            continue;
        }
        EXPECT_EQ(prompter.messages, QStringList{c.prompt});
        EXPECT_EQ(prompter.icons.back(), MessageIcon::Warning);
        EXPECT_EQ(field->selectedText(), c.text) << "the whole text is selected for the next try";
    }
    // The integer and the text come from the two accepted cases; the other two had no accepted
    // case and still hold their initial 5.
    EXPECT_EQ(integer, 65535);
    EXPECT_EQ(positive, 5u);
    EXPECT_EQ(number, 5.0);
    EXPECT_EQ(text, QStringLiteral("1234"));
}

TEST(SpinButton, UpAsksForMinusOneAndOwnersSubtractWithinTheirClamps)
{
    MCSpinButton spin;
    std::vector<int> deltas;
    QObject::connect(&spin, &MCSpinButton::DeltaPos, [&](int delta) { deltas.push_back(delta); });
    spin.UpButton()->click();
    spin.DownButton()->click();
    EXPECT_EQ(deltas, (std::vector<int>{-1, 1}));
    // Apply subtracts the delta: 5 - (-1) = 6, so the up button's -1 raises the value.
    EXPECT_EQ(MCSpinButton::Apply(5, -1, 0, 10), 6);
    EXPECT_EQ(MCSpinButton::Apply(10, -1, 0, 10), 10);
    EXPECT_EQ(MCSpinButton::Apply(0, 1, 0, 10), 0);
    EXPECT_EQ(MCSpinButton::Apply(-2147483647 - 1, 1, -2147483647 - 1, 0), -2147483647 - 1) << "no overflow at the edge";
}

}  // namespace
