// The image information dialogs: the ultrasound regions with their names (unknown codes as
// their numbers), pixel spacing and slice thickness with "From Header", the palette list and
// ramp, and the file information box.
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/MCDlgFileInformation.h"
#include "dialogs/MCDlgPalette.h"
#include "dialogs/MCDlgPixelSpacingSliceThickness.h"
#include "dialogs/MCDlgUSRegionDetails.h"
#include "dicom/DicomHeader.h"
#include "dicom/UltrasoundRegion.h"
#include "pixel/MCImage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The tables are probed at their last named code and the one after it: 18 and 19 for data types, 5
// and 6 for spatial formats, 12 and 13 for units. 65535 is the largest value a uint16_t code can
// hold.
TEST(USRegionNames, KnownCodesByNameOthersAsTheirNumber)
{
    EXPECT_EQ(RegionDataTypeName(0), QStringLiteral("None"));
    EXPECT_EQ(RegionDataTypeName(18), QStringLiteral("Other Physiological (Amplitude vs. Time) input"));
    EXPECT_EQ(RegionDataTypeName(19), QStringLiteral("19"));
    EXPECT_EQ(RegionDataTypeName(65535), QStringLiteral("65535"));
    EXPECT_EQ(RegionSpatialFormatName(5), QStringLiteral("Graphics"));
    EXPECT_EQ(RegionSpatialFormatName(6), QStringLiteral("6"));
    EXPECT_EQ(PhysicalUnitsName(3), QStringLiteral("cm"));
    EXPECT_EQ(PhysicalUnitsName(8), QString::fromUtf8("cm\u00B2"));
    EXPECT_EQ(PhysicalUnitsName(11), QString::fromUtf8("cm\u00B3/sec"));
    EXPECT_EQ(PhysicalUnitsName(12), QString::fromUtf8("\u00B0"));
    EXPECT_EQ(PhysicalUnitsName(13), QStringLiteral("13"));
}

// Counts its repaints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(USRegionDetails, ShowsTheCurrentRegionAndChoosingOneMakesItCurrentAtOnce)
{
    CDicomHeader header;
    // The first region has only codes with names. The second has format 7 and unit 99, which have
    // none, so its labels must show digits.
    for (const auto& [type, format, unitsX, deltaX] : {std::tuple{1, 1, 3, 0.0123}, std::tuple{2, 7, 99, 0.5}}) {
        auto region = std::make_unique<UltrasoundRegion>(nullptr, 0.0);
        region->m_nRegionDataType = uint16_t(type);
        region->m_nRegionSpatialFormat = uint16_t(format);
        region->m_nPhysicalUnitsXDirection = uint16_t(unitsX);
        region->m_nPhysicalUnitsYDirection = 3;
        region->m_dPhysicalDeltaX = deltaX;
        region->m_dPhysicalDeltaY = 0.25;
        header.m_UltrasoundRegions.m_Regions.push_back(std::move(region));
    }
    // Starting on the second region makes the later choice of the first a real change.
    header.m_nCurrentUltrasoundRegion = 1;
    PaintCounter view;
    // Showing the widget and pumping events here gets its first paint over with, so that it can't
    // be mistaken for the repaint the dialog asks for.
    view.resize(20, 20);
    view.show();
    QApplication::processEvents();
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgUSRegionDetails dialog(&header, &view);
    prompter.modal = [&](QDialog& d) {
        auto* regions = Control<QComboBox>(d, 33064);
        EXPECT_EQ(regions->count(), 2);
        EXPECT_EQ(regions->itemText(0), QStringLiteral("1: Tissue"));
        EXPECT_EQ(regions->itemText(1), QStringLiteral("2: Color Flow"));
        EXPECT_EQ(regions->currentIndex(), 1);
        EXPECT_EQ(Control<QLabel>(d, 33105)->text(), QStringLiteral("7")) << "an unknown format shows its number";
        EXPECT_EQ(Control<QLabel>(d, 33106)->text(), QStringLiteral("99"));
        regions->setCurrentIndex(0);
        // In Qt a setCurrentIndex call emits no activated signal, which is kept for a choice by
        // the user, so the test emits it by hand.
        Q_EMIT regions->activated(0);
        EXPECT_EQ(header.m_nCurrentUltrasoundRegion, 0u) << "current at once, not on closing";
        // The count is taken after the choice but before events are pumped. The check below
        // therefore sees a repaint that the dialog queued on the view and that runs in
        // processEvents.
        const int before = view.paints;
        QApplication::processEvents();
        EXPECT_GT(view.paints, before) << "the view repaints";
        const QStringList shown = {Control<QLabel>(d, 33105)->text(), Control<QLabel>(d, 33106)->text(),
                                   Control<QLabel>(d, 33107)->text(), Control<QLabel>(d, 33108)->text(),
                                   Control<QLabel>(d, 33109)->text()};
        // The deltas have six decimals, so 0.0123 is shown as 0.012300. The other labels prove
        // that all five were refilled for the newly chosen region, since format 7 and unit 99 are
        // gone.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("2D (tissue or flow)"), QStringLiteral("cm"), QStringLiteral("cm"),
                                      QStringLiteral("0.012300"), QStringLiteral("0.250000")}));
        return IDCANCEL;
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(header.m_nCurrentUltrasoundRegion, 0u) << "the choice stays after closing";

    // With two regions the valid indexes are 0 and 1, so 5 points past the list. The null view
    // also covers a dialog that has nothing to repaint.
    header.m_nCurrentUltrasoundRegion = 5;
    MCDlgUSRegionDetails outside(&header, nullptr);
    prompter.modal = [](QDialog& d) {
        EXPECT_TRUE(Control<QLabel>(d, 33105)->text().isEmpty()) << "an index outside the list shows nothing";
        return IDCANCEL;
    };
    outside.DoModal();
    // Without a header the result must be -1. The handler installed above would have returned
    // IDCANCEL, so the two outcomes can be told apart.
    EXPECT_EQ(MCDlgUSRegionDetails(nullptr, nullptr).DoModal(), -1);
}

TEST(PixelSpacing, FromHeaderIsEnabledOnlyWhileAValueDiffersAndRestoresAllThree)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgPixelSpacingSliceThickness dialog;
    dialog.m_dSpacingX = dialog.m_dHeaderSpacingX = 0.3125;
    dialog.m_dSpacingY = dialog.m_dHeaderSpacingY = 0.3125;
    // One third doesn't survive the 15 digits of the edit field: 0.333333333333333 reads back as a
    // slightly different double. The button must start disabled all the same, so an untouched
    // field has to count as equal to the header value.
    dialog.m_dThickness = dialog.m_dHeaderThickness = 1.0 / 3.0;
    prompter.modal = [&](QDialog& d) {
        auto* fromHeader = Control<QPushButton>(d, 33318);
        auto* thickness = Control<QLineEdit>(d, 32769);
        EXPECT_EQ(Control<QLineEdit>(d, 32767)->text(), QStringLiteral("0.3125"));
        EXPECT_EQ(thickness->text(), QStringLiteral("0.333333333333333"));
        EXPECT_FALSE(fromHeader->isEnabled()) << "the values shown are read back";
        // Two fields are changed, so that a single click has to restore more than one value before
        // the button goes grey again.
        Control<QLineEdit>(d, 32767)->setText(QStringLiteral("0.5"));
        thickness->setText(QStringLiteral("2.5"));
        EXPECT_TRUE(fromHeader->isEnabled());
        fromHeader->click();
        EXPECT_EQ(Control<QLineEdit>(d, 32767)->text(), QStringLiteral("0.3125"));
        EXPECT_FALSE(fromHeader->isEnabled());
        // A decimal comma isn't accepted as a number. OK must then keep the dialog open, give the
        // message and select the text for retyping; the second click, with a point, closes it.
        thickness->setText(QStringLiteral("2,5"));
        Control<QPushButton>(d, 1)->click();
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Enter a number.")});
        EXPECT_EQ(thickness->selectedText(), QStringLiteral("2,5"));
        thickness->setText(QStringLiteral("2.5"));
        Control<QPushButton>(d, 1)->click();
        return d.result();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The thickness typed last is stored, while the spacing is the header's again because From
    // Header undid the 0.5.
    EXPECT_EQ(dialog.m_dThickness, 2.5);
    EXPECT_EQ(dialog.m_dSpacingX, 0.3125);
}

TEST(PaletteDialog, ListsEachEntryAndRampsThemCentred)
{
    std::vector<uint16_t> values(16);
    std::vector<uint8_t> red(16), green(16), blue(16);
    // Red climbs from 0 to 240, green falls from 255 to 15 and blue climbs from 0 to 45. No value
    // leaves the byte range, and as the channels differ, swapped columns or rows would show. Entry
    // 5 is 80, 175, 15.
    for (int i = 0; i < 16; ++i) {
        values[size_t(i)] = uint16_t(i);
        red[size_t(i)] = uint8_t(16 * i);
        green[size_t(i)] = uint8_t(255 - 16 * i);
        blue[size_t(i)] = uint8_t(i * 3);
    }
    const MCImage image(values.data(), 4, 4, 16, red.data(), green.data(), blue.data());
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgPalette dialog(&image);
    prompter.modal = [&](QDialog& d) {
        QTreeWidget* list = Control<QTreeWidget>(d, 33046);
        EXPECT_EQ(list->topLevelItemCount(), 16);
        EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Color"));
        const QTreeWidgetItem* row = list->topLevelItem(5);
        EXPECT_EQ((QStringList{row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)}),
                  (QStringList{QStringLiteral("5"), QStringLiteral("80"), QStringLiteral("175"), QStringLiteral("15"), QString()}));
        // The Color column has no text; the entry's colour is the background of its cell.
        EXPECT_EQ(row->background(4).color(), QColor(80, 175, 15));
        QWidget* ramp = d.findChild<QWidget*>(QStringLiteral("id33341"));
        EXPECT_NE(ramp, nullptr);
        // The lambda returns a value, so a fatal ASSERT, which returns nothing, can't be used in
        // it. This return keeps a missing ramp from being dereferenced.
        if (!ramp)
            return IDCANCEL;
        const QImage picture = ramp->grab().toImage();
        // The ramp is a band of 256 columns centred in the widget, one pixel column for each
        // entry. In a widget 300 wide it would start at 22, with entry 7 at 29.
        const int x0 = (ramp->width() - 256) / 2;
        for (int i : {0, 7, 15})
            EXPECT_EQ(picture.pixelColor(x0 + i, ramp->height() / 2), QColor(16 * i, 255 - 16 * i, i * 3)) << i;
        // Pure green is entry 0's colour. Finding it right after the last entry, or just left of
        // the band, would mean that the table is repeated or drawn outside its place.
        EXPECT_NE(picture.pixelColor(x0 + 16, ramp->height() / 2), QColor(0, 255, 0)) << "no line past the table";
        EXPECT_NE(picture.pixelColor(x0 - 1, 1), QColor(0, 255, 0));
        return IDCANCEL;
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Without an image there is nothing to list, and the result must be -1 instead of the
    // handler's IDCANCEL.
    EXPECT_EQ(MCDlgPalette(nullptr).DoModal(), -1);
}

TEST(FileInformationDialog, ShowsTheTextWithoutCaretOrWrapping)
{
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    MCDlgFileInformation dialog;
    // The 400 letters make a line far too long for an ordinary box, the case in which wrapping
    // would matter.
    dialog.m_strText = QStringLiteral("Frame 0\r\nFile Name:    ") + QString(400, QLatin1Char('a')) + QStringLiteral("\r\n");
    prompter.modal = [](QDialog& d) {
        auto* text = Control<QPlainTextEdit>(d, 32779);
        EXPECT_TRUE(text->isReadOnly());
        // A cursor width of zero hides the caret, which a read-only field may still show when its
        // text can be selected by keyboard.
        EXPECT_EQ(text->cursorWidth(), 0);
        EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Each \r\n must count as one line break: two lines of text and the empty block after the
        // last break make three. Counting \r and \n apart would give five.
        EXPECT_EQ(text->document()->blockCount(), 3);
        EXPECT_EQ(text->document()->firstBlock().text(), QStringLiteral("Frame 0"));
        return IDOK;
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
