// The image size editor: the size lines at opening, proportions kept or not, percent edits,
// an unchanged size closing as Cancel, and the header writing Rows and Columns from it.
#include "TagsTestSupport.h"

#include "SeriesOnDisk.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagImageSize.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

struct Sizes {
    int width, height, widthPercent, heightPercent;
};

Sizes Shown(const MCDlgTagImageSize& d)
{
    return {d.Edit(MCDlgTagImageSize::kWidthId)->value(), d.Edit(MCDlgTagImageSize::kHeightId)->value(),
            d.Edit(MCDlgTagImageSize::kWidthPercentId)->value(), d.Edit(MCDlgTagImageSize::kHeightPercentId)->value()};
}

void ExpectSizes(const MCDlgTagImageSize& d, Sizes expected)
{
    const Sizes s = Shown(d);
    EXPECT_EQ(s.width, expected.width);
    EXPECT_EQ(s.height, expected.height);
    EXPECT_EQ(s.widthPercent, expected.widthPercent);
    EXPECT_EQ(s.heightPercent, expected.heightPercent);
}

} // namespace

TEST(ImageSizeEditor, ProportionsPercentAndTheEstimate)
{
    MCDlgTagImageSize dialog(0);
    dialog.m_nWidth = 512;
    dialog.m_nHeight = 256;
    dialog.m_dBytesPerPixel = 1.0;
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.CurrentWidth()->text(), QStringLiteral("Width : 512"));
    EXPECT_EQ(dialog.CurrentHeight()->text(), QStringLiteral("Height : 256"));
    EXPECT_EQ(dialog.CurrentGroup()->title(), QStringLiteral("Current Size: 131.072 KB"));
    ExpectSizes(dialog, {512, 256, 100, 100});

    dialog.Edit(MCDlgTagImageSize::kHeightId)->stepUp();
    ExpectSizes(dialog, {514, 257, 100, 100});
    dialog.Edit(MCDlgTagImageSize::kWidthPercentId)->setValue(50);
    ExpectSizes(dialog, {256, 128, 50, 50});
    EXPECT_EQ(dialog.NewGroup()->title(), QStringLiteral("New Size: 32.768 KB"));

    dialog.Constrain()->setChecked(false);
    dialog.Edit(MCDlgTagImageSize::kWidthId)->setValue(100);
    ExpectSizes(dialog, {100, 128, 20, 50});

    // Back to the size at opening: OK is Cancel.
    dialog.Edit(MCDlgTagImageSize::kWidthId)->setValue(512);
    dialog.Edit(MCDlgTagImageSize::kHeightId)->setValue(256);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(ImageSizeEditor, TheHeaderWritesRowsAndColumns)
{
    QTemporaryDir folder;
    seriesondisk::CtSeries ct;
    ct.frames = 1;
    ct.columns = 16;
    ct.rows = 12;
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(seriesondisk::WriteCtSeries(folder.path(), ct)));
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &series, 0);
    dialog.m_bEditable = 1;
    dialog.m_ControlKeyHeld = [] { return false; };
    ASSERT_TRUE(dialog.InitDialog());
    prompter.modal = [](QDialog& d) {
        auto& size = dynamic_cast<MCDlgTagImageSize&>(d);
        EXPECT_TRUE(size.InitDialog());
        ExpectSizes(size, {16, 12, 100, 100});
        EXPECT_EQ(size.m_dBytesPerPixel, 2.0);
        size.Edit(MCDlgTagImageSize::kWidthPercentId)->setValue(50);
        size.accept();
        return IDOK;
    };
    QTreeWidgetItem* rows = FindTagItem(dialog.TagList(), 0x0028, 0x0010);
    ASSERT_NE(rows, nullptr);
    rows->setSelected(true);
    dialog.OnBnClickedEditTag();
    EXPECT_EQ(FindTagItem(dialog.TagList(), 0x0028, 0x0010)->text(kValueColumn).trimmed(), QStringLiteral("6"));
    EXPECT_EQ(FindTagItem(dialog.TagList(), 0x0028, 0x0011)->text(kValueColumn).trimmed(), QStringLiteral("8"));
    dialog.accept();
    std::unique_ptr<CDicomFile> saved(series.CopyFileWithEditsAt(0));
    ASSERT_NE(saved, nullptr);
    const QString out = folder.filePath(QStringLiteral("half.dcm"));
    ASSERT_TRUE(saved->SaveAs(out));
    CDicomFile reread;
    ASSERT_TRUE(reread.LoadFile(out, true));
    EXPECT_EQ(reread.m_nRows, 6);
    EXPECT_EQ(reread.m_nColumns, 8);
}
