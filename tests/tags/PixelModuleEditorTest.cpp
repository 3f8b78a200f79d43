// The pixel module editor: its dependent lists as the user changes them, the seven elements the
// header dialog writes from it, the layouts it refuses, and a saved file after a depth change
// checked with dcmdump and dciodvfy.
#include "TagsTestSupport.h"

#include "SeriesOnDisk.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgPixelModule.h"
#include "tags/MCDlgTagInsert.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cmath>
#include <functional>

namespace {

// Returns the entries in list order with their padding kept, so a comparison also checks the order
// and trailing spaces, such as the one in "RGB ".
QStringList Entries(const MCDlgPixelModule& dialog, int id)
{
    QStringList entries;
    for (int i = 0; i < dialog.List(id)->count(); ++i)
        entries << dialog.List(id)->itemText(i);
    return entries;
}

// Gives an empty string when the list has no current entry, that is when its index is -1.
QString Chosen(const MCDlgPixelModule& dialog, int id)
{
    return dialog.List(id)->currentText();
}

// The user picks the entry of a list, as a click in its drop-down does.
void Pick(MCDlgPixelModule& dialog, int id, const QString& entry)
{
    // findText matches the whole text and its case here, so entry must carry the same trailing
    // space as the list, as in "PALETTE COLOR ". The ASSERT ends just this helper: the calling
    // test goes on after a missing entry.
    QComboBox* list = dialog.List(id);
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
    // Qt emits activated for user actions and not for setCurrentIndex, so the signal is sent by
    // hand to reach handlers that wait for a user's choice.
    Q_EMIT list->activated(index);
}

// Opens the pixel module editor on (0028,0100) of the header dialog, by "Edit Tag..." or by
// inserting the tag again (which edits the element present, locked or not), and answers it
// with pick.
void EditPixelModule(CDlgDicomHeader& dialog, tagstest::Prompter& prompter, const std::function<void(MCDlgPixelModule&)>& pick,
                     bool byInsert = false)
{
    // One handler serves both ways in. With byInsert it runs twice: first for the insert dialog,
    // which it fills with (0028,0100) US, then for the pixel module editor that follows. The type
    // of the dialog tells the two calls apart.
    prompter.modal = [&](QDialog& d) {
        if (auto* insert = dynamic_cast<MCDlgTagInsert*>(&d)) {
            insert->m_nGroup = 0x0028;
            insert->m_nElement = 0x0100;
            insert->m_strVR = QStringLiteral("US");
            return IDOK;
        }
        auto* editor = dynamic_cast<MCDlgPixelModule*>(&d);
        // An ASSERT cannot stand in a lambda that returns a value, so the failure is recorded here
        // and the next line leaves with IDCANCEL.
        EXPECT_NE(editor, nullptr);
        if (!editor || !editor->InitDialog())
            return IDCANCEL;
        pick(*editor);
        editor->accept();
        // accept() may leave the editor unaccepted, so the answer is taken from result().
        // Returning IDOK regardless would tell the header dialog to write values the editor had
        // not accepted.
        return editor->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    if (byInsert) {
        dialog.OnBnClickedInsertTag();
        return;
    }
    // Clearing first leaves (0028,0100) as the one selected row, whatever was selected before.
    // That row has to be in the list, as the result of the search is used directly.
    dialog.TagList()->clearSelection();
    FindTagItem(dialog.TagList(), 0x0028, 0x0100)->setSelected(true);
    dialog.OnBnClickedEditTag();
}

QString Shown(const CDlgDicomHeader& dialog, uint16_t element)
{
    QTreeWidgetItem* row = FindTagItem(dialog.TagList(), 0x0028, element);
    return row ? row->text(kValueColumn).trimmed() : QStringLiteral("<none>");
}

// dcmdump's listing line of a top-level element, from its VR on; empty when absent.
QString Dumped(const QString& path, const char* tag)
{
    QProcess dump;
    // +P limits the output to the tag and +L prints long values in full, which the pixel data
    // needs for its bytes to be counted and compared.
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+L"), QStringLiteral("+P"), QString::fromLatin1(tag), path});
    dump.waitForFinished(30000);
    // A line such as "(0028,0100) US 8   # 2, 1 BitsAllocated" starts with 11 characters of tag
    // and a space. mid(12) skips them, the part from '#' on is cut, and "US 8" is left.
    return QString::fromLatin1(dump.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).mid(12).section(QLatin1Char('#'), 0, 0).trimmed();
}

// The grey level of a stored value under the CT window 40/400 (1064/400 in stored values).
int WindowLevel(int stored)
{
    // The window runs from 865 to 1264, a span of 399. Stored value 865 gives 0 and 1264 gives
    // 255; 1024 (0 HU) gives 159 / 399 * 255 = 101.6, rounded to 102.
    const int lo = 1064 - 200 + 1;
    const int hi = 1064 + 200;
    const float scaled = float(stored - lo) / float(hi - lo) * 255.0f;
    // Adding 0.5 before truncating rounds to the nearest level. The clamp comes last, so values
    // below 865 end at 0 and values above 1264 at 255.
    return int(std::clamp(std::trunc(double(scaled) + 0.5), 0.0, 255.0));
}

} // namespace

TEST(PixelModuleEditor, TheListsFollowTheChoices)
{
    MCDlgPixelModule dialog;
    // Starts from 16 bits allocated, 12 stored, high bit 11 and one signed sample. The values go
    // in before InitDialog, which sets up the lists from them.
    dialog.SetValues({16, 12, 11, 1, 1, 0, QStringLiteral("MONOCHROME2")});
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pixel Module"));
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kBitsAllocatedId), QStringLiteral("16"));
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kBitsStoredId), QStringLiteral("12"));
    EXPECT_EQ(dialog.HighBitEdit()->text(), QStringLiteral("11"));
    // The high bit follows from the stored bits as stored minus one, so the field shows it but
    // takes no input: 12 gives 11, and 10 below gives 9.
    EXPECT_FALSE(dialog.HighBitEdit()->isEnabled());
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kSamplesId), QStringLiteral("1"));
    EXPECT_FALSE(dialog.List(MCDlgPixelModule::kSamplesId)->isEnabled());
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kPixelRepresentationId), QStringLiteral("1"));
    EXPECT_FALSE(dialog.List(MCDlgPixelModule::kPixelRepresentationId)->isEnabled());
    // The value went in without padding, but the list entry ends in a space that makes its 11
    // characters 12. "YBR_PARTIAL_422" further down stands without one, so texts have to be taken
    // entry by entry.
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kPhotometricId), QStringLiteral("MONOCHROME2 "));
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kPlanarId), QStringLiteral("Not applicable"));
    EXPECT_FALSE(dialog.List(MCDlgPixelModule::kPlanarId)->isEnabled());

    Pick(dialog, MCDlgPixelModule::kBitsStoredId, QStringLiteral("10"));
    EXPECT_EQ(dialog.HighBitEdit()->text(), QStringLiteral("9"));

    // The stored bits last picked steer the choice when the depth comes back.
    Pick(dialog, MCDlgPixelModule::kBitsAllocatedId, QStringLiteral("12"));
    // Ten stored bits fit into 12 allocated ones, so the earlier pick survives the change of depth
    // and the high bit stays 9.
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kBitsStoredId), QStringLiteral("10"));
    EXPECT_EQ(dialog.HighBitEdit()->text(), QStringLiteral("9"));

    // At 8 bits the stored list shrinks to its one entry, so the earlier 10 gives way and the high
    // bit becomes 7. The depth also opens the choice of samples and turns the signed
    // representation into 0.
    Pick(dialog, MCDlgPixelModule::kBitsAllocatedId, QStringLiteral("8"));
    EXPECT_EQ(Entries(dialog, MCDlgPixelModule::kBitsStoredId), QStringList{QStringLiteral("8")});
    EXPECT_EQ(dialog.HighBitEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(Entries(dialog, MCDlgPixelModule::kSamplesId),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_TRUE(dialog.List(MCDlgPixelModule::kSamplesId)->isEnabled());
    EXPECT_EQ(Chosen(dialog, MCDlgPixelModule::kPixelRepresentationId), QStringLiteral("0"));

    // Three samples swap the grey photometric entries for colour ones and make the planar
    // configuration a real choice, where one sample had left it at "Not applicable".
    Pick(dialog, MCDlgPixelModule::kSamplesId, QStringLiteral("3"));
    EXPECT_EQ(Entries(dialog, MCDlgPixelModule::kPhotometricId),
              (QStringList{QStringLiteral("RGB "), QStringLiteral("YBR_FULL"), QStringLiteral("YBR_FULL_422"),
                           QStringLiteral("YBR_PARTIAL_422")}));
    EXPECT_TRUE(dialog.List(MCDlgPixelModule::kPlanarId)->isEnabled());
    Pick(dialog, MCDlgPixelModule::kPlanarId, QStringLiteral("Color by plane"));
    Pick(dialog, MCDlgPixelModule::kPhotometricId, QStringLiteral("YBR_FULL"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read after accept(), so these are the values a caller gets after OK. "Color by plane" comes
    // back as planar configuration 1.
    const PixelModuleValues chosen = dialog.Values();
    EXPECT_EQ(chosen.bitsAllocated, 8);
    EXPECT_EQ(chosen.bitsStored, 8);
    EXPECT_EQ(chosen.highBit, 7);
    EXPECT_EQ(chosen.samplesPerPixel, 3);
    EXPECT_EQ(chosen.pixelRepresentation, 0);
    EXPECT_EQ(chosen.planarConfiguration, 1);
    EXPECT_EQ(chosen.photometric, QStringLiteral("YBR_FULL"));
}

TEST(PixelModuleEditor, AnUnknownDepthOpensWithNothingToWrite)
{
    MCDlgPixelModule dialog;
    dialog.SetValues({32, 32, 31, 1, 0, 0, QStringLiteral("MONOCHROME2")});
    ASSERT_TRUE(dialog.InitDialog());
    // 32 is no entry of the depth list, so nothing is chosen there, and the stored bits that
    // depend on it have no entries either.
    EXPECT_EQ(dialog.List(MCDlgPixelModule::kBitsAllocatedId)->currentIndex(), -1);
    EXPECT_EQ(dialog.List(MCDlgPixelModule::kBitsStoredId)->count(), 0);
    dialog.accept();
    // A QDialog's result starts out as Rejected, so this shows that accept() did not complete
    // without a chosen depth.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(PixelModuleEditor, ADepthChangeIsSavedWithConvertedFrames)
{
    tagstest::CtSeriesOnDisk ct;
    ASSERT_EQ(ct.paths.size(), 1);
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &ct.series, 0);
    ASSERT_TRUE(tagstest::StartEditing(dialog));
    EditPixelModule(dialog, prompter, [](MCDlgPixelModule& editor) {
        // The file declares 16 stored bits although its values stay within 12. Going down to 8
        // therefore needs the frames converted, not just the elements rewritten.
        EXPECT_EQ(Chosen(editor, MCDlgPixelModule::kBitsStoredId), QStringLiteral("16"));
        Pick(editor, MCDlgPixelModule::kBitsAllocatedId, QStringLiteral("8"));
    });
    // A refused layout would leave a message here, so an empty list tells that the change went
    // through.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('|')).toStdString();
    // Exactly one dialog ran: "Edit Tag..." on this element goes straight to the pixel module
    // editor, with no plain value dialog before it.
    EXPECT_EQ(prompter.opened, QStringList{QStringLiteral("dlg34433")});
    // The list shows the seven elements written.
    EXPECT_EQ(Shown(dialog, 0x0002), QStringLiteral("1"));
    EXPECT_EQ(Shown(dialog, 0x0004), QStringLiteral("MONOCHROME2"));
    // Planar configuration has no meaning with one sample per pixel, so of the seven elements this
    // one is left out of the data set.
    EXPECT_EQ(Shown(dialog, 0x0006), QStringLiteral("<none>"));
    EXPECT_EQ(Shown(dialog, 0x0100), QStringLiteral("8"));
    EXPECT_EQ(Shown(dialog, 0x0101), QStringLiteral("8"));
    EXPECT_EQ(Shown(dialog, 0x0102), QStringLiteral("7"));
    EXPECT_EQ(Shown(dialog, 0x0103), QStringLiteral("0"));
    dialog.accept();

    // The copy is taken from the series after the dialog was accepted, which shows that the edits
    // reached the series and not just the dialog's own working file. The caller owns the copy.
    std::unique_ptr<CDicomFile> edited(ct.series.CopyFileWithEditsAt(0));
    ASSERT_NE(edited, nullptr);
    const QString out = ct.folder.filePath(QStringLiteral("bytes.dcm"));
    ASSERT_TRUE(edited->SaveAs(out));
    EXPECT_EQ(Dumped(out, "0028,0002"), QStringLiteral("US 1"));
    EXPECT_EQ(Dumped(out, "0028,0004"), QStringLiteral("CS [MONOCHROME2]"));
    EXPECT_EQ(Dumped(out, "0028,0100"), QStringLiteral("US 8"));
    EXPECT_EQ(Dumped(out, "0028,0101"), QStringLiteral("US 8"));
    EXPECT_EQ(Dumped(out, "0028,0102"), QStringLiteral("US 7"));
    EXPECT_EQ(Dumped(out, "0028,0103"), QStringLiteral("US 0"));
    // One byte a pixel: the stored values through the file's window.
    const QStringList bytes = Dumped(out, "7fe0,0010").section(QLatin1Char(' '), 1).split(QLatin1Char('\\'));
    // 16 * 12 = 192 entries means one byte each; the same data listed as 16-bit words would give
    // 96.
    ASSERT_EQ(bytes.size(), 16 * 12);
    // Pixels are stored row by row, so (x, y) is at y * 16 + x. The expected level is worked out
    // from the source formula, Hounsfield plus 1024, and not from the edited file.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(bytes[y * 16 + x].toInt(nullptr, 16), WindowLevel(seriesondisk::Hounsfield(x, y, 0) + 1024)) << x << "," << y;
    EXPECT_EQ(tagstest::ErrorsAdded(ct.paths[0], out), QStringList());
}

TEST(PixelModuleEditor, LayoutsTheFramesCannotFollowAreRefused)
{
    // Each case picks a layout the editor itself offers but the frames cannot be turned into. what
    // names the case in failure messages.
    const struct {
        const char* what;
        bool onDemand;
        std::function<void(MCDlgPixelModule&)> pick;
    } cases[] = {
        // Indices of 8 bits cannot be made from 16-bit grey values.
        {"palette colour", false, [](MCDlgPixelModule& e) {
             Pick(e, MCDlgPixelModule::kBitsAllocatedId, QStringLiteral("8"));
             Pick(e, MCDlgPixelModule::kPhotometricId, QStringLiteral("PALETTE COLOR "));
         }},
        // The CT's stored values reach 4095: 10 bits would make other values of them.
        {"ten stored bits", false, [](MCDlgPixelModule& e) { Pick(e, MCDlgPixelModule::kBitsStoredId, QStringLiteral("10")); }},
        // Frames kept as the file stores them are written back unchanged (the element is locked
        // in that mode, but inserting it again edits it).
        {"on demand", true, [](MCDlgPixelModule& e) { Pick(e, MCDlgPixelModule::kBitsAllocatedId, QStringLiteral("8")); }},
    };
    for (const auto& c : cases) {
        // Every case gets its own series and dialog, so nothing written by one could hide or cause
        // a failure in the next.
        tagstest::CtSeriesOnDisk ct;
        tagstest::Prompter prompter;
        const ScopedPrompter scoped(prompter);
        CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &ct.series, 0);
        // Set before StartEditing, because that runs InitDialog, which has to find the mode in
        // place.
        dialog.m_bOnDemand = c.onDemand;
        ASSERT_TRUE(tagstest::StartEditing(dialog));
        uint8_t* before = nullptr;
        uint64_t beforeSize = 0;
        // The qualified call picks CDicomHeader's own version of the method. The buffer belongs to
        // the caller and is released with free below.
        ASSERT_TRUE(dialog.m_pWorkFile->CDicomHeader::SaveToMemory(before, beforeSize));
        EditPixelModule(dialog, prompter, c.pick, c.onDemand);
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The frames cannot be stored with this pixel module.    ")}) << c.what;
        uint8_t* after = nullptr;
        uint64_t afterSize = 0;
        ASSERT_TRUE(dialog.m_pWorkFile->CDicomHeader::SaveToMemory(after, afterSize));
        // Comparing the whole serialised header also catches a partial write, such as a changed
        // depth next to an old high bit. The lengths are passed explicitly because the bytes
        // contain zeros.
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(after), int(afterSize)), QByteArray(reinterpret_cast<char*>(before), int(beforeSize)))
            << c.what;
        std::free(before);
        std::free(after);
        EXPECT_EQ(Shown(dialog, 0x0100), QStringLiteral("16")) << c.what;
    }
}

TEST(PixelModuleEditor, CtrlAndTheOtherTagsOfTheModule)
{
    tagstest::CtSeriesOnDisk ct;
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &ct.series, 0);
    bool ctrl = false;
    // The lambda holds ctrl by reference, so setting the variable further down acts as pressing
    // the key while the dialog stays open.
    ASSERT_TRUE(tagstest::StartEditing(dialog, [&ctrl] { return ctrl; }));
    prompter.modal = [](QDialog&) { return IDCANCEL; };
    for (uint16_t element : {0x0002, 0x0004, 0x0101, 0x0102, 0x0103}) {
        prompter.opened.clear();
        // The handler cancels each dialog, yet true is expected: the result tells that the tag
        // belongs to a special editor, not that a value was changed.
        EXPECT_TRUE(dialog.EditSpecialTag(dialog.m_pWorkFile->FindTag(0x0028, element))) << element;
        EXPECT_EQ(prompter.opened, QStringList{QStringLiteral("dlg34433")}) << element;
    }
    ctrl = true;
    EXPECT_FALSE(dialog.EditSpecialTag(dialog.m_pWorkFile->FindTag(0x0028, 0x0100)));
}
