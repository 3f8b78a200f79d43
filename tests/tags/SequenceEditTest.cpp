// The sequence dialog in editing mode: items inserted and deleted with the sequence length
// following in both VR encodings, elements edited, deleted and inserted inside an item, the
// item's character set, and Cancel of a nested dialog leaving everything as it was.
#include "TagsTestSupport.h"

#include "dicom/DicomTag.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/CDlgSequence.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagInsert.h"
#include "tags/MCDlgTagValue.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>

using namespace testdata;

namespace {

// Selecting a row from code is no click, so the click handler is called by hand to let the dialog
// follow the new selection. It also runs when no row matches, with nothing selected.
void SelectRow(CDlgSequence& dialog, uint16_t group, uint16_t element)
{
    dialog.TagList()->clearSelection();
    for (int row = 0; row < dialog.TagList()->topLevelItemCount(); ++row)
        if (ItemTag(dialog.TagList()->topLevelItem(row)) == std::make_pair(group, element))
            dialog.TagList()->topLevelItem(row)->setSelected(true);
    dialog.OnClickTagList();
}

// Copies the serialised header into a QByteArray and frees the buffer, so two states can be
// compared byte for byte. The qualified call uses CDicomHeader's version even when a CDicomFile is
// passed in.
QByteArray Saved(CDicomHeader& header)
{
    uint8_t* buffer = nullptr;
    uint64_t size = 0;
    EXPECT_TRUE(header.CDicomHeader::SaveToMemory(buffer, size));
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Returns the raw bytes without decoding, as the character set test needs. A missing element and
// an empty value both give an empty array, so absence has to be checked on the element itself.
QByteArray ValueBytes(const CDicomTag* element)
{
    return element && element->m_Data.m_pValue
               ? QByteArray(reinterpret_cast<const char*>(element->m_Data.m_pValue), qsizetype(element->m_Data.GetHeldLength()))
               : QByteArray();
}

} // namespace

TEST(SequenceEdit, InsertedAndDeletedItemsSetTheDefinedLength)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    // The expected lengths are the same for both encodings, because an item header has no VR: it
    // is a 4-byte tag and a 4-byte length either way.
    for (bool explicitVR : {true, false}) {
        CDicomFile file;
        file.m_bExplicitVR = explicitVR;
        CDicomTag sequence(0x0008, 0x1140);
        sequence.SetVR(QStringLiteral("SQ"));
        sequence.m_Data.Release(); // a defined length of 0
        CDlgSequence dialog(0, &file, QString(), 1);
        // The dialog works on this very element, which is why the lengths can be read from
        // sequence after each click. It is declared before the dialog and so outlives it.
        dialog.m_pSequence = &sequence;
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(dialog.BlockCombo()->count(), 0);
        EXPECT_FALSE(dialog.Button(CDlgSequence::kIds.insertTag)->isEnabled());
        EXPECT_FALSE(dialog.Button(CDlgSequence::kIds.deleteBlock)->isEnabled());

        // An empty item of defined length is its 8-byte header. With undefined length an 8-byte
        // item delimiter follows, which makes 16.
        const struct {
            int sizeType;
            uint32_t length;
        } cases[] = {{0, 8}, {1, 16}};
        for (const auto& c : cases) {
            prompter.opened.clear();
            prompter.modal = [&](QDialog& d) {
                // The cast to a reference throws if any other dialog is opened, so a wrong
                // question cannot pass unnoticed.
                dynamic_cast<MCDlgSQSize&>(d).m_nSizeType = c.sizeType;
                return IDOK;
            };
            dialog.OnBnClickedInsertBlock();
            EXPECT_EQ(prompter.opened.size(), 1); // asked: the sequence had no item
            EXPECT_EQ(dialog.BlockCombo()->count(), 1);
            EXPECT_EQ(dialog.TagList()->topLevelItemCount(), 1); // the empty row
            EXPECT_TRUE(dialog.Button(CDlgSequence::kIds.insertTag)->isEnabled());
            EXPECT_EQ(sequence.m_Data.m_nLongLength, c.length) << explicitVR << c.sizeType;
            prompter.answer = IDYES;
            dialog.OnBnClickedDeleteBlock();
            // The sequence is back to no items, so the next case is asked for the length kind
            // again.
            EXPECT_EQ(sequence.m_Data.GetLength(), 0u);
            EXPECT_FALSE(dialog.Button(CDlgSequence::kIds.deleteBlock)->isEnabled());
        }
        // A second block follows the first one's length kind without asking.
        prompter.modal = [](QDialog& d) {
            dynamic_cast<MCDlgSQSize&>(d).m_nSizeType = 1;
            return IDOK;
        };
        // This first insertion still asks, as the sequence is empty again. The record is cleared
        // after it, so that the check below concerns the second insertion alone.
        dialog.OnBnClickedInsertBlock();
        prompter.opened.clear();
        dialog.OnBnClickedInsertBlock();
        EXPECT_TRUE(prompter.opened.isEmpty());
        ASSERT_EQ(sequence.m_Children.size(), 2u);
        EXPECT_EQ(sequence.m_Children[1]->m_Data.m_nLongLength, kUndefinedLength);
        EXPECT_EQ(dialog.BlockCombo()->currentIndex(), 1);
        // Two empty items of undefined length, 16 bytes each.
        EXPECT_EQ(sequence.m_Data.m_nLongLength, 32u);
    }
}

TEST(SequenceEdit, NestedCancelLeavesTheDataSetAsItWas)
{
    auto file = tagstest::MixedFile();
    // Taken before any dialog opens, as the state that Cancel has to restore.
    const QByteArray before = Saved(*file);
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader header(file.get());
    header.m_bEditable = 1;
    ASSERT_TRUE(header.InitDialog());
    // Header -> sequence (item 2) -> nested sequence: the innermost edits its UT, the middle one
    // deletes an element, and the middle one is cancelled.
    int depth = 0;
    prompter.answer = IDYES;
    prompter.modal = [&](QDialog& d) {
        if (auto* sequence = dynamic_cast<CDlgSequence*>(&d)) {
            EXPECT_TRUE(sequence->InitDialog());
            // The handler is entered again while the first sequence dialog is still running, and
            // depth grows meanwhile. mine keeps this call's own level: 1 for the middle dialog, 2
            // for the innermost.
            const int mine = ++depth;
            if (mine == 1) {
                sequence->BlockCombo()->setCurrentIndex(1);
                // Changing the combo box from code does not act as a user's choice, so the handler
                // is called to load the second item.
                sequence->OnSelChangeBlock(1);
                SelectRow(*sequence, 0x0040, 0xA730);
                // Returns after the nested sequence dialog has closed with OK, so the middle
                // dialog already holds the inner change when it deletes the name.
                sequence->OnBnClickedEditTag();
                SelectRow(*sequence, 0x0010, 0x0010);
                sequence->OnBnClickedDeleteTag();
                // Shows that the deletion took effect here; otherwise the Cancel on the next line
                // would have nothing to undo.
                EXPECT_EQ(sequence->m_pSequence->FindTagInItem(1, 0x0010, 0x0010), nullptr);
                return IDCANCEL;
            }
            SelectRow(*sequence, 0x0040, 0xA160);
            sequence->OnBnClickedEditTag();
            EXPECT_EQ(sequence->m_pSequence->FindTagInItem(0, 0x0040, 0xA160)->FormatTagValue(QString()).trimmed(),
                      QStringLiteral("changed"));
            return IDOK;
        }
        auto& text = dynamic_cast<MCDlgTagText&>(d);
        EXPECT_TRUE(text.InitDialog());
        text.SetEditText(QStringLiteral("changed"));
        text.accept();
        return IDOK;
    };
    QTreeWidgetItem* row = nullptr;
    // The list has no lookup used here, so the top-level rows are compared by tag. The pair's
    // types are spelled out because the literals are int.
    for (int i = 0; i < header.TagList()->topLevelItemCount(); ++i)
        if (ItemTag(header.TagList()->topLevelItem(i)) == std::make_pair<uint16_t, uint16_t>(0x0008, 0x1140))
            row = header.TagList()->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    header.OnBnClickedEditTag();
    // Both levels must have opened. If the edit had never reached them, the comparison of the
    // bytes would hold without proving anything.
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(Saved(*file), before);
}

TEST(SequenceEdit, TheItemCharacterSetReencodesItsTexts)
{
    auto file = tagstest::MixedFile();
    // Without this, deleting the item's own character set would fall back to the file's ISO_IR
    // 100, which does hold the letter, and the last check would lose its meaning.
    file->RemoveTag(0x0008, 0x0005); // the data set itself: the default repertoire
    CDicomTag* sequence = file->FindTag(0x0008, 0x1140);
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgSequence dialog(0, file.get(), QString(), 1);
    dialog.m_pSequence = sequence;
    ASSERT_TRUE(dialog.InitDialog());
    dialog.BlockCombo()->setCurrentIndex(1);
    dialog.OnSelChangeBlock(1);
    EXPECT_EQ(dialog.m_strCharset.trimmed(), QStringLiteral("ISO_IR 100"));
    // Six bytes in Latin-1, with one for the umlaut. In UTF-8 that letter takes two, which makes
    // seven, and a space brings the value to eight.
    EXPECT_EQ(ValueBytes(sequence->FindTagInItem(1, 0x0010, 0x0010)), QByteArray("M\xFCller"));

    // Latin-1 to UTF-8 by editing the item's (0008,0005).
    prompter.modal = [](QDialog& d) {
        auto& text = dynamic_cast<MCDlgTagText&>(d);
        EXPECT_TRUE(text.InitDialog());
        text.SetEditText(QStringLiteral("ISO_IR 192"));
        text.accept();
        return IDOK;
    };
    SelectRow(dialog, 0x0008, 0x0005);
    dialog.OnBnClickedEditTag();
    EXPECT_EQ(dialog.m_strCharset.trimmed(), QStringLiteral("ISO_IR 192"));
    EXPECT_EQ(ValueBytes(sequence->FindTagInItem(1, 0x0010, 0x0010)), QByteArray("M\xC3\xBCller ")); // padded to even

    // Deleting it brings the texts to the inherited set, which cannot hold the letter.
    prompter.answer = IDYES;
    SelectRow(dialog, 0x0008, 0x0005);
    dialog.OnBnClickedDeleteTag();
    EXPECT_EQ(dialog.m_strCharset, QString());
    EXPECT_EQ(sequence->FindTagInItem(1, 0x0008, 0x0005), nullptr);
    // Checks that the two UTF-8 bytes are gone, without fixing what stands in for a letter the
    // default repertoire lacks.
    EXPECT_FALSE(ValueBytes(sequence->FindTagInItem(1, 0x0010, 0x0010)).contains("\xC3\xBC"));
}
