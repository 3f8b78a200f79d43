// The open roads on real files: start-up in a folder holding a DICOMDIR (-a every series, -f the
// first, ./DICOMDIR before Data/DICOMDIR), Open File with a good, a corrupt and a DICOMDIR file,
// several files at once (images first, then each DICOMDIR), dropped files (names with '<', '&'
// and non-ASCII characters), and the DICOMDIR helpers.
#include "app/DicomDirOpen.h"
#include "AppFixture.h"
#include "dialogs/OpenSeriesProgress.h"
#include "pixel/MCImage.h"
#include "RecordingPrompter.h"
#include "ui/CommandIds.h"
#include "ui/UserOptions.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Runs the program on small CT series written to a temporary folder and checks what the document
// then holds. A test usually writes the files first, makes their folder current if start-up is to
// find them, and then calls Start with the switches under test. Files opened later go through a
// menu command, a drop event or the helpers directly. The result is read back mainly as frame
// counts per series, in opening order, together with the titles, messages and current series. The
// working folder is saved before each test and put back after it.
class OpenRoadsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_strPreviousFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        // The working folder belongs to the whole process, so without this line a test that moved
        // it would leave the next one in the same process starting in its folder.
        QDir::setCurrent(m_strPreviousFolder);
    }
    // Two CT series (3 and 4 frames) under folder, with folder/DICOMDIR.
    QString MakeStudy(const QString& name)
    {
        const QString folder = TempPath(name);
        EXPECT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
        EXPECT_TRUE(seriesondisk::WriteDicomDir(folder));
        return folder;
    }
    // One number per series in document order, so a single comparison checks how many series
    // opened, in which order and how long each is: {3, 4} is the whole of MakeStudy, {3} its first
    // series alone.
    std::vector<int> FrameCounts()
    {
        std::vector<int> counts;
        for (int i = 0; i < Doc().GetSeriesCount(); ++i)
            counts.push_back(Doc().GetSeries(i)->GetFrameCount());
        return counts;
    }
    void Drop(const QList<QUrl>& urls)
    {
        // The events only point to this object. It can live on the stack because sendEvent returns
        // after the handler has run; posted events would outlive it.
        QMimeData data;
        data.setUrls(urls);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &enter);
        // A failed ASSERT returns from this helper only: no drop is sent, and the calling test
        // goes on to its own checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &drop);
    }

    // The background outside the image and, at the centre of image pixels away from the ramp's
    // wraps, the display bitmap's pixel at the tile's fit geometry.
    void ExpectViewShowsTheBitmap(CDicomSeries& series)
    {
        // Annotations drawn over the image would change pixels that are compared below.
        App().m_bShowAnnotations = false;
        ASSERT_TRUE(Commands().Run(cmd::ImageFitOnScreen));  // the fixture resized the window after start-up
        QApplication::processEvents();
        const QImage shot = View().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage* bitmap = series.GetFrameBitmap(series.GetCurrentIndex(), false);
        ASSERT_NE(bitmap, nullptr);
        const TileState* tile = View().GetTile(0);
        EXPECT_DOUBLE_EQ(tile->Zoom(), View().FitZoom(0));
        // The comparison includes alpha: qRgb gives an opaque colour, and a Format_RGB32 image
        // returns opaque pixels too, which is why the shot was converted.
        EXPECT_EQ(shot.pixel(1, 1), qRgb(0x50, 0x50, 0x50));
        // Screen pixels per image pixel, taken from the width and used for both axes, so the tile
        // must keep the bitmap's proportions.
        const double scale = double(tile->m_rcDest.Width()) / bitmap->width();
        int compared = 0;
        // The margin of 2 keeps the neighbours read below, one pixel away on each side, inside the
        // bitmap.
        for (int y = 2; y < bitmap->height() - 2; y += 5)
            for (int x = 2; x < bitmap->width() - 2; x += 5) {
                const int level = qRed(bitmap->pixel(x, y));
                // Scaling may blend a pixel with its neighbours, so only flat spots are compared.
                // With a level of 100, a neighbour of 107 rules the pixel out and one of 106 does
                // not.
                if (std::abs(qRed(bitmap->pixel(x - 1, y)) - level) > 6 || std::abs(qRed(bitmap->pixel(x + 1, y)) - level) > 6 ||
                    std::abs(qRed(bitmap->pixel(x, y - 1)) - level) > 6 || std::abs(qRed(bitmap->pixel(x, y + 1)) - level) > 6)
                    continue;
                // The added half aims at the centre of the enlarged pixel. At a scale of 4, image
                // column 2 covers screen columns 8 to 11 of the tile, and int(2.5 * 4) = 10 falls
                // inside them.
                const QRgb shown = shot.pixel(tile->m_rcDest.left + int((x + 0.5) * scale), tile->m_rcDest.top + int((y + 0.5) * scale));
                EXPECT_LE(std::abs(qRed(shown) - level), 3) << x << "," << y;
                ++compared;
            }
        // Without this the test would pass with nothing compared if every sample were skipped as
        // too steep.
        EXPECT_GT(compared, 50);
    }

    QString m_strPreviousFolder;
};

} // namespace

// Every case is a full run from Start to Exit in the same folder. An empty frame list stands for a
// start that opens nothing and brings up the chooser instead.
TEST_F(OpenRoadsTest, StartUpOpensTheDicomDirOfTheFolderBySwitches)
{
    const QString study = MakeStudy(QStringLiteral("study"));
    const struct {
        QStringList arguments;
        std::vector<int> frames;
    } cases[] = {
        {{QStringLiteral("-a")}, {3, 4}},
        {{QStringLiteral("-A")}, {3, 4}},
        {{QStringLiteral("-f")}, {3}},
        {{QStringLiteral("/a")}, {}},  // the slash form never matches: the chooser (cancelled)
        {{}, {}},
    };
    QDir::setCurrent(study);
    for (const auto& c : cases) {
        // The list is emptied before each start so that a chooser seen in an earlier case is not
        // counted in this one.
        m_StartDialogs.clear();
        Start(c.arguments);
        EXPECT_EQ(FrameCounts(), c.frames) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // The two outcomes exclude each other: either series open and no dialog appears, or
        // exactly one chooser appears, naming the current folder with a closing slash.
        EXPECT_EQ(m_StartDialogs, c.frames.empty() ? QStringList{QStringLiteral("Open DICOMDIR (%1/)").arg(study)} : QStringList{});
        if (!c.frames.empty()) {
            // The last series opened is shown, with the window of its files.
            CDicomSeries* current = Doc().GetCurrentSeries();
            ASSERT_NE(current, nullptr);
            // For {3, 4} the current series must have 4 frames, for {3} it must have 3.
            EXPECT_EQ(current->GetFrameCount(), c.frames.back());
            EXPECT_EQ(current->GetWindowCenter(0), 40);
            EXPECT_EQ(current->GetWindowWidth(0), 400);
            EXPECT_EQ(current->m_nRegionTolerance, 100);  // 16-bit grey
            EXPECT_TRUE(Doc().GetPathName().startsWith(study + QLatin1Char('/'))) << Doc().GetPathName().toStdString();
            ExpectViewShowsTheBitmap(*current);
        }
        Exit();
    }
}

// The first start finds a DICOMDIR only under Data, which proves that the fallback works. The
// second start has one in both places, and the one in the current folder must be taken.
TEST_F(OpenRoadsTest, TheCurrentFolderWinsOverData)
{
    const QString top = TempPath(QStringLiteral("top"));
    QDir().mkpath(top);
    seriesondisk::CtSeries one;
    one.frames = 2;
    seriesondisk::WriteCtSeries(top + QStringLiteral("/Data"), one);
    ASSERT_TRUE(seriesondisk::WriteDicomDir(top + QStringLiteral("/Data")));
    QDir::setCurrent(top);
    Start({QStringLiteral("-a")});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{2}));
    Exit();
    seriesondisk::CtSeries five;
    five.frames = 5;
    // A series UID of its own keeps these five frames a separate series from the one under Data.
    five.seriesUid = "1.2.3.4.6.5";
    seriesondisk::WriteCtSeries(top, five, QStringLiteral("CT"));
    ASSERT_TRUE(seriesondisk::WriteDicomDir(top));  // lists Data's files too: 2 series
    Start({QStringLiteral("-f")});
    ASSERT_EQ(Doc().GetSeriesCount(), 1);
    // The folder is checked rather than the frame count, because the upper DICOMDIR lists the
    // series under Data as well and either could come first.
    EXPECT_EQ(Doc().GetSeries(0)->m_strFolder, top + QLatin1Char('/'));
}

TEST_F(OpenRoadsTest, OpenFileOpensGoodFilesAndReportsACorruptOne)
{
    const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QStringLiteral("files")), seriesondisk::CtSeries{});
    ASSERT_EQ(paths.size(), 3);
    QFile corrupt(TempPath(QStringLiteral("corrupt.dcm")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    QFile good(paths[0]);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    corrupt.write(good.read(600));  // preamble, meta group and part of the data set
    corrupt.close();
    const QString study = MakeStudy(QStringLiteral("study"));
    QFile::rename(study + QStringLiteral("/DICOMDIR"), study + QStringLiteral("/dicomdir"));

    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    // Each run of the command below takes the next of these names, so their order is the order of
    // the three steps: good file, corrupt file, DICOMDIR.
    prompter.files = {paths[1], corrupt.fileName(), study + QStringLiteral("/dicomdir")};
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFile));
    EXPECT_EQ(FrameCounts(), (std::vector<int>{1}));
    // The list counts from 0 and the file names from 1, so paths[1] is IM002.
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("IM002"));  // one file: its name
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Orvek DICOM Viewer Vyn"));  // never the title
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFile));
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The file could not be opened")});
    ASSERT_EQ(prompter.icons.size(), 1u);
    EXPECT_EQ(prompter.icons[0], MessageIcon::Stop);
    EXPECT_EQ(Doc().GetSeriesCount(), 1);  // no trace of the corrupt file
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFile));  // "dicomdir" in lower case: all its series
    EXPECT_EQ(FrameCounts(), (std::vector<int>{1, 3, 4}));
    // Still the one message from the corrupt file: opening the DICOMDIR added none.
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.filters[0], QtFileFilter(QStringLiteral("All Files (*.*)|*.*|DICOM Files (*.dcm)|*.dcm||")));
}

TEST_F(OpenRoadsTest, OpenFileOfSeveralFilesOpensTheImagesFirstThenEveryDicomDir)
{
    const QString study = MakeStudy(QStringLiteral("study"));  // CT1, CT2 and the DICOMDIR listing them
    seriesondisk::CtSeries single;
    single.frames = 2;
    single.seriesUid = "1.2.3.4.6.9";
    // Written after the DICOMDIR, which therefore does not list these two files. They can reach
    // the document only by being chosen themselves.
    const QStringList images = seriesondisk::WriteCtSeries(study, single, QStringLiteral("more"));
    ASSERT_EQ(images.size(), 2);
    const QString corrupt = study + QStringLiteral("/corrupt.dcm");
    QFile junk(corrupt);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();

    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    // Mixed on purpose: the DICOMDIR stands first and the images are in reverse, so the result
    // shows both that images go before it and that they keep the order of choice.
    const QStringList chosen = {study + QStringLiteral("/DICOMDIR"), images[1], corrupt, images[0]};
    prompter.choose = [&chosen](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_NE(dialog.findChild<QPushButton*>(QStringLiteral("id8057")), nullptr) << "the preview file dialog";
        return chosen;
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFile));
    // The two images share a series UID, yet each opens as a series of one frame. The 3 and 4 come
    // from the DICOMDIR.
    EXPECT_EQ(FrameCounts(), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(Doc().GetSeries(0)->GetDistinctFile(0)->GetFileName(), QStringLiteral("IM002"));
    EXPECT_EQ(Doc().GetSeries(1)->GetDistinctFile(0)->GetFileName(), QStringLiteral("IM001"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << "no message for the corrupt file among several";

    // Cancelled: nothing opens.
    prompter.choose = [](QFileDialog&) { return QStringList(); };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFile));
    EXPECT_EQ(Doc().GetSeriesCount(), 4);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(OpenRoadsTest, DroppedFilesBecomeFurtherSeriesWithTheirNames)
{
    const QString folder = TempPath(QStringLiteral("dropped"));
    const QStringList paths = seriesondisk::WriteCtSeries(folder, seriesondisk::CtSeries{});
    ASSERT_EQ(paths.size(), 3);
    const QString odd = folder + QStringLiteral("/CT/a<b&c \u00E9\u4E2D.dcm");
    // From here on paths[0] names a file that no longer exists; the test uses the new name.
    ASSERT_TRUE(QFile::rename(paths[0], odd));
    QFile junk(folder + QStringLiteral("/junk.dcm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();

    Start();
    AddSeries(2);
    const QString oddName = QStringLiteral("a<b&c \u00E9\u4E2D.dcm");
    Drop({QUrl::fromLocalFile(odd)});
    EXPECT_EQ(Doc().GetTitle(), oddName);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Orvek DICOM Viewer Vyn"));
    // The junk file comes first, so the good one opens only if a failure does not end the handling
    // of the drop.
    Drop({QUrl::fromLocalFile(junk.fileName()), QUrl::fromLocalFile(paths[1])});
    EXPECT_EQ(FrameCounts(), (std::vector<int>{2, 1, 1}));  // the junk file is skipped silently
    EXPECT_EQ(Doc().GetSeries(1)->GetDistinctFile(0)->GetFileName(), oddName);
    EXPECT_EQ(Doc().GetSeries(2)->GetDistinctFile(0)->GetFileName(), QStringLiteral("IM002"));
    // The last file dropped becomes the current series.
    EXPECT_EQ(Doc().GetCurrentSeries(), Doc().GetSeries(2));
}

TEST_F(OpenRoadsTest, DicomDirHelpers)
{
    // The DICOMDIR lies two levels below "deep", so only a recursive search from there can reach
    // it.
    const QString study = MakeStudy(QStringLiteral("deep/er/study"));
    Start();
    // Not searched in sub-folders unless recursive; the first DICOMDIR found opens.
    EXPECT_FALSE(OpenDicomDirsInFolder(TempPath(QStringLiteral("deep")), false));
    QString found;
    EXPECT_FALSE(FindDicomDirOnDrive(TempPath(QStringLiteral("deep")), false, found));
    EXPECT_TRUE(FindDicomDirOnDrive(TempPath(QStringLiteral("deep")), true, found));
    EXPECT_EQ(found, study + QStringLiteral("/DICOMDIR"));
    // Finding only reports the path; the document is still empty after the search succeeded.
    EXPECT_EQ(Doc().GetSeriesCount(), 0);
    EXPECT_TRUE(OpenDicomDirsInFolder(TempPath(QStringLiteral("deep")), true));
    EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));
    Doc().CloseAllSeries();

    CDicomDir dicomDir;
    dicomDir.ReadDicomDir(study + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    // Ordinals count from 0: 1 is the second series, the one with 4 frames, and 2 is already past
    // the end.
    OpenDicomDirSeriesByOrdinal(dicomDir, 1);
    OpenDicomDirSeriesByOrdinal(dicomDir, 2);  // beyond the last: nothing
    EXPECT_EQ(FrameCounts(), (std::vector<int>{4}));
    // From the tree of the current series: a series already loaded is not opened again.
    EXPECT_FALSE(Doc().OpenSeriesOfCurrentDicomDir(0, 0, 1));
    EXPECT_TRUE(Doc().OpenSeriesOfCurrentDicomDir(0, 0, 0));
    EXPECT_FALSE(Doc().OpenSeriesOfCurrentDicomDir(0, 0, 7));
    EXPECT_EQ(FrameCounts(), (std::vector<int>{4, 3}));
    Doc().CloseAllSeries();
    OpenDicomDirSeriesByOrdinal(dicomDir, 1);
    OpenDicomDirStudyByOrdinal(dicomDir, 0);
    // Opening a whole study does not look for series already loaded: the 4-frame series opened
    // just before appears a second time.
    EXPECT_EQ(FrameCounts(), (std::vector<int>{4, 3, 4}));
    // Titles of many-image records: patient name and the series description.
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("FIXTURE^SERIES - SECOND"));

    // Open All In DICOMDIR on a folder without one: the information message.
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    prompter.files = {TempPath(QStringLiteral("deep/DICOMDIR"))};
    ASSERT_TRUE(Commands().Run(cmd::FileOpenAllInDicomDir));
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The folder does not contain a valid DICOMDIR file.    ")});
    EXPECT_EQ(prompter.icons[0], MessageIcon::Information);
    EXPECT_EQ(prompter.filters[0], QStringLiteral("DICOMDIR Files |DICOMDIR||"));
    // A DICOMDIR opened without openAll is checked first.
    OpenDicomDir(TempPath(QStringLiteral("deep/er/study/CT1/IM001")), false);
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Invalid DICOMDIR File    "));
}

TEST_F(OpenRoadsTest, TheProgressLoopStopsOnCancelAndDefersCloses)
{
    const QString study = MakeStudy(QStringLiteral("study"));
    Start();
    // Cancel while the box shows series 1 of 2: series 1 still opens, series 2 does not.
    QStringList texts;
    // With an interval of 0 the timer fires on each pass of event handling, so it also runs while
    // the opening loop pumps events, before OpenDicomDirsInFolder returns.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MCDlgOpenSeriesProgress*>(widget); box && box->isVisible()) {
                // The same text is seen on many ticks; only a change is recorded, so the list
                // holds each stage once.
                if (texts.isEmpty() || texts.last() != box->Text())
                    texts << box->Text();
                if (box->Text() == QStringLiteral("Opening series 1 from 2..."))
                    box->findChild<QPushButton*>(QStringLiteral("id2"))->click();
            }
    });
    watch.start(0);
    ASSERT_TRUE(OpenDicomDirsInFolder(study, false));
    // Left running, the timer would press Cancel again during the second load below, which has to
    // run to its end.
    watch.stop();
    EXPECT_EQ(FrameCounts(), (std::vector<int>{3}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Counting series..."), QStringLiteral("Opening series 1 from 2...")}));

    // A Close All issued while the loop pumps waits for the loop's end: every series opens
    // first, then all go.
    bool closeIssued = false;
    QTimer::singleShot(0, [&] {
        closeIssued = true;
        ASSERT_TRUE(Commands().Run(cmd::FileCloseAll));
        // The 3-frame series from the cancelled load is still open, so the count is above 0 even
        // if this runs before the second load has added anything. A close carried out at once
        // would make it 0.
        EXPECT_GT(Doc().GetSeriesCount(), 0);
    });
    ASSERT_TRUE(OpenDicomDirsInFolder(study, false));
    EXPECT_TRUE(closeIssued);
    EXPECT_EQ(Doc().GetSeriesCount(), 0);
}

TEST_F(OpenRoadsTest, LoadersAreTriedInOrderByTheFileNameExtension)
{
    // A 16-bit grey TIFF (uncompressed), and an 8-bit grey PNG.
    QImage deep(40, 30, QImage::Format_Grayscale16);
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 0; x < deep.width(); ++x)
            reinterpret_cast<quint16*>(deep.scanLine(y))[x] = quint16(1000 + 100 * x + y);
    // The dots in the folder name must not be taken for an extension of the file "picture".
    QDir().mkpath(TempPath(QStringLiteral("dir.with.dot")));
    QImageWriter tiff(TempPath(QStringLiteral("ramp.TIF")), "tiff");
    tiff.setCompression(0);
    ASSERT_TRUE(tiff.write(deep)) << tiff.errorString().toStdString();
    // The same bytes under another name, so a different result can come only from the name.
    ASSERT_TRUE(QFile::copy(TempPath(QStringLiteral("ramp.TIF")), TempPath(QStringLiteral("ramp.tif.bak"))));
    QImage flat(20, 10, QImage::Format_Grayscale8);
    flat.fill(77);
    ASSERT_TRUE(flat.save(TempPath(QStringLiteral("dir.with.dot/picture")), "PNG"));

    const struct {
        const char* name;
        int bits;       // of the image made; 0: not opened
        int tolerance;  // of the magic wand
    } cases[] = {
        {"ramp.TIF", 16, 100},             // the 16-bit TIFF loader
        {"ramp.tif.bak", 24, 10},          // not ".tif": the picture loader, 8 bits per sample
        {"dir.with.dot/picture", 24, 10},  // no extension: the picture loader
        {"missing.png", 0, 0},
    };
    Start();
    for (const auto& c : cases) {
        // A new series is added at the end, so the count before opening is also its index
        // afterwards.
        const int before = Doc().GetSeriesCount();
        const bool opened = Doc().OpenImageFile(TempPath(QString::fromLatin1(c.name)));
        EXPECT_EQ(opened, c.bits != 0) << c.name;
        if (!opened) {
            EXPECT_EQ(Doc().GetSeriesCount(), before);
            continue;
        }
        CDicomSeries* series = Doc().GetSeries(before);
        ASSERT_NE(series, nullptr);
        CDicomFrame* frame = series->GetFrame(0);
        ASSERT_TRUE(frame && frame->GetImage() && frame->GetImage()->m_pBuffer);
        EXPECT_EQ(frame->GetImage()->m_pBuffer->bits, c.bits) << c.name;
        EXPECT_EQ(series->m_nRegionTolerance, c.tolerance) << c.name;
        EXPECT_EQ(Doc().GetTitle(), QFileInfo(QString::fromLatin1(c.name)).fileName());
    }
}

TEST_F(OpenRoadsTest, ClosingTheWindowWhileStartUpOpensSeriesWaitsForTheLoop)
{
    QDir::setCurrent(MakeStudy(QStringLiteral("study")));
    bool closeAsked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The timer is started before the program exists, so the application and document are
        // checked before Doc() is used. The flag lets the close be asked for only once.
        if (m_pApp && m_pApp->Document() && Doc().IsInPumpedLoop() && !closeAsked) {
            closeAsked = true;
            Frame().close();
            // The close is held back, not carried out: the window must still be there while the
            // loop runs.
            EXPECT_TRUE(Frame().isVisible());
        }
    });
    watch.start(0);
    Start({QStringLiteral("-a")});
    watch.stop();
    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(FrameCounts(), (std::vector<int>{3, 4}));  // the loop ran to its end
    EXPECT_FALSE(Frame().isVisible());                    // then the window closed
}

TEST_F(OpenRoadsTest, ACtLocalizerBecomesTheScoutOfItsStudy)
{
    for (const bool localizerFirst : {true, false}) {
        // Each pass has its own folder, or the second DICOMDIR would list the series of the first
        // pass too.
        const QString folder = TempPath(localizerFirst ? QStringLiteral("first") : QStringLiteral("second"));
        seriesondisk::CtSeries localizer;
        localizer.frames = 1;
        localizer.seriesNumber = localizerFirst ? 1 : 2;
        localizer.seriesUid = "1.2.3.4.6.77";
        // A DICOM value separates its parts with a backslash, written double in C++. The third
        // part marks the image as a localizer.
        localizer.imageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        seriesondisk::CtSeries axial;
        axial.frames = 3;
        axial.seriesNumber = localizerFirst ? 2 : 1;
        seriesondisk::WriteCtSeries(folder, localizer, QStringLiteral("LOC"));
        seriesondisk::WriteCtSeries(folder, axial, QStringLiteral("AX"));
        ASSERT_TRUE(seriesondisk::WriteDicomDir(folder));
        QDir::setCurrent(folder);
        Start({QStringLiteral("-a")});
        ASSERT_EQ(Doc().GetSeriesCount(), 2);
        // The files are written in the same order in both passes; the series number decides which
        // opens first. With the localizer as number 1 the axial stack is at index 1, otherwise at
        // 0.
        CDicomSeries* stack = Doc().GetSeries(localizerFirst ? 1 : 0);
        ASSERT_EQ(stack->GetFrameCount(), 3);
        // The link must come about in both orders, also when the stack is already loaded and its
        // scout arrives later.
        ASSERT_NE(stack->m_pScoutSeries, nullptr) << localizerFirst;
        // The scout is found by its id through the series that links it.
        EXPECT_EQ(Doc().FindSeriesById(stack->m_pScoutSeries->m_nSerialNumber), stack->m_pScoutSeries.get());
        Exit();
    }
}

TEST_F(OpenRoadsTest, CompletionStepsSetThePathNameOnceAndFollowLoadAutomatically)
{
    const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QStringLiteral("files")), seriesondisk::CtSeries{});
    ASSERT_EQ(paths.size(), 3);
    Start();
    g_pOptions->m_bLoadSeriesAutomatically = false;
    ASSERT_TRUE(Doc().OpenImageFile(paths[0]));
    EXPECT_EQ(Doc().GetSeriesCount(), 1);
    // With the option off the series is added to the document but not shown.
    EXPECT_EQ(Doc().GetCurrentSeries(), nullptr);  // not made current
    EXPECT_EQ(Doc().GetPathName(), paths[0]);       // the folder and the title (the file name)
    g_pOptions->m_bLoadSeriesAutomatically = true;
    ASSERT_TRUE(Doc().OpenImageFile(paths[1]));
    EXPECT_EQ(Doc().GetCurrentSeries(), Doc().GetSeries(1));
    EXPECT_EQ(Doc().GetPathName(), paths[0]);  // later loads leave it
    // Each of the nine characters that are not allowed in file names on Windows becomes one space,
    // so the length stays the same.
    EXPECT_EQ(PathSafeTitle(QStringLiteral("A/B\\C:D<E>F*G\"H?I|J")), QStringLiteral("A B C D E F G H I J"));
}
