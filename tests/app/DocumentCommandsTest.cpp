// The document's image commands driven through the command table on real series: their update
// rules by kind of series, a turn undone and redone on screen, a filter on the frame range and
// on the current frame, Invert Frame Order, the processing switch and a palette from the menu.
#include "../dicom/DataSetBuilder.h"
#include "app/DocumentCommands.h"
#include "AppFixture.h"
#include "dialogs/WaitBoxes.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "RecordingPrompter.h"
#include "series/SeriesHooks.h"
#include "ui/CommandIds.h"
#include "ui/MCPaletteMenuItem.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <map>

namespace {

// Starts the program in each test, puts series into the document, acts on them mostly through the
// command table, and judges the outcome by command states, image pointers, pixel values or a grab
// of the view. Snapshots of image pointers tell which frames received a new image, while a grab
// tells what is drawn. Where a message may come up, a recording prompter is installed first and
// collects it. The document's switches, current frame and history carry over from step to step
// inside a test, so the steps cannot be reordered freely.
constexpr int kRotateLeft = cmd::ImageRotate90Left, kRotateRight = cmd::ImageRotate90Right, kRotate180 = cmd::ImageRotate180, kFlipH = cmd::ImageFlipHorizontal, kFlipV = cmd::ImageFlipVertical;
constexpr int kInvert = cmd::ImageInvertIntensity, kFrameOrder = cmd::ImageInvertFrameOrder, kGrayscale = cmd::PaletteGrayscale, kHotiron = cmd::PaletteHotiron;
constexpr int kUndo = cmd::EditUndo, kRedo = cmd::EditRedo, kBlur = cmd::FilterBlur, kSobel = cmd::FilterSobel, kProcessing = cmd::EditProcessingActions;

class DocumentCommandsTest : public AppFixture {
protected:
    // The shown view with no corner texts, fitted, as a picture.
    QImage Shot()
    {
        App().m_bShowAnnotations = false;
        // Pending layout and paint events run before the grab, so the picture shows the state
        // after the last command.
        QApplication::processEvents();
        return View().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Returns the frames' own pointers, not copies of pixels. Two snapshots differ where a frame
    // was given another image; a change made in place would go unnoticed. The frames keep
    // ownership.
    std::vector<MCImage*> Images(const CDicomSeries& series)
    {
        std::vector<MCImage*> images;
        for (int i = 0; i < series.GetFrameCount(); ++i)
            images.push_back(series.GetFrame(i)->m_pImage);
        return images;
    }
    // Asks the command table directly. The QAction's own flag is brought in step later by the idle
    // pass, so it could lag behind right after a command.
    bool Enabled(int id) { return Commands().State(id).enabled; }
    // Six frames with the range 1..3 and frame 2 current.
    CDicomSeries& AddSeriesWithRange()
    {
        CDicomSeries& series = AddSeries(6, 40, 30);
        // The range counts from zero and includes both ends, so 1..3 covers three of the six
        // frames. Frame 2 lies inside it, which lets commands that check the range go ahead.
        series.m_FrameList.m_nRangeFirst = 1;
        series.m_FrameList.m_nRangeLast = 3;
        Doc().SetCurrentFrame(2);
        return series;
    }
};

TEST_F(DocumentCommandsTest, UpdateRulesFollowTheCurrentSeries)
{
    Start();
    const int ids[] = {kRotateLeft, kRotateRight, kRotate180, kFlipH, kFlipV, kInvert, kFrameOrder,
                       kGrayscale, kHotiron, kUndo, kRedo, kBlur, kSobel};
    // The states are collected by command id and compared as a whole, so an unexpected change in
    // one of the other listed commands fails the check too.
    auto states = [&] {
        std::map<int, bool> enabled;
        for (int id : ids)
            enabled[id] = Enabled(id);
        return enabled;
    };
    auto all = [&](bool on) {
        std::map<int, bool> enabled;
        for (int id : ids)
            enabled[id] = on;
        return enabled;
    };

    EXPECT_EQ(states(), all(false)) << "no series";

    AddSeries(1);
    // Each expectation is derived from an earlier one and changes just what the new kind of series
    // alters. A single frame has no order to invert, and nothing has been done yet that could be
    // undone or redone.
    auto one = all(true);
    one[kFrameOrder] = one[kUndo] = one[kRedo] = false;
    EXPECT_EQ(states(), one) << "one 16-bit frame";

    AddSeries(4);
    auto several = one;
    several[kFrameOrder] = true;
    EXPECT_EQ(states(), several) << "four frames";

    // On demand: turns and the inversion work, filters and the history do not.
    const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QStringLiteral("ondemand")), {});
    auto onDemand = std::make_unique<CDicomSeries>();
    // The flag is set before LoadFiles so that the load itself already runs on demand.
    onDemand->m_bOnDemand = true;
    ASSERT_TRUE(onDemand->LoadFiles(paths));
    // Ownership moves to the document and the local pointer is null from here on, which is why the
    // next check goes through GetCurrentSeries.
    Doc().AddLoadedSeries(std::move(onDemand), QStringLiteral("on demand"), QString());
    ASSERT_TRUE(Doc().GetCurrentSeries()->m_bOnDemand);
    auto lazy = several;
    lazy[kBlur] = lazy[kSobel] = false;
    EXPECT_EQ(states(), lazy) << "on demand";
    ASSERT_TRUE(Commands().Run(kInvert));
    // The inversion ran, yet it left no step to undo, in line with the history being off for a
    // series on demand.
    EXPECT_FALSE(Enabled(kUndo));

    // An RGB picture: filters yes, palettes no.
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 10));
    const QString png = TempPath(QStringLiteral("colour.png"));
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(Doc().OpenImageFile(png));
    // Starts from the single-frame expectation because the picture has one frame, so inverting the
    // order stays disabled.
    auto rgb = one;
    rgb[kGrayscale] = rgb[kHotiron] = false;
    EXPECT_EQ(states(), rgb) << "RGB picture";

    // The history: a filter enables Undo, an Undo enables Redo and disables Undo.
    Doc().SetCurrentSeries(1, false);
    ASSERT_TRUE(Commands().Run(kBlur));
    EXPECT_TRUE(Enabled(kUndo));
    EXPECT_FALSE(Enabled(kRedo));
    // The blur was the only step, so one Undo reaches the start of the history: nothing is left to
    // undo and the blur can be redone.
    ASSERT_TRUE(Commands().Run(kUndo));
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_TRUE(Enabled(kRedo));
}

TEST_F(DocumentCommandsTest, RotateThenUndoRestoresTheShownImage)
{
    Start();
    // The sides differ on purpose: a quarter turn then shows in the size, 120 x 60 becoming 60 x
    // 120.
    CDicomSeries& series = AddSeries(2, 120, 60);
    ASSERT_TRUE(Commands().Run(cmd::ImageFitOnScreen));
    const QImage before = Shot();
    const MCImage* original = series.GetCurrentImage();
    // The top row holds indices 0 to 119, so its right end is 120 - 1 = 119. The value is copied
    // now, before the turn gives the frame another image.
    const uint16_t corner = reinterpret_cast<const uint16_t*>(original->GetPixels())[119];  // top right

    ASSERT_TRUE(Commands().Run(kRotateLeft));
    const MCImage* turned = series.GetCurrentImage();
    ASSERT_EQ(turned->GetWidth(), 60);
    ASSERT_EQ(turned->GetHeight(), 120);
    // A left turn brings the top right pixel to the top left.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(turned->GetPixels())[0], corner);
    // Every frame turned, and the tile fits the new shape.
    EXPECT_EQ(series.GetFrame(1)->m_pImage->GetWidth(), 60);
    EXPECT_DOUBLE_EQ(View().GetTile(0)->Zoom(), View().FitZoom(0));
    EXPECT_NE(Shot(), before);

    ASSERT_TRUE(Commands().Run(kUndo));
    // Compares pointers: Undo must bring back the very image object from before the turn, not an
    // equal copy. The same holds below for Redo and the turned image.
    EXPECT_EQ(series.GetCurrentImage(), original);
    EXPECT_EQ(series.GetFrame(1)->m_pImage->GetWidth(), 120);
    EXPECT_EQ(Shot(), before);

    ASSERT_TRUE(Commands().Run(kRedo));
    EXPECT_EQ(series.GetCurrentImage(), turned);
}

TEST_F(DocumentCommandsTest, FiltersActOnTheRangeOrTheCurrentFrame)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    CDicomSeries& series = AddSeriesWithRange();
    // The command is a toggle, so it may run only when the switch is off; running it regardless
    // could turn the range mode off.
    if (!Doc().m_bApplyProcessingToRange) {
        ASSERT_TRUE(Commands().Run(kProcessing));
    }
    EXPECT_TRUE(Commands().State(kProcessing).checked);

    const std::vector<MCImage*> start = Images(series);
    ASSERT_TRUE(Commands().Run(kBlur));
    const std::vector<MCImage*> blurred = Images(series);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(blurred[size_t(i)] != start[size_t(i)], i >= 1 && i <= 3) << "frame " << i;
    // Two entries are the starting state and the blur. Frames 0, 4 and 5 count a step as well
    // although their image stayed the same, which keeps one Undo valid for the whole series.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(series.GetFrame(i)->GetHistoryCount(), 2) << "every frame steps together";

    // Outside the range: the message and no change.
    Doc().SetCurrentFrame(5);
    ASSERT_TRUE(Commands().Run(kSobel));
    // Run returns true even though the command refuses the frame, so success here means handled,
    // not applied. The refusal shows in the messages, one for each of the two commands.
    ASSERT_TRUE(Commands().Run(kInvert));
    EXPECT_EQ(prompter.messages, QStringList(2, QStringLiteral("This frame is out of frame range    ")));
    EXPECT_EQ(prompter.icons, std::vector<MessageIcon>(2, MessageIcon::Stop));
    EXPECT_EQ(Images(series), blurred);
    EXPECT_EQ(series.GetFrame(0)->GetHistoryCount(), 2);

    // Switched off on several frames: every history is reset and the selections go.
    RegionRect rect{2, 2, 10, 10};
    // The selection is made on the frame itself, without the document's scope check, which would
    // reject frame 5 for lying outside the range.
    series.GetFrame(5)->m_Region.NewRect(rect);
    ASSERT_TRUE(series.GetFrame(5)->m_Region.HasMask());
    ASSERT_TRUE(Commands().Run(kProcessing));
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_FALSE(series.GetFrame(5)->m_Region.HasMask());
    // Resetting the histories drops the way back but not the result: the blurred images stay in
    // place and become the new starting point.
    EXPECT_EQ(Images(series), blurred);

    // Off: the current frame alone, without a range check.
    ASSERT_TRUE(Commands().Run(kSobel));
    const std::vector<MCImage*> sobel = Images(series);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sobel[size_t(i)] != blurred[size_t(i)], i == 5) << "frame " << i;
    // Still the two messages from before: frame 5 is outside 1..3, but with the switch off nobody
    // asks about the range.
    EXPECT_EQ(prompter.messages.size(), 2);
}

TEST_F(DocumentCommandsTest, InvertFrameOrderReversesTheFramesShown)
{
    Start();
    CDicomSeries& series = AddSeries(3, 40, 30);
    // The pointers identify the frames themselves, so the checks below prove that the frames
    // changed places and not merely their contents.
    const CDicomFrame* first = series.GetFrame(0);
    const CDicomFrame* last = series.GetFrame(2);
    ASSERT_TRUE(Commands().Run(cmd::ImageFitOnScreen));
    const QImage shownFirst = Shot();
    Doc().GoToLastFrame();
    const QImage shownLast = Shot();
    // A precondition of the last check: if both frames looked alike, the final picture would match
    // whether or not the order was reversed.
    ASSERT_NE(shownFirst, shownLast);
    // The first position must be on show before the order is reversed; afterwards the view should
    // show the former last frame there.
    Doc().GoToFirstFrame();

    ASSERT_TRUE(Commands().Run(kFrameOrder));
    EXPECT_EQ(series.GetFrame(0), last);
    EXPECT_EQ(series.GetFrame(2), first);
    EXPECT_EQ(Shot(), shownLast);
}

TEST_F(DocumentCommandsTest, PaletteChosenInTheMenuColoursEveryFrame)
{
    Start();
    CDicomSeries& series = AddSeries(3, 40, 30);
    ASSERT_TRUE(Commands().Run(cmd::ImageFitOnScreen));
    // The pixels of the image that are not grey.
    auto colouredPixels = [this] {
        const QImage shot = Shot();
        const TileState* tile = View().GetTile(0);
        int coloured = 0;
        // The loop covers the tile's image area, with the right and bottom edges excluded. Grey
        // has equal channels, so a pixel counts when red and blue differ; a colour with equal red
        // and blue would be missed.
        for (int y = tile->m_rcDest.top; y < tile->m_rcDest.bottom; ++y)
            for (int x = tile->m_rcDest.left; x < tile->m_rcDest.right; ++x)
                coloured += qRed(shot.pixel(x, y)) != qBlue(shot.pixel(x, y));
        return coloured;
    };
    // The count must start at zero, otherwise coloured pixels found after the command would prove
    // nothing about the palette.
    ASSERT_EQ(colouredPixels(), 0);

    // The menu shows the twelve palettes enabled as colour strips, and its Hotiron item runs
    // the command.
    QMenu* palettes = nullptr;
    for (QMenu* menu : Frame().menuBar()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("Apply &Palette"))
            palettes = menu;
    ASSERT_NE(palettes, nullptr);
    // The test never opens the menu, so the items' states are brought up to date by hand before
    // they are counted.
    Commands().UpdateMenu(palettes);
    QAction* hotiron = nullptr;
    int enabled = 0;
    // The commands the items of a menu stand for.
    auto commandsOf = [](QMenu* menu) {
        // A menu item wraps the command's action, so the wrapped actions are collected. That makes
        // two menus with separate items comparable by pointer. An item of another type fails the
        // check and stands for itself, which avoids a null dereference.
        QList<QAction*> commands;
        for (QAction* action : menu->actions()) {
            auto* item = qobject_cast<MCPaletteMenuItem*>(action);
            EXPECT_NE(item, nullptr) << qPrintable(action->text());
            commands << (item ? item->Command() : action);
        }
        return commands;
    };
    for (QAction* action : palettes->actions()) {
        enabled += action->isEnabled();
        if (action->property("commandId").toInt() == kHotiron)
            hotiron = action;
    }
    EXPECT_EQ(enabled, cmd::kPaletteCount);
    // The Palettes button of the View toolbar drops down the same commands.
    EXPECT_EQ(commandsOf(Frame().PaletteMenu()), commandsOf(palettes));
    EXPECT_TRUE(Enabled(cmd::PalettesButton));
    ASSERT_NE(hotiron, nullptr);
    // Triggering a disabled QAction does nothing, so this relies on the menu update above having
    // enabled the item.
    hotiron->trigger();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series.GetFrame(i)->m_pImage->m_nPalette, 8) << "frame " << i;
    EXPECT_EQ(series.m_nPalette, 8);
    // Hot iron runs from black through red and yellow to white: most of the ramp is coloured.
    EXPECT_GT(colouredPixels(), View().GetTile(0)->m_rcDest.Width() * View().GetTile(0)->m_rcDest.Height() / 4);
    EXPECT_FALSE(Enabled(kUndo)) << "a palette keeps no history";
}

TEST_F(DocumentCommandsTest, RevertReadsTheFileAgain)
{
    Start();
    const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QStringLiteral("one")), {});
    ASSERT_TRUE(Doc().OpenImageFile(paths[0]));
    CDicomSeries& series = *Doc().GetCurrentSeries();
    // Copies the pixel values, since Revert may replace the image and a kept pointer would then
    // say nothing about the contents.
    auto pixels = [&] {
        const MCImage* image = series.GetCurrentImage();
        const auto* first = reinterpret_cast<const uint16_t*>(image->GetPixels());
        return std::vector<uint16_t>(first, first + image->GetWidth() * image->GetHeight());
    };
    const std::vector<uint16_t> original = pixels();
    ASSERT_TRUE(Commands().Run(kRotateRight));
    ASSERT_TRUE(Commands().Run(kBlur));
    ASSERT_NE(pixels(), original);

    ASSERT_TRUE(Commands().Run(cmd::FileRevert));
    EXPECT_EQ(pixels(), original);
    // A quarter turn keeps the number of pixels, so the vector's length cannot show a wrong shape;
    // the width is checked on its own.
    EXPECT_EQ(series.GetCurrentImage()->GetWidth(), 64);
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_DOUBLE_EQ(View().GetTile(0)->Zoom(), View().FitZoom(0));
}

TEST_F(DocumentCommandsTest, UnitsAndUltrasoundRegionsOfTheSeries)
{
    Start();
    const int pixels = cmd::OptionsUnitsPixels, millimetres = cmd::OptionsUnitsMillimeters, centimetres = cmd::OptionsUnitsCentimeters, regionUnits = cmd::OptionsUnitsRegion;
    const int first = cmd::ViewFirstUsRegion, previous = cmd::ViewPreviousUsRegion, next = cmd::ViewNextUsRegion, last = cmd::ViewLastUsRegion;
    EXPECT_FALSE(Enabled(pixels));
    AddSeries(1);  // CT with a pixel spacing, no regions
    EXPECT_TRUE(Enabled(pixels) && Enabled(millimetres) && Enabled(centimetres));
    EXPECT_FALSE(Enabled(regionUnits));
    EXPECT_FALSE(Enabled(next));
    ASSERT_TRUE(Commands().Run(centimetres));
    EXPECT_EQ(Doc().GetCurrentSeries()->m_nMeasurementUnit, 2);
    EXPECT_TRUE(Commands().State(centimetres).checked);
    EXPECT_FALSE(Commands().State(pixels).checked);

    // An ultrasound file with two regions.
    seriesfixtures::Slice slice;
    slice.modality = "US";
    auto file = seriesfixtures::MakeSlice(slice);
    using testdata::Element;
    using testdata::Numbers;
    // Builds one item of the ultrasound region sequence, spanning 0..right across and 0..3 down.
    // The two regions made from it differ only in their right edge, 3 and 5.
    auto region = [](uint32_t right) {
        return testdata::Item({Element(0x0018, 0x6012, "US", Numbers<uint16_t>({1})),
                               Element(0x0018, 0x6018, "UL", Numbers<uint32_t>({0})),
                               Element(0x0018, 0x601A, "UL", Numbers<uint32_t>({0})),
                               Element(0x0018, 0x601C, "UL", Numbers<uint32_t>({right})),
                               Element(0x0018, 0x601E, "UL", Numbers<uint32_t>({3}))});
    };
    seriestest::Put(*file, testdata::Sequence(0x0018, 0x6011, {region(3), region(5)}));
    const QString path = TempPath(QStringLiteral("US.dcm"));
    // The regions go through a saved file, so the test also covers reading them back when the file
    // is opened.
    ASSERT_TRUE(seriestest::SaveAsPart10(*file, path));
    ASSERT_TRUE(Doc().OpenImageFile(path));
    const CDicomFile* us = Doc().GetCurrentSeries()->GetCurrentFile();
    ASSERT_EQ(us->m_UltrasoundRegions.GetCount(), 2u);
    EXPECT_TRUE(Enabled(regionUnits));
    const struct {
        // Zero runs no command: the first row checks the state right after opening. Each later row
        // starts from the region the previous one left, so the rows form a path 0, 1, 0, 1, 0 and
        // their order matters.
        int command;
        uint32_t region;
        bool first, previous, next, last;
    } steps[] = {
        {0, 0, false, false, true, true},
        {next, 1, true, true, false, false},
        {first, 0, false, false, true, true},
        {last, 1, true, true, false, false},
        {previous, 0, false, false, true, true},
    };
    for (const auto& step : steps) {
        if (step.command) {
            ASSERT_TRUE(Commands().Run(step.command));
        }
        EXPECT_EQ(us->m_nCurrentUltrasoundRegion, step.region) << step.command;
        // With two regions, index 0 has nothing before it and index 1 nothing after it, so each
        // pair of commands is enabled at one end only.
        EXPECT_EQ(Enabled(first), step.first) << step.command;
        EXPECT_EQ(Enabled(previous), step.previous) << step.command;
        EXPECT_EQ(Enabled(next), step.next) << step.command;
        EXPECT_EQ(Enabled(last), step.last) << step.command;
    }
}

TEST_F(DocumentCommandsTest, CloseEndsAMovie)
{
    Start();
    AddSeries(2);
    // Two series are needed: Close takes one away and leaves another for Close All to act on.
    AddSeries(2);
    for (int command : {cmd::FileClose, cmd::FileCloseAll}) {
        // The tool is set again in each round because the previous close has already put it back
        // to ToolPan.
        App().m_nMouseTool = ToolMovie;
        ASSERT_TRUE(Commands().Run(command));
        EXPECT_EQ(App().m_nMouseTool, ToolPan) << command;
    }
    EXPECT_EQ(Doc().GetSeriesCount(), 0);
}

TEST_F(DocumentCommandsTest, FieldOfViewFollowsTheActiveTile)
{
    Start();
    AddSeries(3, 100, 80);
    View().SetTileGrid(1, 3, 1);
    ViewportLayout& layout = View().Layout();
    // Tile 2 stands for a tile showing an image of half the size.
    layout.GetTile(2)->m_nImageWidth = 50;
    layout.GetTile(2)->m_nImageHeight = 40;
    // Every tile starts at its own fit zoom; only then does tile 0 get a zoom and a pan of its
    // own, so any agreement found later comes from the synchronisation.
    for (int t = 0; t < 3; ++t)
        View().SetTileZoom(View().FitZoom(t), t, false);
    View().SetTileZoom(2.5, 0, false);
    View().PanTile(0, 20, 10);
    const TileState& active = *layout.GetTile(0);

    COrvekDicomDoc::SynchronizeFieldOfView(View());
    EXPECT_DOUBLE_EQ(layout.GetTile(1)->Zoom(), 2.5);
    EXPECT_EQ(layout.GetTile(1)->m_rcSource, active.m_rcSource);
    // Tile 2 is matched by its zoom relative to fit, not by the plain number. If its fit zoom is
    // twice that of tile 0, it ends at 2 x 2.5 = 5.0 and shows the same part of its smaller image.
    EXPECT_DOUBLE_EQ(layout.GetTile(2)->Zoom(), View().FitZoom(2) / View().FitZoom(0) * 2.5);
}

TEST_F(DocumentCommandsTest, RegionsOverTheRangeShowTheProgressBoxOrTheStopMessage)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    CDicomSeries& series = AddSeriesWithRange();
    // Selections have their own range switch, separate from the one for processing, and
    // SelectionScope is asked for after it is set.
    Doc().m_bApplySelectionToRange = true;

    // What the box shows at each step: caption, bar range and position.
    struct Step {
        QString caption;
        int low, high, position;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    SeriesHooks& hooks = GetSeriesHooks();
    // Keeps a copy of the program's hook. The replacement calls this copy; calling
    // hooks.setProgress instead would call itself without end.
    const auto setProgress = hooks.setProgress;
    hooks.setProgress = [&](int position) {
        // The real hook runs first, so the box already stands at the new position when it is read.
        setProgress(position);
        for (const auto* box : Frame().findChildren<CDlgWaitProgress*>()) {
            const auto* bar = box->findChild<QProgressBar*>();
            steps.push_back({box->windowTitle(), bar->minimum(), bar->maximum(), box->Position()});
        }
    };
    RegionRect rect{2, 2, 10, 10};
    series.NewRegionRect(Doc().SelectionScope(), &rect);
    // The replacement refers to locals of this test, so the program's hook must be back before
    // they go out of scope.
    hooks.setProgress = setProgress;
    const QString caption = QStringLiteral("New Region");
    // Frame i sets the position i + 1: the last one lies past the bar's end and shows it full.
    EXPECT_EQ(steps, (std::vector<Step>{{caption, 1, 3, 2}, {caption, 1, 3, 3}, {caption, 1, 3, 3}}));
    EXPECT_TRUE(Frame().findChildren<CDlgWaitProgress*>().isEmpty()) << "the box is gone afterwards";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(series.GetFrame(i)->m_Region.HasMask(), i >= 1 && i <= 3) << "frame " << i;
    EXPECT_TRUE(prompter.messages.isEmpty());

    Doc().SetCurrentFrame(5);
    series.NewRegionRect(Doc().SelectionScope(), &rect);
    // The refusal gives one message and, as the next line checks, leaves the frame without a mask.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("This frame is out of frame range    ")});
    EXPECT_FALSE(series.GetFrame(5)->m_Region.HasMask());
}

TEST_F(DocumentCommandsTest, FilterMenuLayout)
{
    Start();
    // Each entry of a menu: a submenu's title, a command id, or "-" for a separator. The ids are
    // written as numbers on purpose: the object names "cmd<id>" must carry the fixed numbers.
    std::function<QStringList(QMenu*)> entries = [&](QMenu* menu) {
        // The function calls itself for submenus, which is why it is held in a std::function: a
        // lambda stored with auto could not name itself.
        QStringList list;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                list << QStringLiteral("-");
            else if (action->menu())
                list << action->menu()->title() + QLatin1Char('(') + entries(action->menu()).join(QLatin1Char(' ')) + QLatin1Char(')');
            else
                list << action->objectName().mid(3);
        }
        // For a command, mid(3) has cut the prefix "cmd" from the object name: "cmd33220" is
        // listed as "33220". A submenu appears as its title with its own entries in brackets.
        return list;
    };
    QMenu* filters = nullptr;
    for (QAction* action : Frame().menuBar()->actions())
        if (action->text() == QStringLiteral("Fi&lter"))
            filters = action->menu();
    ASSERT_NE(filters, nullptr);
    // The whole menu is compared as one string, so a moved, missing or extra entry or separator at
    // either level fails the test.
    EXPECT_EQ(entries(filters).join(QLatin1Char(' ')),
              QStringLiteral("&Blur(33220 33226 33227 33228 33229) &Sharpness(33235 33236 33237 33238) "
                             "&Edge Detection(33245 33246 33247 33248 33249) Edge En&hancement(33256 33257 33258 33259 - 33261) "
                             "- 33265 33266 33267 - 33271 - 33272"));
}

} // namespace
