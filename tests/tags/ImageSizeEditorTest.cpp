// The image size editor: the size lines at opening, proportions kept or not, percent edits,
// an unchanged size closing as Cancel, and the header writing Rows and Columns from it.
#include "TagsTestSupport.h"

#include "SeriesOnDisk.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"
#include "tags/ElementListView.h"
#include "tags/MCDlgTagImageSize.h"
#include "tags/MCDlgTagInsert.h"
#include "ui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The state of the four spin boxes at one moment, in the order width, height, width percent,
// height percent, so an expected state can be given as one braced list.
struct Sizes {
    int width, height, widthPercent, heightPercent;
};

// Reads the controls themselves and not the dialog's members, so a change that one edit makes in
// the other three boxes is seen as well.
Sizes Shown(const MCDlgTagImageSize& d)
{
    return {d.Edit(MCDlgTagImageSize::kWidthId)->value(), d.Edit(MCDlgTagImageSize::kHeightId)->value(),
            d.Edit(MCDlgTagImageSize::kWidthPercentId)->value(), d.Edit(MCDlgTagImageSize::kHeightPercentId)->value()};
}

// Takes its own snapshot and compares with EXPECT, so one wrong number still lets the other three
// be reported. It is also called inside modal callbacks.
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
    // The size and the bytes per pixel are set before InitDialog, which shows them. 512 x 256 x 1
    // byte is 131072 bytes and reads 131.072 KB, so a KB is 1000 bytes here.
    dialog.m_nWidth = 512;
    dialog.m_nHeight = 256;
    dialog.m_dBytesPerPixel = 1.0;
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.CurrentWidth()->text(), QStringLiteral("Width : 512"));
    EXPECT_EQ(dialog.CurrentHeight()->text(), QStringLiteral("Height : 256"));
    EXPECT_EQ(dialog.CurrentGroup()->title(), QStringLiteral("Current Size: 131.072 KB"));
    ExpectSizes(dialog, {512, 256, 100, 100});

    // One step on the height, 256 to 257, pulls the width along at the opening ratio of 2:1,
    // giving 514. Both percentages stay at 100, since 514 / 512 is 100.39 percent and is shown as
    // a whole number.
    dialog.Edit(MCDlgTagImageSize::kHeightId)->stepUp();
    ExpectSizes(dialog, {514, 257, 100, 100});
    // The percentage is taken of the size at opening and not of the 514 x 257 now shown: half of
    // 512 x 256 is 256 x 128, and the new size is 32768 bytes.
    dialog.Edit(MCDlgTagImageSize::kWidthPercentId)->setValue(50);
    ExpectSizes(dialog, {256, 128, 50, 50});
    EXPECT_EQ(dialog.NewGroup()->title(), QStringLiteral("New Size: 32.768 KB"));

    dialog.Constrain()->setChecked(false);
    // With proportions off the height keeps its 128 and 50 percent. The width still updates its
    // own percentage: 100 / 512 is 19.5, rounded to 20.
    dialog.Edit(MCDlgTagImageSize::kWidthId)->setValue(100);
    ExpectSizes(dialog, {100, 128, 20, 50});

    // Back to the size at opening: OK is Cancel.
    dialog.Edit(MCDlgTagImageSize::kWidthId)->setValue(512);
    // The height needs its own reset, because proportions are still off and setting the width to
    // 512 leaves it at 128.
    dialog.Edit(MCDlgTagImageSize::kHeightId)->setValue(256);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(ImageSizeEditor, TheHeaderWritesRowsAndColumns)
{
    tagstest::CtSeriesOnDisk ct;
    ASSERT_EQ(ct.paths.size(), 1);
    CDicomSeries& series = ct.series;
    const QTemporaryDir& folder = ct.folder;
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &series, 0);
    ASSERT_TRUE(tagstest::StartEditing(dialog));
    // The prompter runs this in place of a modal loop, so the callback has to call InitDialog
    // itself before it touches a control.
    prompter.modal = [](QDialog& d) {
        auto& size = dynamic_cast<MCDlgTagImageSize&>(d);
        EXPECT_TRUE(size.InitDialog());
        ExpectSizes(size, {16, 12, 100, 100});
        // The header hands over the pixel size along with the dimensions. These pixels take two
        // bytes, unlike the one byte set by hand in the test above.
        EXPECT_EQ(size.m_dBytesPerPixel, 2.0);
        // Proportions are left on, so halving the width of 16 x 12 halves the height too, giving 8
        // x 6.
        size.Edit(MCDlgTagImageSize::kWidthPercentId)->setValue(50);
        size.accept();
        return IDOK;
    };
    // The edit starts from the Rows row alone, yet both Rows and Columns are expected to change,
    // since one editor serves the pair.
    QTreeWidgetItem* rows = FindTagItem(dialog.TagList(), 0x0028, 0x0010);
    ASSERT_NE(rows, nullptr);
    rows->setSelected(true);
    dialog.OnBnClickedEditTag();
    // The row is looked up again instead of read through the earlier pointer, so the check does
    // not depend on the list keeping its items across an edit.
    EXPECT_EQ(FindTagItem(dialog.TagList(), 0x0028, 0x0010)->text(kValueColumn).trimmed(), QStringLiteral("6"));
    EXPECT_EQ(FindTagItem(dialog.TagList(), 0x0028, 0x0011)->text(kValueColumn).trimmed(), QStringLiteral("8"));
    dialog.accept();
    // The copy is owned by the caller. It is saved and loaded again so that the numbers are
    // checked in the file and not just in the dialog's list.
    std::unique_ptr<CDicomFile> saved(series.CopyFileWithEditsAt(0));
    ASSERT_NE(saved, nullptr);
    const QString out = folder.filePath(QStringLiteral("half.dcm"));
    ASSERT_TRUE(saved->SaveAs(out));
    CDicomFile reread;
    ASSERT_TRUE(reread.LoadFile(out, true));
    EXPECT_EQ(reread.m_nRows, 6);
    EXPECT_EQ(reread.m_nColumns, 8);
}

namespace {

// The stored values of the 4 x 3 source frame (Hounsfield + 1024), row by row.
std::vector<double> SourceFrame()
{
    std::vector<double> values;
    // Rows are the outer loop, so pixel (x, y) lands at index y * 4 + x, the layout Resampled
    // reads.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            values.push_back(seriesondisk::Hounsfield(x, y, 0) + 1024);
    return values;
}

// What each resampling method gives at (x, y) of a width x height copy of the source: nearest
// neighbour, bilinear, and the cubic B-spline, clamped to the source's range and truncated.
int Resampled(int method, const std::vector<double>& source, int x, int y, int width, int height)
{
    // The source size is fixed here and has to agree with the loops in SourceFrame and with the
    // series the test writes.
    const int sw = 4, sh = 3;
    const auto at = [&](int i, int j) { return source[size_t(j * sw + i)]; };
    // Target pixels map back by their top left corner, with no half pixel shift. For 4 x 3
    // enlarged to 6 x 5, x = 5 maps to 3.33 and y = 4 maps to 2.4.
    const double sx = x * (double(sw) / width), sy = y * (double(sh) / height);
    const double lo = *std::min_element(source.begin(), source.end());
    const double hi = *std::max_element(source.begin(), source.end());
    // Clamping comes first, as the spline sum can leave the source's range. The small push away
    // from zero keeps a sum such as 1023.9999999, which is 1024 but for floating point error, from
    // being cut to 1023.
    const auto whole = [&](double v) { return int(std::trunc(std::clamp(v, lo, hi) + std::copysign(1e-6, v))); };
    if (method == 0)
        return int(at(std::min(int(std::trunc(sx + 0.5)), sw - 1), std::min(int(std::trunc(sy + 0.5)), sh - 1)));
    // The whole part picks the source pixel and the fraction weights its neighbours: 3.33 gives
    // column 3 and a fraction of 0.33.
    const int x0 = std::min(int(sx), sw - 1), y0 = std::min(int(sy), sh - 1);
    const double fx = sx - x0, fy = sy - y0;
    // At the right and bottom edge the neighbour is the edge pixel itself. For x = 5 both columns
    // are 3, so the two weights add up on one value and the edge is not darkened.
    if (method == 1) {
        const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
        return whole(at(x0, y0) * (1 - fx) * (1 - fy) + at(x1, y0) * fx * (1 - fy) + at(x0, y1) * (1 - fx) * fy
                     + at(x1, y1) * fx * fy);
    }
    // The B-spline written as a sum of truncated cubes. It gives 4/6 at 0, 1/6 at 1 and -1, and 0
    // from 2 outwards, so even a target that falls exactly on a source pixel is blended with its
    // neighbours.
    const auto spline = [](double t) {
        const auto cube = [](double u) { return u > 0 ? u * u * u : 0.0; };
        return (cube(t + 2) - 4 * cube(t + 1) + 6 * cube(t) - 4 * cube(t - 1)) / 6;
    };
    double sum = 0;
    // Sixteen neighbours are visited and those outside the frame are skipped without rescaling the
    // rest. At (0, 0) the weights add up to 5/6 in each direction, 25/36 together, so the sum can
    // drop below the darkest source pixel and is then clamped up. The spline is symmetric, so the
    // opposite signs of the two arguments do not matter.
    for (int j = -1; j <= 2; ++j)
        for (int k = -1; k <= 2; ++k)
            if (x0 + k >= 0 && x0 + k < sw && y0 + j >= 0 && y0 + j < sh)
                sum += at(x0 + k, y0 + j) * spline(k - fx) * spline(fy - j);
    return whole(sum);
}

// dcmdump's 16-bit words of the saved pixel data.
std::vector<int> DumpedWords(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+L"), QStringLiteral("+P"), QStringLiteral("7fe0,0010"), path});
    dump.waitForFinished(30000);
    // The first 15 characters of the line are the tag, the VR and the blanks around them. The
    // length and name after the # are cut off as well. With no output at all the split still
    // yields one empty word, read as 0, and the caller's size check fails.
    const QString line = QString::fromLatin1(dump.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    std::vector<int> words;
    for (const QString& word : line.mid(15).section(QLatin1Char('#'), 0, 0).trimmed().split(QLatin1Char('\\')))
        words.push_back(word.toInt(nullptr, 16));
    return words;
}

} // namespace

TEST(ImageSizeEditor, TheSaveResamplesByTheChosenMethod)
{
    // The position in this list is also the index in the combo box and the method number of
    // Resampled, so the three have to keep the same order.
    const char* const methods[] = {"Nearest Neighbour", "Bilinear Interpolation", "Bicubic Interpolation"};
    const std::vector<double> source = SourceFrame();
    std::vector<std::vector<int>> saved;
    for (int method = 0; method < 3; ++method) {
        tagstest::CtSeriesOnDisk ct(1, 4, 3);
        ASSERT_EQ(ct.paths.size(), 1);
        tagstest::Prompter prompter;
        const ScopedPrompter scoped(prompter);
        CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &ct.series, 0);
        ASSERT_TRUE(tagstest::StartEditing(dialog));
        prompter.modal = [method](QDialog& d) {
            auto& size = dynamic_cast<MCDlgTagImageSize&>(d);
            EXPECT_TRUE(size.InitDialog());
            auto* resample = size.findChild<QComboBox*>(ControlName(MCDlgTagImageSize::kResampleId));
            EXPECT_EQ(resample->currentIndex(), 1); // bilinear unless chosen otherwise
            resample->setCurrentIndex(method);
            // 6 x 5 is not in the proportion of 4 x 3, so with the box checked the second edit
            // would change the width again.
            size.Constrain()->setChecked(false);
            size.Edit(MCDlgTagImageSize::kWidthId)->setValue(6);
            size.Edit(MCDlgTagImageSize::kHeightId)->setValue(5);
            size.accept();
            return IDOK;
        };
        FindTagItem(dialog.TagList(), 0x0028, 0x0011)->setSelected(true);
        dialog.OnBnClickedEditTag();
        dialog.accept();
        std::unique_ptr<CDicomFile> edited(ct.series.CopyFileWithEditsAt(0));
        ASSERT_NE(edited, nullptr);
        const QString out = ct.folder.filePath(QStringLiteral("resized.dcm"));
        ASSERT_TRUE(edited->SaveAs(out));
        const std::vector<int> words = DumpedWords(out);
        // An ASSERT, because the loops below index 6 * 5 words without a further check.
        ASSERT_EQ(words.size(), 30u) << methods[method];
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(words[size_t(y * 6 + x)], Resampled(method, source, x, y, 6, 5)) << methods[method] << " " << x << "," << y;
        saved.push_back(words);
    }
    // The three methods give three different frames here, so the choice itself is what shows.
    EXPECT_NE(saved[0], saved[1]);
    EXPECT_NE(saved[1], saved[2]);
    EXPECT_NE(saved[0], saved[2]);
}

TEST(ImageSizeEditor, FramesKeptEncodedRefuseANewSize)
{
    // Rows and Columns are locked while the frames are decoded from the stored bytes, but
    // inserting the tag again reaches the editor: the stored frames would be misread.
    tagstest::CtSeriesOnDisk ct;
    tagstest::Prompter prompter;
    const ScopedPrompter scoped(prompter);
    CDlgDicomHeader dialog(CDlgDicomHeader::kFileHeaderHelpId, &ct.series, 0);
    // Set before editing starts, so the dialog opens with the pixel module already locked.
    dialog.m_bOnDemand = true;
    ASSERT_TRUE(tagstest::StartEditing(dialog));
    // One callback answers two dialogs in turn: the insert dialog gets the tag for Rows, then the
    // size editor opens. The cast to a reference throws if some other dialog turns up.
    prompter.modal = [](QDialog& d) {
        if (auto* insert = dynamic_cast<MCDlgTagInsert*>(&d)) {
            insert->m_nGroup = 0x0028;
            insert->m_nElement = 0x0010;
            insert->m_strVR = QStringLiteral("US");
            return IDOK;
        }
        auto& size = dynamic_cast<MCDlgTagImageSize&>(d);
        EXPECT_TRUE(size.InitDialog());
        size.Edit(MCDlgTagImageSize::kWidthPercentId)->setValue(50);
        size.accept();
        return IDOK;
    };
    dialog.OnBnClickedInsertTag();
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The frames cannot be stored with this pixel module.    ")});
    // The editor was closed with 8 x 6, so the unchanged 12 and 16 show that the refusal left the
    // working file alone.
    EXPECT_EQ(dialog.m_pWorkFile->m_nRows, 12u);
    EXPECT_EQ(dialog.m_pWorkFile->m_nColumns, 16u);
}
