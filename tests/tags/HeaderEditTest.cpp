// The header dialog in editing mode: the lock rules, deleting, inserting, the editors an edit
// opens, and the merge of OK into one file or every file of a series, checked on the saved files.
#include "TagsTestSupport.h"

#include "DcmdumpListing.h"
#include "SeriesOnDisk.h"
#include "dicom/TagEditRules.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/CDlgSequence.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagInsert.h"
#include "tags/MCDlgTagValue.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace testdata;

namespace {

QTreeWidgetItem* RowOf(const QTreeWidget* list, uint16_t group, uint16_t element)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (ItemTag(list->topLevelItem(row)) == std::make_pair(group, element))
            return list->topLevelItem(row);
    return nullptr;
}

void Select(CDlgDicomHeader& dialog, std::initializer_list<std::pair<uint16_t, uint16_t>> tags)
{
    dialog.TagList()->clearSelection();
    for (const auto& [group, element] : tags) {
        QTreeWidgetItem* row = RowOf(dialog.TagList(), group, element);
        ASSERT_NE(row, nullptr) << group << "," << element;
        row->setSelected(true);
    }
    dialog.OnClickTagList();
}

QString ValueOf(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* found = header.FindTag(group, element);
    return found ? found->FormatTagValue(QString()).trimmed() : QStringLiteral("<none>");
}

// Answers the insert dialog with a tag and VR, and a text editor with a value (empty: Cancel).
struct Answers {
    uint16_t group = 0, element = 0;
    QString vr;
    QString text;
    int sizeType = 0;
};

int Answer(QDialog& dialog, const Answers& a)
{
    if (auto* insert = dynamic_cast<MCDlgTagInsert*>(&dialog)) {
        insert->m_nGroup = a.group;
        insert->m_nElement = a.element;
        insert->m_strVR = a.vr;
        return IDOK;
    }
    if (auto* size = dynamic_cast<MCDlgSQSize*>(&dialog)) {
        size->m_nSizeType = a.sizeType;
        return IDOK;
    }
    if (auto* text = dynamic_cast<MCDlgTagText*>(&dialog)) {
        EXPECT_TRUE(text->InitDialog());
        if (a.text.isEmpty())
            return IDCANCEL;
        text->SetEditText(a.text);
        text->accept();
        return text->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    if (auto* name = dynamic_cast<MCDlgTagPN*>(&dialog)) {
        EXPECT_TRUE(name->InitDialog());
        const QStringList parts = a.text.split(QLatin1Char('^'));
        for (int i = 0; i < 5; ++i)
            name->ComponentEdit(i)->setText(parts.value(i));
        name->accept();
        return IDOK;
    }
    return IDCANCEL;
}

} // namespace

TEST(HeaderEdit, LocksFollowTheTagAndTheOnDemandMode)
{
    auto file = tagstest::MixedFile();
    CDlgDicomHeader dialog(file.get());
    dialog.m_bEditable = 1;
    dialog.m_bOnDemand = true;
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_FALSE(dialog.Button(CDlgDicomHeader::kEditTagId)->isHidden());
    EXPECT_FALSE(dialog.Button(CDlgDicomHeader::kEditTagId)->isEnabled());
    const struct {
        uint16_t group, element;
        bool edit, remove;
    } cases[] = {
        {0x0010, 0x0010, true, true},   {0x0008, 0x0000, false, false}, // a group length
        {0x0028, 0x0010, false, false},                                 // pixel module, on demand
    };
    for (const auto& c : cases) {
        Select(dialog, {{c.group, c.element}});
        EXPECT_EQ(dialog.Button(CDlgDicomHeader::kEditTagId)->isEnabled(), c.edit) << c.element;
        EXPECT_EQ(dialog.Button(CDlgDicomHeader::kDeleteTagId)->isEnabled(), c.remove) << c.element;
    }
    // Two rows: no edit, delete by the first.
    Select(dialog, {{0x0010, 0x0010}, {0x0018, 0x0050}});
    EXPECT_FALSE(dialog.Button(CDlgDicomHeader::kEditTagId)->isEnabled());
    EXPECT_TRUE(dialog.Button(CDlgDicomHeader::kDeleteTagId)->isEnabled());
    // Colours: locked rows red on grey.
    EXPECT_EQ(RowOf(dialog.TagList(), 0x0028, 0x0010)->foreground(0).color(), rowcolours::kLockedText);
    EXPECT_NE(RowOf(dialog.TagList(), 0x0010, 0x0010)->foreground(0).color(), rowcolours::kLockedText);
    // Without on-demand the rows of the pixel module are editable.
    EXPECT_TRUE(CanEditHeaderElement(0x0028, 0x0010, false));
    EXPECT_FALSE(CanEditHeaderElement(0x0028, 0x0008, false));
    EXPECT_FALSE(CanDeleteHeaderElement(0x0002, 0x0010, false));
    EXPECT_FALSE(CanEditHeaderElement(0x7FE0, 0x0010, true));
}

TEST(HeaderEdit, DeleteStopsAtTheFirstRowThatMayNotGo)
{
    auto file = tagstest::MixedFile();
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(file.get());
    dialog.m_bEditable = 1;
    dialog.m_bOnDemand = true;
    ASSERT_TRUE(dialog.InitDialog());
    Select(dialog, {{0x0010, 0x0010}, {0x0028, 0x0010}, {0x0029, 0x1010}});
    prompter.answer = IDNO;
    dialog.OnBnClickedDeleteTag();
    EXPECT_NE(file->FindTag(0x0010, 0x0010), nullptr);
    prompter.answer = IDYES;
    dialog.OnBnClickedDeleteTag();
    EXPECT_EQ(prompter.messages, (QStringList{"Are you sure?    ", "Are you sure?    "}));
    EXPECT_EQ(file->FindTag(0x0010, 0x0010), nullptr);
    EXPECT_NE(file->FindTag(0x0028, 0x0010), nullptr);
    EXPECT_NE(file->FindTag(0x0029, 0x1010), nullptr);
    EXPECT_EQ(RowOf(dialog.TagList(), 0x0010, 0x0010), nullptr);
}

TEST(HeaderEdit, InsertAndEditThroughTheEditorOfTheVR)
{
    auto file = tagstest::MixedFile();
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(file.get());
    dialog.m_bEditable = 1;
    ASSERT_TRUE(dialog.InitDialog());
    Answers answers;
    prompter.modal = [&](QDialog& d) { return Answer(d, answers); };

    // A private tag the dictionary does not know, as LO: cancelling its editor leaves nothing.
    answers = {0x0011, 0x1001, QStringLiteral("LO"), QString()};
    dialog.OnBnClickedInsertTag();
    EXPECT_EQ(file->FindTag(0x0011, 0x1001), nullptr);
    answers.text = QStringLiteral("HELLO");
    dialog.OnBnClickedInsertTag();
    ASSERT_NE(file->FindTag(0x0011, 0x1001), nullptr);
    EXPECT_EQ(file->FindTag(0x0011, 0x1001)->GetTagVR(), QStringLiteral("LO"));
    EXPECT_EQ(ValueOf(*file, 0x0011, 0x1001), QStringLiteral("HELLO"));
    ASSERT_NE(RowOf(dialog.TagList(), 0x0011, 0x1001), nullptr);

    // A group length goes in without an editor.
    prompter.opened.clear();
    answers = {0x0009, 0x0000, QStringLiteral("UL"), QString()};
    dialog.OnBnClickedInsertTag();
    EXPECT_EQ(prompter.opened.size(), 1);
    EXPECT_NE(file->FindTag(0x0009, 0x0000), nullptr);

    // Inserting a present tag edits it; the row follows.
    answers = {0x0008, 0x0050, QStringLiteral("SH"), QStringLiteral("ACC2")};
    dialog.OnBnClickedInsertTag();
    EXPECT_EQ(ValueOf(*file, 0x0008, 0x0050), QStringLiteral("ACC2"));
    EXPECT_EQ(RowOf(dialog.TagList(), 0x0008, 0x0050)->text(kValueColumn), QStringLiteral("ACC2"));

    // Edit Tag on a row: an odd value is padded to its stored form, the group length follows.
    Select(dialog, {{0x0008, 0x0050}});
    answers.text = QStringLiteral("ABC");
    dialog.OnBnClickedEditTag();
    EXPECT_EQ(file->FindTag(0x0008, 0x0050)->m_Data.GetLength(), 4u);
    EXPECT_EQ(RowOf(dialog.TagList(), 0x0008, 0x0050)->text(4), QStringLiteral("4"));

    // A new SQ of undefined size opens the sequence editor on an undefined-length element.
    answers = {0x0040, 0x0275, QStringLiteral("SQ"), QString(), 1};
    uint32_t seenLength = 0;
    prompter.modal = [&](QDialog& d) {
        if (auto* sequence = dynamic_cast<CDlgSequence*>(&d)) {
            seenLength = sequence->m_pSequence->m_Data.m_nLongLength;
            return IDCANCEL;
        }
        return Answer(d, answers);
    };
    dialog.OnBnClickedInsertTag();
    EXPECT_EQ(seenLength, kUndefinedLength);
    EXPECT_EQ(file->FindTag(0x0040, 0x0275), nullptr);
}

TEST(HeaderEdit, OkMergesIntoEveryFileButThePerFileNumbers)
{
    QTemporaryDir folder;
    seriesondisk::CtSeries ct;
    ct.columns = 16;
    ct.rows = 12;
    const QStringList paths = seriesondisk::WriteCtSeries(folder.path(), ct);
    ASSERT_EQ(paths.size(), 3);
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(paths));
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);

    for (int applyToAll : {1, 0}) {
        CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &series, applyToAll);
        dialog.m_bEditable = 1;
        dialog.m_ControlKeyHeld = [] { return false; };
        ASSERT_TRUE(dialog.InitDialog());
        const QString name = applyToAll ? QStringLiteral("ALL^FILES") : QStringLiteral("ONE^FILE");
        Answers answers{0, 0, QString(), name};
        prompter.modal = [&](QDialog& d) { return Answer(d, answers); };
        Select(dialog, {{0x0010, 0x0010}});
        dialog.OnBnClickedEditTag();
        prompter.modal = [](QDialog& d) {
            auto& is = dynamic_cast<MCDlgTagIS&>(d);
            EXPECT_TRUE(is.InitDialog());
            is.ValueEdit()->setText(QStringLiteral("77"));
            is.accept();
            return IDOK;
        };
        Select(dialog, {{0x0020, 0x0013}});
        dialog.OnBnClickedEditTag();
        if (applyToAll) {
            prompter.answer = IDYES;
            Select(dialog, {{0x0008, 0x0060}});
            dialog.OnBnClickedDeleteTag();
        }
        // Nothing reaches the series before OK.
        EXPECT_NE(ValueOf(*series.GetCurrentFile(), 0x0010, 0x0010), name);
        dialog.accept();
    }
    // Apply to all: the name and the deletion reached every file, the instance number none.
    // Then the current file alone got the second name and its instance number.
    const CDicomFile* current = series.GetCurrentFile();
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        const CDicomFile* file = series.GetFrame(i)->m_pFile;
        const bool isCurrent = file == current;
        EXPECT_EQ(ValueOf(*file, 0x0010, 0x0010), isCurrent ? QStringLiteral("ONE^FILE") : QStringLiteral("ALL^FILES")) << i;
        EXPECT_EQ(ValueOf(*file, 0x0020, 0x0013), isCurrent ? QStringLiteral("77") : QString::number(i + 1)) << i;
        EXPECT_EQ(file->FindTag(0x0008, 0x0060), nullptr) << i;
    }
    // The saved files, seen from outside.
    std::unique_ptr<CDicomFile> saved(series.CopyFileWithEditsAt(0));
    ASSERT_NE(saved, nullptr);
    const QString out = folder.filePath(QStringLiteral("saved.dcm"));
    ASSERT_TRUE(saved->SaveAs(out));
    // The pixel data stay although the working copy had none.
    const auto listing = testsupport::DcmdumpTopLevel(out);
    EXPECT_EQ(listing.count(QStringLiteral("0008,0060")), 0u);
    EXPECT_EQ(listing.count(QStringLiteral("0010,0010")), 1u);
    EXPECT_EQ(listing.count(QStringLiteral("7FE0,0010")), 1u);
}
