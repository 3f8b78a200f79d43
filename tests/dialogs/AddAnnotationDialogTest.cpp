// Add/Edit Annotation: a new item takes the default annotation font (a weight above 400 becomes
// 800) and colour, "Apply to all frames" only counts on a series of several frames, OK stores
// the text, and the font chooser of an edited annotation starts from that item's own font.
#include "../common/gui/RecordingPrompter.h"
#include "../common/gui/SeriesOnDisk.h"
#include "dialogs/CDlgAddAnnotation.h"
#include "dicom/DicomTag.h"
#include "series/AnnotationOptions.h"
#include "series/DicomSeries.h"
#include "ui/HeaderViewers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Adds a scripted font chooser to the recording prompter. Its answer hides the int of the same
// name in RecordingPrompter, so message boxes still return IDOK while this one holds the chosen
// font, or nothing for a cancelled chooser.
class FontPrompter : public RecordingPrompter {
public:
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override
    {
        // Recorded before the answer is looked at, so a cancelled chooser still tells which font
        // the dialog offered.
        offered = initial;
        return answer ? std::optional<QFont>(*answer) : std::nullopt;
    }
    QFont offered;
    std::optional<QFont> answer;
};

// g_AnnotationOptions is shared by the whole process, so a copy is taken before each test and put
// back after it. TearDown also runs when an ASSERT ends the test early.
class AddAnnotationDialogTest : public testing::Test {
protected:
    void SetUp() override { m_Saved = g_AnnotationOptions; }
    void TearDown() override { g_AnnotationOptions = m_Saved; }
    AnnotationOptions m_Saved;
};

TEST_F(AddAnnotationDialogTest, NewItemTakesTheDefaultsAndOkStoresTheText)
{
    // 700 is above 400, so the item must come out with 800 below; a weight copied as it stands
    // would fail.
    g_AnnotationOptions.annotationWeight = 700;
    g_AnnotationOptions.annotationColour = 0x00FF8040;  // blue FF, green 80, red 40
    FontPrompter prompter;
    const ScopedPrompter installed(prompter);
    // RunModal returns whatever this handler returns, not the dialog's own result. Hence the
    // explicit accept(), which runs the OK path that stores the text, and then the matching code.
    prompter.modal = [](QDialog& d) {
        auto* text = d.findChild<QLineEdit*>(QStringLiteral("id7008"));
        auto* all = d.findChild<QCheckBox*>(QStringLiteral("id6504"));
        EXPECT_FALSE(all->isEnabled()) << "no series: nothing to apply to";
        EXPECT_FALSE(all->isChecked());
        EXPECT_EQ(text->maxLength(), 64);
        text->setText(QStringLiteral("Lesion"));
        d.accept();
        return int(QDialog::Accepted);
    };
    CDlgAddAnnotation dialog(nullptr, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Annotation"));
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_Annotation.m_nKind, CAnnotationItem::kText);
    EXPECT_EQ(dialog.m_Annotation.m_strLabel, QStringLiteral("Lesion"));
    EXPECT_FALSE(dialog.m_bApplyToAllFrames);
    ASSERT_TRUE(dialog.m_Annotation.m_pFont);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->weight, 800);
    // The option and the item keep their bytes in opposite order: blue FF, green 80, red 40 is
    // 0x00FF8040 in the options and 0x004080FF here.
    EXPECT_EQ(dialog.m_Annotation.GetColour(), 0x004080FFu);  // as 0x00RRGGBB
}

TEST_F(AddAnnotationDialogTest, AnEditedAnnotationKeepsItsOwnFace)
{
    // The default face differs from the item's face, so a chooser that started from the defaults
    // would be caught.
    g_AnnotationOptions.annotationFace = QStringLiteral("DejaVu Sans");
    CAnnotationItem item;
    item.InitDefault(CAnnotationItem::kText);
    item.SetText(QStringLiteral("Old"));
    item.SetFontFace(QStringLiteral("DejaVu Serif"));
    item.m_pFont->weight = 700;
    item.m_pFont->italic = true;
    item.m_pFont->height = 14;

    FontPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.modal = [](QDialog& d) {
        // click() returns only after the chooser has answered, so any font choice is already in
        // the dialog when accept() runs. The handler captures nothing and serves both DoModal
        // calls below.
        d.findChild<QPushButton*>(QStringLiteral("id8009"))->click();
        d.accept();
        return int(QDialog::Accepted);
    };
    CDlgAddAnnotation dialog(nullptr, false);
    dialog.SetCaption(QStringLiteral("Edit Annotation"));
    dialog.SetAnnotation(item);
    prompter.answer = std::nullopt;  // the chooser cancelled: nothing changes
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(prompter.offered.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(prompter.offered.weight(), 700);
    EXPECT_TRUE(prompter.offered.italic());
    EXPECT_EQ(prompter.offered.pointSize(), 14);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->face, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(dialog.m_Annotation.m_strLabel, QStringLiteral("Old"));
    // The edited copy keeps the id of the item it was taken from, even though it passed through
    // the dialog.
    EXPECT_EQ(dialog.m_Annotation.m_nId, item.m_nId);

    // OK in the chooser takes its choice: the point size becomes the height.
    QFont bigger(QStringLiteral("DejaVu Serif"));
    // The same dialog object runs a second time, now with a chooser that answers. Points and
    // height map one to one: height 14 was offered as 14 points, and 20 points come back as height
    // 20.
    bigger.setPointSize(20);
    prompter.answer = bigger;
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_Annotation.m_pFont->height, 20);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->face, QStringLiteral("DejaVu Serif"));
}

// From Header... asks the header dialog (through the application's entry point) for a row:
// a value becomes the text, an element of the current file that may label an annotation
// becomes the item's source and the preset of the next pick.
TEST_F(AddAnnotationDialogTest, FromHeaderTakesThePickedValueAndItsSourceElement)
{
    QTemporaryDir folder;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesondisk::WriteCtSeries(folder.path(), {})));
    // The hook set below holds references to locals of this test, so the shared table must get its
    // old content back before they go out of scope.
    const HeaderViewers saved = GetHeaderViewers();
    struct Call {
        int helpId;
        std::optional<HeaderTag> preset;
        bool series;
    };
    std::vector<Call> calls;
    HeaderPick answer;
    // Returns the current content of answer, which the modal handler replaces before each click.
    // Comparing addresses shows that the dialog passes on its own series and not a copy.
    GetHeaderViewers().pickFromHeader = [&](CDicomSeries& on, int helpId, std::optional<HeaderTag> preset, QWidget*) {
        calls.push_back({helpId, preset, &on == &series});
        return std::optional<HeaderPick>(answer);
    };

    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    // What the dialog shows after each pick. closed is filled in only for the last entry, once OK
    // has been tried.
    struct Seen {
        QString text;
        std::optional<HeaderTag> source;
        bool closed;
    };
    std::vector<Seen> seen;
    std::vector<HeaderPick> picks;
    prompter.modal = [&](QDialog& d) {
        // The handler gets a plain QDialog but needs the annotation while the dialog is still
        // running; a dialog of another type would throw here.
        auto& dialog = dynamic_cast<CDlgAddAnnotation&>(d);
        QPushButton* fromHeader = d.findChild<QPushButton*>(QStringLiteral("id8010"));
        EXPECT_TRUE(fromHeader->isEnabled());
        for (const HeaderPick& pick : picks) {
            answer = pick;
            fromHeader->click();
            // The source may be unset, so it is turned into an optional that can be compared with
            // the expected table.
            const auto& tag = dialog.m_Annotation.m_pSourceTag;
            seen.push_back({dialog.TextEdit()->text(),
                            tag ? std::optional<HeaderTag>(HeaderTag{tag->m_nGroup, tag->m_nElement}) : std::nullopt, false});
        }
        d.accept();
        // accept() may refuse and leave the dialog open, so the result is read back instead of
        // assumed.
        seen.back().closed = d.result() == QDialog::Accepted;
        return d.result();
    };
    CDlgAddAnnotation dialog(&series, false);
    const QString tooLong(70, QLatin1Char('x'));
    // The order matters, as each pick starts from what the one before left. "CT" sets text and
    // source; "48" changes only the text; the empty value leaves "48"; "Clinic" again changes only
    // the text; the 70 characters from (0010, 0010) replace both.
    picks = {{{0x0008, 0x0060}, QStringLiteral("CT")},
             {{0x0028, 0x0010}, QStringLiteral("48")},       // Rows may not label an annotation
             {{0x0010, 0x0010}, QString()},                  // an empty value changes nothing
             {{0x0008, 0x0080}, QStringLiteral("Clinic")},   // not in the file: the text alone
             {{0x0010, 0x0010}, tooLong}};
    dialog.DoModal();
    // Put back before the first ASSERT that follows, since a failing ASSERT leaves the function at
    // once.
    GetHeaderViewers() = saved;

    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].helpId, 0x20000 + 1009);
    EXPECT_TRUE(calls[0].series);
    // The first call has no source to start from. The second starts on (0008, 0060), which the
    // first pick stored.
    EXPECT_EQ(calls[0].preset, std::nullopt);
    EXPECT_EQ(calls[1].preset, (HeaderTag{0x0008, 0x0060}));
    const std::optional<HeaderTag> modality = HeaderTag{0x0008, 0x0060};
    // One entry for each pick, in the same order, so an index names the same step in picks, seen
    // and expected.
    const std::vector<std::pair<QString, std::optional<HeaderTag>>> expected = {
        {QStringLiteral("CT"), modality}, {QStringLiteral("48"), modality}, {QStringLiteral("48"), modality},
        {QStringLiteral("Clinic"), modality}, {tooLong, HeaderTag{0x0010, 0x0010}}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].text, expected[i].first) << i;
        EXPECT_EQ(seen[i].source, expected[i].second) << i;
    }
    // A picked value over 64 characters is shown whole, and OK refuses it.
    EXPECT_FALSE(seen.back().closed);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter no more than 64 characters.")});
}

TEST_F(AddAnnotationDialogTest, FromHeaderNeedsALoadedSeriesAndTheHeaderDialog)
{
    QTemporaryDir folder;
    CDicomSeries loaded;
    ASSERT_TRUE(loaded.LoadFiles(seriesondisk::WriteCtSeries(folder.path(), {})));
    CDicomSeries empty;
    const HeaderViewers saved = GetHeaderViewers();
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    bool enabled = false;
    prompter.modal = [&](QDialog& d) {
        enabled = d.findChild<QPushButton*>(QStringLiteral("id8010"))->isEnabled();
        return int(QDialog::Rejected);
    };
    // The button needs both a series with files loaded and an installed hook. Each of the last
    // three cases takes one of them away, with the series either empty or null.
    const struct {
        CDicomSeries* series;
        bool hook;
        bool enabled;
    } cases[] = {{&loaded, true, true}, {&loaded, false, false}, {&empty, true, false}, {nullptr, true, false}};
    for (const auto& c : cases) {
        // Cleared for each case, so the hook of an earlier case cannot enable the button in a
        // later one.
        GetHeaderViewers().pickFromHeader = nullptr;
        if (c.hook)
            GetHeaderViewers().pickFromHeader = [](CDicomSeries&, int, std::optional<HeaderTag>, QWidget*) {
                // Never called here: the handler only reads the button's state, so it is the
                // hook's presence that counts.
                return std::optional<HeaderPick>();
            };
        CDlgAddAnnotation dialog(c.series, false);
        dialog.DoModal();
        EXPECT_EQ(enabled, c.enabled) << (c.series == &loaded) << c.hook;
    }
    GetHeaderViewers() = saved;
}

} // namespace
