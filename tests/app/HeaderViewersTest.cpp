// The entry points through which the dialogs below the header dialog reach it, its read-only
// viewers and the tag dictionary: filled by the application while it runs, empty before and
// after, and each one opening the dialog it names with the caller's presets.
#include "../tags/TagsTestSupport.h"
#include "AppFixture.h"

#include "dialogs/CDlgAddAnnotation.h"
#include "dicom/DicomTag.h"
#include "inspect/MCDlgHexEditor.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/CDlgSequence.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagDictionary.h"
#include "tags/MCDlgTagNumber.h"
#include "ui/DialogTemplate.h"
#include "ui/HeaderViewers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class HeaderViewersTest : public AppFixture {};

// True if even one entry point is set, so a false result proves all three empty. The filled state
// needs the stricter test with && used below.
bool AnySet(const HeaderViewers& viewers)
{
    return viewers.pickFromHeader || viewers.viewElement || viewers.pickFromDictionary;
}

} // namespace

TEST_F(HeaderViewersTest, TheApplicationFillsTheEntryPointsWhileItRuns)
{
    EXPECT_FALSE(AnySet(GetHeaderViewers()));
    Start();
    const HeaderViewers& viewers = GetHeaderViewers();
    EXPECT_TRUE(viewers.pickFromHeader && viewers.viewElement && viewers.pickFromDictionary);
    Exit();
    EXPECT_FALSE(AnySet(GetHeaderViewers()));
}

TEST_F(HeaderViewersTest, PickFromHeaderRunsTheHeaderDialogOnTheSeriesWithThePresetSelected)
{
    Start();
    CDicomSeries& series = AddSeries(2);
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    // The dialog is looked at only inside the callback, so what the checks need is copied here.
    struct {
        int helpId = 0, applyToAll = 0;
        bool seriesVariant = false;
        std::optional<std::pair<uint16_t, uint16_t>> selected;
    } seen;
    // Captured by reference: changing it later makes the same callback cancel.
    int answer = IDOK;
    prompter.modal = [&](QDialog& dialog) {
        // A cast to a reference throws if another dialog was opened, so the wrong dialog fails the
        // test instead of being misread.
        auto& header = dynamic_cast<CDlgDicomHeader&>(dialog);
        EXPECT_TRUE(header.InitDialog());
        seen.helpId = header.m_nHelpId;
        seen.applyToAll = header.m_bApplyToAllFiles;
        seen.seriesVariant = header.m_pSeries == &series;
        // Read before the dialog is accepted and without selecting anything, so the row found here
        // is the one the preset chose.
        seen.selected = ItemTag(FirstSelectedItem(header.TagList()));
        if (answer == IDOK)
            header.accept();
        return answer;
    };
    // The second argument is the help id: 0x20000 is 131072, and adding 1009 gives the 132081
    // checked below.
    const auto pick = GetHeaderViewers().pickFromHeader(series, 0x20000 + 1009, HeaderTag{0x0008, 0x0060}, &Frame());
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->tag, (HeaderTag{0x0008, 0x0060}));
    EXPECT_EQ(pick->value, QStringLiteral("CT"));
    EXPECT_EQ(seen.helpId, 132081);
    EXPECT_EQ(seen.applyToAll, 1);
    EXPECT_TRUE(seen.seriesVariant);
    EXPECT_EQ(seen.selected, (std::pair<uint16_t, uint16_t>{0x0008, 0x0060}));

    // The preset row is selected this time too, yet a cancelled dialog must return no pick.
    answer = IDCANCEL;
    EXPECT_FALSE(GetHeaderViewers().pickFromHeader(series, 0, HeaderTag{0x0008, 0x0060}, &Frame()).has_value());
}

// The viewers as the series preview's header list opens them: help id 0, the number list for
// binary numbers only, sequences in the preview's twin list over a data set of the given encoding.
TEST_F(HeaderViewersTest, ViewElementOpensThePreviewsReadOnlyViewers)
{
    Start();
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    // Has to stay alive for the whole test, since the elements passed to the viewer are found in
    // it.
    auto file = tagstest::MixedFile();
    std::vector<int> helpIds;
    std::vector<bool> encodings;
    // Records help ids for the hex editor and the sequence list only. The number list matches
    // neither cast, so three dialogs leave two ids.
    prompter.modal = [&](QDialog& dialog) {
        if (auto* hex = dynamic_cast<MCDlgHexEditor*>(&dialog))
            helpIds.push_back(hex->m_nHelpId);
        if (auto* twin = dynamic_cast<MCDlgSQListTag*>(&dialog)) {
            helpIds.push_back(twin->m_nHelpId);
            encodings.push_back(twin->m_pHeader && twin->m_pHeader->m_bExplicitVR);
            EXPECT_EQ(twin->m_bEditable, 0);
        }
        return IDOK;
    };
    const HeaderViewers::ViewElement& view = GetHeaderViewers().viewElement;
    // An empty sequence ends in a message, and no dialog is opened for it.
    view(*file->FindTag(0x0008, 0x1115), true, QString(), &Frame());
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The sequence is empty    ")});
    view(*file->FindTag(0x0018, 0x0050), true, QString(), &Frame());  // DS: no number list here
    EXPECT_TRUE(prompter.opened.isEmpty());
    view(*file->FindTag(0x0028, 0x0010), true, QString(), &Frame());
    view(*file->FindTag(0x0029, 0x1010), true, QString(), &Frame());
    view(*file->FindTag(0x0008, 0x1140), false, QStringLiteral("ISO_IR 100"), &Frame());
    // In order of the calls: 0028,0010 opens the number list, 0029,1010 the hex editor and
    // 0008,1140 the sequence list. The two calls before them add nothing.
    EXPECT_EQ(prompter.opened, (QStringList{TemplateName(MCDlgTagNumberSmall::kTemplateId),
                                            TemplateName(MCDlgHexEditor::kTemplateId),
                                            TemplateName(MCDlgSQListTag::kIds.templateId)}));
    EXPECT_EQ(helpIds, (std::vector<int>{0, 0}));
    // The false comes from the second argument of the last call, which reaches the list's header
    // as its explicit VR flag.
    EXPECT_EQ(encodings, std::vector<bool>{false});
}

TEST_F(HeaderViewersTest, PickFromDictionaryStartsOnThePresetAndHandsBackTheChosenTag)
{
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    std::optional<std::pair<uint16_t, uint16_t>> preset;
    prompter.modal = [&](QDialog& dialog) {
        auto& dictionary = dynamic_cast<MCDlgTagDictionary&>(dialog);
        // Read before InitDialog, which shows that the entry point stores the preset in the dialog
        // before it is initialised.
        preset = std::pair{dictionary.m_nGroup, dictionary.m_nElement};
        EXPECT_TRUE(dictionary.InitDialog());
        QTreeWidget* list = dictionary.TagList();
        // Columns 0 and 1 hold group and element as four-digit hexadecimal text. The row looked
        // for differs from the preset in its element, so a returned preset cannot pass for a
        // choice.
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(0) == QLatin1String("0018") && list->topLevelItem(row)->text(1) == QLatin1String("1151")) {
                list->setCurrentItem(list->topLevelItem(row));
                list->topLevelItem(row)->setSelected(true);
                break;
            }
        dictionary.accept();
        return dictionary.result();
    };
    const auto chosen = GetHeaderViewers().pickFromDictionary(HeaderTag{0x0018, 0x0060}, &Frame());
    EXPECT_EQ(preset, (std::pair<uint16_t, uint16_t>{0x0018, 0x0060}));
    EXPECT_EQ(chosen, (HeaderTag{0x0018, 0x1151}));
}

// A dialog below the header dialog reaches it: Add Annotation's From Header... in the running
// program picks the modality row of the series' current file.
TEST_F(HeaderViewersTest, AddAnnotationReachesTheHeaderDialog)
{
    Start();
    CDicomSeries& series = AddSeries(1);
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    QString pickedText;
    // Runs twice, one call inside the other. The annotation dialog comes first, fails the cast and
    // clicks its button; that opens the header dialog, which enters this callback again and takes
    // the first branch. The text is read only after the inner dialog has returned.
    prompter.modal = [&](QDialog& dialog) {
        if (auto* header = dynamic_cast<CDlgDicomHeader*>(&dialog)) {
            EXPECT_TRUE(header->InitDialog());
            QTreeWidgetItem* row = FindTagItem(header->TagList(), 0x0008, 0x0060);
            EXPECT_NE(row, nullptr);
            // EXPECT_NE does not stop the test, so a missing row must be guarded here.
            if (row)
                row->setSelected(true);
            header->accept();
            return header->result();
        }
        auto& annotation = dynamic_cast<CDlgAddAnnotation&>(dialog);
        annotation.findChild<QPushButton*>(QStringLiteral("id8010"))->click();
        pickedText = annotation.TextEdit()->text();
        // The conversion gives both returns of the lambda the same type, int, as its deduced
        // return type requires.
        return int(IDCANCEL);
    };
    CDlgAddAnnotation dialog(&series, false, &Frame());
    dialog.DoModal();
    EXPECT_EQ(pickedText, QStringLiteral("CT"));
    // The annotation dialog was cancelled, but the object lives on in this scope, so the picked
    // tag can still be read. The assertion guards the dereference after it.
    ASSERT_TRUE(dialog.m_Annotation.m_pSourceTag);
    EXPECT_EQ(dialog.m_Annotation.m_pSourceTag->m_nElement, 0x0060);
}
