// The editors that pick a value: the transfer syntaxes offered by depth and colour, the sex
// codes, the modality with its SOP classes, and a file saved after a syntax change holding the
// pixels it had, decoded from outside.
#include "TagsTestSupport.h"

#include "SeriesOnDisk.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PickedValueRules.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagPick.h"
#include "tags/MCDlgTagValue.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace testdata;

namespace {

// Builds just the three elements the syntax rules are tested with: the current syntax, the
// photometric interpretation and the bits allocated. There are no pixel data.
std::unique_ptr<CDicomFile> PixelModule(int bitsAllocated, const char* photometric, const char* syntax)
{
    auto file = std::make_unique<CDicomFile>();
    Fill(*file, {
        Text(0x0002, 0x0010, "UI", syntax),
        Text(0x0028, 0x0004, "CS", photometric),
        Element(0x0028, 0x0100, "US", Numbers<uint16_t>({uint16_t(bitsAllocated)})),
    });
    return file;
}

// A small CT series written to a temporary folder and loaded from it. The folder is declared
// first, so it is destroyed last and the files outlive the series that was read from them.
struct SeriesOnDisk {
    QTemporaryDir folder;
    CDicomSeries series;
    explicit SeriesOnDisk(int frames = 2)
    {
        seriesondisk::CtSeries ct;
        ct.frames = frames;
        ct.columns = 16;
        ct.rows = 12;
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(series.LoadFiles(seriesondisk::WriteCtSeries(folder.path(), ct)));
    }
};

// Edits one row as a user would: select it alone, then press Edit Tag. The editor that opens is
// answered by the prompter's modal callback, which has to be set beforehand. A missing row ends
// this helper but not the test that called it.
void EditRow(CDlgDicomHeader& dialog, uint16_t group, uint16_t element)
{
    // The dialog is used for several edits in a row, and an earlier row left selected would make
    // this a selection of two, which Edit Tag does not accept.
    dialog.TagList()->clearSelection();
    QTreeWidgetItem* row = FindTagItem(dialog.TagList(), group, element);
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    dialog.OnBnClickedEditTag();
}

// The native pixel bytes of frame 0, or nothing.
QByteArray FirstFrame(const CDicomHeader& header)
{
    // The cast gives null both for a missing tag and for an element of another class, so the one
    // test below covers these cases and a frame without native data.
    const auto* pixels = dynamic_cast<const CDicomTag7FE0*>(header.FindTag(0x7FE0, 0x0010));
    if (!pixels || !pixels->GetFrameData(0))
        return QByteArray();
    // The bytes are copied, so the result stays valid after the header is gone.
    return QByteArray(reinterpret_cast<const char*>(pixels->GetFrameData(0)), qsizetype(pixels->GetFrameSize(0)));
}

QString Value(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* found = header.FindTag(group, element);
    return found ? found->FormatTagValue(QString()) : QStringLiteral("<none>");
}

} // namespace

TEST(PickEditors, TransferSyntaxesOfferedByDepthAndColour)
{
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    const struct {
        int bits;
        const char* photometric;
        size_t offered;
        int preselected;
    } cases[] = {
        {12, "MONOCHROME2", 19, 17}, // neither the JPEG lossless rows nor RLE
        {8, "MONOCHROME2", 25, 22},
        {16, "MONOCHROME2", 24, 22},
        {16, "PALETTE COLOR", 25, 22},
    };
    for (const auto& c : cases) {
        // The syntax carries a trailing blank, as a padded value may, and still has to find its
        // row.
        auto file = PixelModule(c.bits, c.photometric, "1.2.840.10008.1.2.4.90 ");
        MCDlgTagTransferSyntax dialog;
        dialog.m_bAllowRle = AllowsRle(*file);
        dialog.m_bAllowJpegLossless = AllowsJpegLossless(*file);
        // The selection is an index into this list, so it has to be built with the same flags as
        // the dialog's; otherwise the index would point at another row. The false leaves out the
        // limit to syntaxes that can be written.
        const auto offered = OfferedTransferSyntaxes(dialog.m_bAllowRle, dialog.m_bAllowJpegLossless, false, c.bits);
        dialog.m_nSelected = PreselectedSyntax(offered, *file->FindTag(0x0002, 0x0010));
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(size_t(dialog.ValueList()->count()), c.offered) << c.bits << c.photometric;
        EXPECT_EQ(dialog.ValueList()->currentIndex(), c.preselected) << c.bits << c.photometric;
        EXPECT_EQ(dialog.m_strDescription, QStringLiteral("JPEG 2000 Image Compression (Lossless Only)"));
    }
    // The header editor offers only what the encoders write: no hierarchical, progressive or
    // spectral JPEG, baseline only for 8 bits.
    QStringList savable16;
    for (const auto& row : OfferedTransferSyntaxes(false, true, true, 16))
        savable16 << QString::fromLatin1(row.uid).mid(17);
    EXPECT_EQ(savable16, (QStringList{"", ".1", ".1.99", ".2", ".4.51", ".4.57", ".4.70", ".4.90", ".4.91"}));
    EXPECT_TRUE(SavableTransferSyntax("1.2.840.10008.1.2.4.50", 8));
    EXPECT_FALSE(SavableTransferSyntax("1.2.840.10008.1.2.4.50", 16));
    EXPECT_FALSE(SavableTransferSyntax("1.2.840.10008.1.2.4.59", 8));

    // OK without a selection is Cancel.
    MCDlgTagTransferSyntax none;
    ASSERT_TRUE(none.InitDialog());
    none.accept();
    EXPECT_EQ(none.result(), QDialog::Rejected);
}

TEST(PickEditors, SexCodesAndModalityWithItsSopClasses)
{
    SeriesOnDisk disk;
    CDicomFile* file = disk.series.GetCurrentFile();
    // Both values are set before the dialog is built, since it edits a working file of its own.
    // The CT class in 0002,0002 gives the later change to MR something to replace.
    seriestest::SetText(*file, 0x0010, 0x0040, "F");
    seriestest::SetText(*file, 0x0002, 0x0002, "1.2.840.10008.5.1.4.1.1.2");
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &disk.series, 0);
    dialog.m_bEditable = 1;
    // Captured by reference, so the key can be pressed later in the test without building a new
    // dialog.
    bool control = false;
    dialog.m_ControlKeyHeld = [&] { return control; };
    ASSERT_TRUE(dialog.InitDialog());
    // The dialog is not closed with OK in this test, so the edits are read from its working file
    // and not from the series.
    CDicomFile& work = *dialog.m_pWorkFile;

    prompter.modal = [](QDialog& d) {
        auto& sex = dynamic_cast<MCDlgTagSex&>(d);
        EXPECT_TRUE(sex.InitDialog());
        EXPECT_EQ(sex.ValueList()->currentIndex(), 2);
        EXPECT_EQ(sex.m_strCaption, QStringLiteral("(Female)"));
        sex.ValueList()->setCurrentIndex(3);
        // The handler is called directly, and the caption is read after it has run.
        sex.OnSelChangeValue();
        EXPECT_EQ(sex.m_strCaption, QStringLiteral("(Other)"));
        sex.accept();
        return IDOK;
    };
    EditRow(dialog, 0x0010, 0x0040);
    // One letter is padded with a blank to the even length DICOM requires.
    EXPECT_EQ(Value(work, 0x0010, 0x0040), QStringLiteral("O "));

    prompter.modal = [](QDialog& d) {
        auto& modality = dynamic_cast<MCDlgTagModality&>(d);
        EXPECT_TRUE(modality.InitDialog());
        EXPECT_EQ(modality.ValueList()->currentText(), QStringLiteral("CT"));
        modality.ValueList()->setCurrentIndex(modality.ValueList()->findText(QStringLiteral("MR")));
        modality.OnSelChangeValue();
        modality.accept();
        return IDOK;
    };
    EditRow(dialog, 0x0008, 0x0060);
    EXPECT_EQ(Value(work, 0x0008, 0x0060), QStringLiteral("MR"));
    const QByteArray mrClass = SopClassOfModality(QStringLiteral("MR"));
    // With an empty class the comparison below would expect empty values and prove nothing about
    // the lookup.
    ASSERT_FALSE(mrClass.isEmpty());
    // The class is held twice, in the file meta information and in the data set, and picking a
    // modality has to keep the two equal. A UID of odd length is padded with a null byte and not a
    // blank, so 25 characters are stored as 26.
    for (const auto& [group, element] : {std::pair<uint16_t, uint16_t>{0x0002, 0x0002}, {0x0008, 0x0016}}) {
        EXPECT_EQ(seriestest::ValueOf(work, group, element), mrClass + QByteArray(mrClass.size() % 2 ? 1 : 0, '\0'));
    }

    // Ctrl held: the plain editor of the VR.
    control = true;
    // The list still holds the sex and modality editors, and the count below is meant for this
    // edit alone.
    prompter.opened.clear();
    prompter.modal = [](QDialog& d) { return dynamic_cast<MCDlgTagText*>(&d) ? IDCANCEL : IDOK; };
    EditRow(dialog, 0x0002, 0x0010);
    ASSERT_EQ(prompter.opened.size(), 1);
    EXPECT_NE(prompter.opened.front(), QStringLiteral("dlg%1").arg(MCDlgTagTransferSyntax::kTemplateId));
}

TEST(PickEditors, AFileSavedAfterASyntaxChangeHoldsItsPixels)
{
    SeriesOnDisk disk(1);
    CDicomFile original;
    // Loaded separately from disk, so the reference pixels do not depend on anything the edits do
    // to the series.
    ASSERT_TRUE(original.LoadFile(disk.series.GetCurrentFile()->GetFilePath(), true));
    const QByteArray before = FirstFrame(original);
    // 384 bytes. An ASSERT, because an empty reference would match an empty result at the end.
    ASSERT_EQ(before.size(), 16 * 12 * 2);
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    // Both syntaxes are lossless, which is why the decoded bytes can be compared exactly. The
    // second round starts from the series as the first OK left it, so it changes one compressed
    // syntax into another.
    for (const char* syntax : {"1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.90"}) {
        CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &disk.series, 0);
        dialog.m_bEditable = 1;
        dialog.m_ControlKeyHeld = [] { return false; };
        ASSERT_TRUE(dialog.InitDialog());
        prompter.modal = [&](QDialog& d) {
            auto& pick = dynamic_cast<MCDlgTagTransferSyntax&>(d);
            EXPECT_TRUE(pick.InitDialog());
            // If the syntax is not offered, findText gives -1 and the selection is cleared. OK
            // then counts as Cancel, and the syntax read back from the file does not match.
            pick.ValueList()->setCurrentIndex(pick.ValueList()->findText(QString::fromLatin1(syntax)));
            pick.accept();
            return pick.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        };
        EditRow(dialog, 0x0002, 0x0010);
        dialog.accept();
        std::unique_ptr<CDicomFile> saved(disk.series.CopyFileWithEditsAt(0));
        ASSERT_NE(saved, nullptr);
        const QString encoded = disk.folder.filePath(QStringLiteral("encoded.dcm"));
        const QString raw = disk.folder.filePath(QStringLiteral("raw.dcm"));
        // Both rounds write to the same names, so a failed save has to stop the test before the
        // earlier file is read in its place.
        ASSERT_TRUE(saved->SaveAs(encoded)) << syntax;
        CDicomFile reread;
        ASSERT_TRUE(reread.LoadFile(encoded, true));
        EXPECT_EQ(Value(reread, 0x0002, 0x0010).remove(QChar(0)).trimmed(), QString::fromLatin1(syntax));
        EXPECT_TRUE(FirstFrame(reread).isEmpty()); // encapsulated, not native
        // Decoded from outside to the native form: the same pixel values.
        EXPECT_EQ(QProcess::execute(QStringLiteral("gdcmconv"), {QStringLiteral("--raw"), encoded, raw}), 0) << syntax;
        CDicomFile decoded;
        ASSERT_TRUE(decoded.LoadFile(raw, true)) << syntax;
        // The decoded file is in Explicit VR Little Endian. That UID has 19 characters, so its
        // padding null is removed before the comparison.
        EXPECT_EQ(Value(decoded, 0x0002, 0x0010).trimmed().remove(QChar(0)), QStringLiteral("1.2.840.10008.1.2.1"));
        EXPECT_EQ(FirstFrame(decoded), before) << syntax;
    }
}
