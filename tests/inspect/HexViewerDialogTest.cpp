// The two DICOM hexadecimal viewers: clicks on bytes select the element holding them, elements
// highlight their bytes and show their offsets, frames show previews, recent files keep their
// slots, failures say so, and the open file's written copy has offsets that match its bytes.
#include "HexFixtures.h"
#include "HexTreeChecks.h"
#include "HexWindowTestSupport.h"
#include "RecordingPrompter.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "inspect/MCDlgDICOMHexViewer.h"
#include "inspect/MCDlgHexViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>

namespace {


// Clicks the byte in the viewer's window (scrolled to show it) and returns the selected item.
QTreeWidgetItem* ClickByte(MCHexViewerBase& viewer, uint32_t byte)
{
    MCWndHexEditor& window = viewer.HexWindow();
    // The cell's point is worked out from the first visible row, so the scroll must come before
    // the click. Byte 40 is in row 2 at 16 bytes a row.
    window.SetScrollPosition(byte / kBytesPerRow);
    hextest::Click(window, byte, false);
    return viewer.Tree()->currentItem();
}

// The slots are kept in the application's profile and outlive a dialog, so paths left by one test
// would otherwise show up in the next test's list. The keys count from 1, while RecentFiles()
// counts from 0.
void ClearRecentFiles()
{
    for (int slot = 1; slot <= MCDlgHexViewer::kRecentSlots; ++slot)
        AppServices().WriteProfileString(MCDlgHexViewer::RecentSection(), QStringLiteral("URL%1").arg(slot), QString());
}

class HexViewerTest : public testing::Test {
protected:
    void SetUp() override { ClearRecentFiles(); }
    RecordingPrompter prompter;
    // Declared after the prompter it refers to: members are destroyed in reverse order, so this
    // one goes first.
    ScopedPrompter installed{prompter};
};

// Clicks the first, middle and last byte of each top-level element and expects the same tree item
// each time, with the highlight running from the tag's first byte to the last byte of the value.
TEST_F(HexViewerTest, ClicksOnEveryByteOfAnElementSelectItsTopLevelNode)
{
    HEX_FIXTURE(path, "undefined.dcm");
    MCDlgHexViewer viewer;
    viewer.resize(1000, 700);
    viewer.show();
    viewer.OpenAndAddToRecentList(path);
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('|')).toStdString();
    const QByteArray bytes = hexfixtures::FileBytes(path);
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : %1").arg(bytes.size()));
    ASSERT_EQ(viewer.ByteCount(), uint32_t(bytes.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(viewer.Bytes()), bytes.size()), bytes);
    EXPECT_EQ(viewer.RootItem()->text(0), path);

    const auto& nodes = viewer.TagTree().Nodes();
    int checked = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A parent of -1 marks a top-level node. Nested nodes are passed over, because a click on
        // their bytes is expected to select the top-level element around them.
        if (nodes[i].parent != -1)
            continue;
        const HexExtent& extent = nodes[i].extent;
        SCOPED_TRACE(nodes[i].text.toStdString());
        QTreeWidgetItem* expected = viewer.ItemOfNode(int(i));
        ClickByte(viewer, uint32_t(bytes.size()) - 1 == extent.tagOffset ? 0 : extent.lastByte + 1);
        EXPECT_EQ(ClickByte(viewer, extent.tagOffset), expected);
        EXPECT_EQ(viewer.HexWindow().m_nSelStart, extent.tagOffset);
        EXPECT_EQ(viewer.HexWindow().m_nSelEnd, extent.lastByte);
        EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTagOffset), QString::number(extent.tagOffset));
        EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowDataOffset), QString::number(extent.dataOffset));
        // With a tag at 100 and a last byte of 131 this clicks byte 115. In a sequence that byte
        // can belong to a nested node, and the top-level item is still expected.
        EXPECT_EQ(ClickByte(viewer, (extent.tagOffset + extent.lastByte) / 2), expected);
        EXPECT_EQ(ClickByte(viewer, extent.lastByte), expected);
        ++checked;
    }
    // Keeps the test from passing on a tree with few or no top-level nodes, where the loop would
    // check next to nothing.
    EXPECT_GT(checked, 40);
    // A click in the offset column selects the root.
    hextest::Mouse(viewer.HexWindow(), QEvent::MouseButtonPress, QPoint(3, viewer.HexWindow().HeaderHeight() + 3));
    EXPECT_EQ(viewer.Tree()->currentItem(), viewer.RootItem());
    // The root stands for the whole file and has no tag, so the row holds a single space.
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTag), QStringLiteral(" "));
}

TEST_F(HexViewerTest, SequencesShowUndefinedSizesAndItemsTheirOwnRows)
{
    HEX_FIXTURE(path, "undefined.dcm");
    MCDlgHexViewer viewer;
    viewer.OpenFile(path);
    const auto& nodes = viewer.TagTree().Nodes();
    const auto sequence = std::find_if(nodes.begin(), nodes.end(), [](const HexTagNode& node) {
        return node.element->m_nGroup == 0x0008 && node.element->m_nElement == 0x1140;
    });
    ASSERT_NE(sequence, nodes.end());
    // The iterator's distance from the start is the node index, which ItemOfNode turns into the
    // tree item.
    viewer.Tree()->setCurrentItem(viewer.ItemOfNode(int(sequence - nodes.begin())));
    // An undefined length is shown as its eight hexadecimal digits, while a frame's size is shown
    // in decimal.
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowDataSize), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTag), QStringLiteral("0008, 1140"));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowVR), QStringLiteral("SQ"));
    // The first child directly follows its parent in the node list, so this is the sequence's
    // first item.
    const HexTagNode& item = sequence[1];
    EXPECT_EQ(item.text, QStringLiteral("(FFFE,E000)  SQ Item"));
    viewer.Tree()->setCurrentItem(viewer.ItemOfNode(int(sequence - nodes.begin()) + 1));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowDescription), QStringLiteral("SQ Item"));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowVR), QString());
    // An item has no VR field. Its header is a 4-byte tag and a 4-byte length, which puts the tag
    // 8 bytes before the data.
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTagOffset), QString::number(item.extent.dataOffset - 8));
}

TEST_F(HexViewerTest, FramesShowThePixelDataTagAndTheirPreview)
{
    HEX_FIXTURE(path, "frames3.dcm");
    MCDlgHexViewer viewer;
    viewer.OpenFile(path);
    const auto& nodes = viewer.TagTree().Nodes();
    ASSERT_GE(nodes.size(), 4u);
    // The frames close the node list, so with three of them the second is the last but one: in a
    // list of 20 nodes, index 18.
    const size_t frame2 = nodes.size() - 2;
    ASSERT_EQ(nodes[frame2].text, QStringLiteral("Frame 0002"));
    viewer.Tree()->setCurrentItem(viewer.ItemOfNode(int(frame2)));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTag), QStringLiteral("7FE0, 0010"));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowDescription), QStringLiteral("Frame Data"));
    // A frame of native pixel data is a slice of the value without a header of its own, so both
    // offsets are the same.
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTagOffset), viewer.PropertyValue(MCHexViewerBase::RowDataOffset));
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowDataSize), QStringLiteral("128"));
    EXPECT_NE(viewer.Preview(), MCHexViewerBase::PlaceholderPreview());
    viewer.Tree()->setCurrentItem(viewer.RootItem());
    // Going back to the root must drop the frame's picture, or it would seem to belong to the file
    // entry.
    EXPECT_EQ(viewer.Preview(), MCHexViewerBase::PlaceholderPreview());
}

TEST_F(HexViewerTest, FragmentItemsOfEncapsulatedFramesShowPreviews)
{
    HEX_FIXTURE(path, "rle2.dcm");
    MCDlgHexViewer viewer;
    viewer.OpenFile(path);
    const auto& nodes = viewer.TagTree().Nodes();
    ASSERT_GE(nodes.size(), 3u);
    // Encapsulated pixel data begins with an offset table item, which is no frame. It keeps the
    // plain item text in front of the two frames.
    EXPECT_EQ(nodes[nodes.size() - 3].text, QStringLiteral("(FFFE,E000)  SQ Item"));
    EXPECT_EQ(nodes[nodes.size() - 1].text, QStringLiteral("Frame 0002"));
    viewer.Tree()->setCurrentItem(viewer.ItemOfNode(int(nodes.size() - 1)));
    // Unlike a native frame, an encapsulated one is a fragment item with its own header, so the
    // row shows the item tag and not 7FE0, 0010.
    EXPECT_EQ(viewer.PropertyValue(MCHexViewerBase::RowTag), QStringLiteral("FFFE, E000"));
    EXPECT_NE(viewer.Preview(), MCHexViewerBase::PlaceholderPreview());
}

TEST_F(HexViewerTest, RecentFilesKeepTheOrderOfFirstUseAndComparePathsExactly)
{
    HEX_FIXTURE(path, "implicit.dcm");
    const QString folder = hexfixtures::ScratchFolder() + QStringLiteral("/recent");
    QDir().mkpath(folder);
    QStringList paths;
    // Nine files for eight slots. The first two names differ only in case, which needs a file
    // system that tells them apart: elsewhere the remove call for the second would delete the
    // first copy.
    for (const char* name : {"A.dcm", "a.dcm", "3.dcm", "4.dcm", "5.dcm", "6.dcm", "7.dcm", "8.dcm", "9.dcm"}) {
        const QString copy = folder + QLatin1Char('/') + QString::fromLatin1(name);
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        paths << copy;
    }
    {
        MCDlgHexViewer viewer;
        for (int i = 0; i < 8; ++i)
            viewer.OpenAndAddToRecentList(paths[i]);
        // A.dcm and a.dcm are two files: two slots.
        EXPECT_EQ(viewer.RecentFiles()[0], paths[0]);
        EXPECT_EQ(viewer.RecentFiles()[1], paths[1]);
        EXPECT_EQ(viewer.FileList()->count(), 8);
        viewer.OpenAndAddToRecentList(paths[2]); // already listed: selected, order kept
        EXPECT_EQ(viewer.FileList()->currentIndex(), 2);
        EXPECT_EQ(viewer.RecentFiles()[2], paths[2]);
        viewer.OpenAndAddToRecentList(paths[8]); // a ninth: the oldest goes
        // The slots held paths 0 to 7. Path 0 drops out, the others move down one place, and path
        // 8 takes index 7.
        EXPECT_EQ(viewer.RecentFiles()[0], paths[1]);
        EXPECT_EQ(viewer.RecentFiles()[7], paths[8]);
        EXPECT_EQ(viewer.FileList()->currentIndex(), 7);
        EXPECT_TRUE(prompter.messages.isEmpty());
    }
    // Read after the dialog is gone, so the values come from the profile. URL1 matches index 0 of
    // RecentFiles().
    EXPECT_EQ(AppServices().GetProfileString(MCDlgHexViewer::RecentSection(), QStringLiteral("URL1"), QString()), paths[1]);
    EXPECT_EQ(AppServices().GetProfileString(MCDlgHexViewer::RecentSection(), QStringLiteral("URL8"), QString()), paths[8]);
    MCDlgHexViewer again; // a new dialog reads the slots back
    EXPECT_EQ(again.FileList()->count(), 8);
    EXPECT_EQ(again.FileList()->itemText(7), paths[8]);
    // Queues the path that the prompter hands back when Browse asks for a file.
    prompter.files << paths[0];
    again.Browse();
    EXPECT_EQ(prompter.filters.value(0), QStringLiteral("All Files (*.*)|*.*||"));
    // Path 0 was pushed out earlier, so it counts as a new file and lands in the last slot.
    EXPECT_EQ(again.RecentFiles()[7], paths[0]);
}

TEST_F(HexViewerTest, FailuresSayWhyAndLeaveTheDialogEmpty)
{
    HEX_FIXTURE(path, "implicit.dcm");
    const QString folder = hexfixtures::ScratchFolder();
    const QString notDicom = folder + QStringLiteral("/not-dicom.txt");
    {
        QFile file(notDicom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a data set\r\n\x1a");
    }
    MCDlgHexViewer viewer;
    viewer.OpenAndAddToRecentList(path);
    // A file must really be shown first, otherwise the empty dialog expected after the failure
    // would prove nothing.
    ASSERT_GT(viewer.ByteCount(), 0u);
    viewer.OpenAndAddToRecentList(notDicom);
    // The trailing spaces are part of the message text and are compared too.
    ASSERT_EQ(prompter.messages, QStringList{QStringLiteral("Invalid DICOM file    ")});
    EXPECT_EQ(prompter.icons[0], MessageIcon::Stop);
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : 0"));
    EXPECT_EQ(viewer.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(viewer.HexWindow().m_pData, nullptr);
    EXPECT_EQ(viewer.FileList()->count(), 1); // the failed path left the list
    EXPECT_EQ(viewer.RecentFiles()[0], path);

    viewer.OpenFile(folder + QStringLiteral("/missing.dcm"));
    // value(1) gives an empty string if no second message came, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(prompter.messages.value(1), QStringLiteral("The file was not found    "));
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : 0"));
}

TEST_F(HexViewerTest, TheFileViewerShowsTheBytesAsStored)
{
    HEX_FIXTURE(path, "implicit.dcm");
    // Line ends and an end-of-file byte in a value come through untranslated.
    const QString copy = hexfixtures::ScratchFolder() + QStringLiteral("/control-bytes.dcm");
    QByteArray bytes = hexfixtures::FileBytes(path);
    // The text must occur exactly once, so that the replacement changes one value and nothing
    // else.
    ASSERT_EQ(bytes.count("ID001"), 1);
    // Five bytes replace five, so the element lengths and offsets in the file stay right. A
    // text-mode read on Windows would shorten the line end and stop at 0x1A.
    bytes.replace("ID001", QByteArray("\r\n\x1a\n\r", 5));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    MCDlgHexViewer viewer;
    viewer.OpenFile(copy);
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : %1").arg(QFileInfo(copy).size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(viewer.Bytes()), int(viewer.ByteCount())), bytes);
}

TEST_F(HexViewerTest, TemplatePlacesAndNames)
{
    MCDlgHexViewer viewer;
    EXPECT_EQ(viewer.objectName(), QStringLiteral("dlg34430"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("DICOM Hexadecimal Viewer"));
    for (const char* id : {"id33180", "id33044", "id33338", "id33097", "id1", "id33301", "id33055", "id33306", "id1000"})
        EXPECT_NE(viewer.findChild<QWidget*>(QString::fromLatin1(id)), nullptr) << id;
    const CDialogUnits units(viewer.font());
    // Dialog units depend on the font, so the expected rectangle is computed from the viewer's own
    // font and not written in pixels.
    EXPECT_EQ(viewer.HexWindow().geometry(), units.ToPixels(166, 131, 341, 194));
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : 0"));
    EXPECT_EQ(viewer.HelpId(), 98711);
    // A value of 600 characters is cut to 252 plus three dots, 255 in all, while one of 511 is
    // shown whole.
    EXPECT_EQ(MCHexViewerBase::ShownValueText(QString(600, QLatin1Char('x'))),
              QString(252, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(MCHexViewerBase::ShownValueText(QString(511, QLatin1Char('x'))).size(), 511);
}

TEST_F(HexViewerTest, TheWrittenCopyHasTheOffsetsOfItsBytesAfterAnEdit)
{
    HEX_FIXTURE(path, "frames3.dcm");
    CDicomFile file;
    ASSERT_TRUE(file.Load(path, false));
    // A longer name moves every later element in the written bytes.
    const CDicomTag name(0x0010, 0x0010, QStringLiteral("Somebody^With A Much Longer Name"), QString());
    ASSERT_TRUE(file.InsertTag(&name));
    MCDlgDICOMHexViewer viewer(&file);
    EXPECT_EQ(viewer.objectName(), QStringLiteral("dlg34488"));
    EXPECT_EQ(viewer.HelpId(), 98964);
    // The copy is dereferenced below, so the test has to stop here if there is none.
    ASSERT_NE(viewer.WrittenCopy(), nullptr);
    const QByteArray bytes(reinterpret_cast<const char*>(viewer.Bytes()), int(viewer.ByteCount()));
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : %1").arg(bytes.size()));
    EXPECT_EQ(viewer.RootItem()->text(0), QStringLiteral("frames3.dcm"));
    // Offsets taken over from the file as loaded would fail here, since the longer name shifts
    // everything behind it.
    ExpectTreeDescribesBytes(viewer.TagTree(), *viewer.WrittenCopy(), bytes);
    const auto& nodes = viewer.TagTree().Nodes();
    EXPECT_EQ(nodes.back().text, QStringLiteral("Frame 0003"));
    // The caller's file is left as it was.
    EXPECT_TRUE(file.FindTag(0x7FE0, 0x0010)->m_Children.empty());
}

TEST_F(HexViewerTest, WithoutAFileTheOpenFileViewerIsEmpty)
{
    MCDlgDICOMHexViewer viewer(nullptr);
    EXPECT_EQ(viewer.SizeText(), QStringLiteral("Size : 0"));
    EXPECT_EQ(viewer.Tree()->topLevelItemCount(), 0);
}

} // namespace
