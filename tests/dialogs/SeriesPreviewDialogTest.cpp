// The series preview: the positions of its three sources (the images of a DICOMDIR series
// record, the frames of a file, the frames of a loaded series) with the slider, edit and spin,
// the captions, the header rows against dcmdump's listing, the picture scaled to fit with its
// corner texts, and the sources it refuses.
#include "DcmdumpListing.h"
#include "DialogControls.h"
#include "SeriesOnDisk.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "pixel/DicomFile.h"
#include "render/FrameRenderer.h"
#include "render/RenderOptions.h"
#include "series/DicomDir.h"
#include "series/DicomDirRecords.h"
#include "series/DicomSeries.h"
#include "ui/HeaderViewers.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QFile>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>

namespace {

using seriesfixtures::Slice;

// A slice whose left half stores 0 and right half 1000, so its window spans black to white.
// The corner texts' size follows the number of columns.
Slice HalfBright(int frames = 1, const char* modality = "OT", int columns = 64, int rows = 16)
{
    Slice slice;
    slice.columns = columns;
    slice.rows = rows;
    slice.frames = frames;
    slice.modality = modality;
    slice.description = "PREVIEW^SERIES";
    // The lambda captures columns by value because the slice outlives this function. With 64
    // columns, x from 0 to 31 stores 0 and x from 32 to 63 stores 1000.
    slice.value = [columns](int x, int, int) { return x < columns / 2 ? 0 : 1000; };
    return slice;
}

QString SaveSlice(const QTemporaryDir& folder, const QString& name, const Slice& slice, const char* photometric = nullptr)
{
    // A null photometric leaves the value MakeSlice chose. A failed save returns an empty path,
    // which then shows up as a failed load in LoadedFile.
    auto file = seriesfixtures::MakeSlice(slice);
    if (photometric)
        seriestest::SetText(*file, 0x0028, 0x0004, photometric);
    const QString path = QDir(folder.path()).filePath(name);
    return seriestest::SaveAsPart10(*file, path) ? path : QString();
}

std::unique_ptr<CDicomFile> LoadedFile(const QString& path)
{
    // EXPECT is used because gtest's ASSERT macros cannot appear in a function that returns a
    // value. The caller owns the file and declares it before the dialog, which is given a bare
    // pointer, so the file is destroyed last.
    auto file = std::make_unique<CDicomFile>();
    EXPECT_TRUE(file->Load(path, true)) << path.toStdString();
    return file;
}

// The series records of the files under a folder, as a folder scan files them.
struct ScannedFolder {
    explicit ScannedFolder(const QString& folder)
    {
        // The folder is passed with a trailing slash, added when the caller's path has none.
        dicomDir.CreateFromFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), true, QString(), false);
    }
    // The pointer refers to a record owned by dicomDir, so the ScannedFolder must outlive any
    // dialog built on it. The result is null when the scan found no patient, study or series.
    const CDicomDirSeries* FirstSeries() const
    {
        if (dicomDir.m_Patients.empty() || dicomDir.m_Patients[0]->m_Studies.empty() ||
            dicomDir.m_Patients[0]->m_Studies[0]->m_Series.empty())
            return nullptr;
        return dicomDir.m_Patients[0]->m_Studies[0]->m_Series[0].get();
    }
    CDicomDir dicomDir;
};

struct PositionControls {
    // The pointers are borrowed from the dialog and are good only while it lives. Tests build this
    // after InitDialog and then watch whether the three controls stay in step.
    explicit PositionControls(QDialog& dialog)
        : slider(Control<QSlider>(dialog, 5803)), edit(Control<MCEditDisabled>(dialog, 7014)),
          spin(Control<MCSpinButton>(dialog, 6007))
    {
    }
    QSlider* slider;
    MCEditDisabled* edit;
    MCSpinButton* spin;
};

QStringList RowTexts(QTableWidget* list, int row)
{
    QStringList cells;
    // A cell without an item becomes an empty string, so the result has one entry per column and
    // indexes match the column numbers.
    for (int column = 0; column < list->columnCount(); ++column)
        cells << (list->item(row, column) ? list->item(row, column)->text() : QString());
    return cells;
}

int FindRow(QTableWidget* list, const QString& tag)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0) && list->item(row, 0)->text() == tag)
            return row;
    // With -1, RowTexts finds no items and returns blanks, so a missing tag shows up as a failed
    // comparison instead of a crash.
    return -1;
}

} // namespace

TEST(SeriesPreviewDialog, PositionsRunOverRecordImagesFileFramesAndSeriesFrames)
{
    QTemporaryDir folder;
    const QStringList slices = seriesondisk::WriteCtSeries(folder.path(), seriesondisk::CtSeries{});
    ASSERT_EQ(slices.size(), 3);
    // These two files are saved in the root of the folder while the scan below covers its CT
    // subfolder, so the first series is the CT one with three images.
    const QString multiFrame = SaveSlice(folder, QStringLiteral("multi.dcm"), HalfBright(4));
    const QString singleFrame = SaveSlice(folder, QStringLiteral("single.dcm"), HalfBright(1));
    ScannedFolder scan(folder.path() + QStringLiteral("/CT"));
    ASSERT_NE(scan.FirstSeries(), nullptr);
    auto multi = LoadedFile(multiFrame);
    auto single = LoadedFile(singleFrame);
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(slices));

    // The dialogs are made by functions so that each is created and destroyed inside its own pass
    // of the loop, while the sources above outlive them all.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDlgSeriesPreview>()> make;
        int count;
    };
    const Case cases[] = {
        {"record", [&] { return std::make_unique<CDlgSeriesPreview>(scan.FirstSeries()); }, 3},
        {"multi-frame file", [&] { return std::make_unique<CDlgSeriesPreview>(multi.get()); }, 4},
        {"one-frame file", [&] { return std::make_unique<CDlgSeriesPreview>(single.get()); }, 1},
        {"loaded series", [&] { return std::make_unique<CDlgSeriesPreview>(static_cast<const CDicomSeries*>(&series)); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        // InitDialog is called directly: it fills the controls without starting a modal run, so
        // they can be inspected at once.
        ASSERT_TRUE(dialog->InitDialog());
        PositionControls controls(*dialog);
        EXPECT_EQ(dialog->GetCount(), c.count);
        EXPECT_EQ(controls.slider->minimum(), 0);
        // Positions count from 0: four frames give a slider from 0 to 3, and a single frame gives
        // 0 to 0.
        EXPECT_EQ(controls.slider->maximum(), c.count - 1);
        EXPECT_EQ(controls.slider->value(), 0);
        EXPECT_EQ(controls.edit->text(), QStringLiteral("0"));
        // With one position there is nowhere to move, so the slider, edit and spin are all
        // disabled.
        const bool several = c.count > 1;
        EXPECT_EQ(controls.slider->isEnabled(), several);
        EXPECT_EQ(controls.edit->isEnabled(), several);
        EXPECT_EQ(controls.spin->isEnabled(), several);
        EXPECT_TRUE(dialog->HasPicture());
    }
}

TEST(SeriesPreviewDialog, SpinStaysInsideThePositionsAndTheSliderFollows)
{
    QTemporaryDir folder;
    auto file = LoadedFile(SaveSlice(folder, QStringLiteral("multi.dcm"), HalfBright(3)));
    CDlgSeriesPreview dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    PositionControls controls(dialog);
    // The up arrow asks for -1 and raises the position; the down arrow lowers it.
    const struct {
        // The steps start at position 0 of three. The first +1 is stopped at 0, three times -1
        // gives 1, 2 and again 2 at the upper end, and the last three lead back to 1, 0 and 0.
        int delta;
        int expected;
    } steps[] = {{+1, 0}, {-1, 1}, {-1, 2}, {-1, 2}, {+1, 1}, {+1, 0}, {+1, 0}};
    for (const auto& step : steps) {
        // Emitting the signal by hand checks the dialog's handler apart from the arrows
        // themselves; the index, slider and edit are expected to agree straight afterwards.
        Q_EMIT controls.spin->DeltaPos(step.delta);
        EXPECT_EQ(dialog.GetIndex(), step.expected);
        EXPECT_EQ(controls.slider->value(), step.expected);
        EXPECT_EQ(controls.edit->text(), QString::number(step.expected));
        EXPECT_TRUE(dialog.HasPicture());
    }
    // The slider drives the position as well, so the link has to work in both directions.
    controls.slider->setValue(2);
    EXPECT_EQ(dialog.GetIndex(), 2);
    EXPECT_EQ(controls.edit->text(), QStringLiteral("2"));
}

TEST(SeriesPreviewDialog, AFrameCountBeyondTheFramesHeldShowsNoPictureThere)
{
    QTemporaryDir folder;
    auto file = LoadedFile(SaveSlice(folder, QStringLiteral("IM001"), HalfBright(2)));
    // The count is changed in memory after loading, so the file still holds pixels for two frames
    // while claiming 4294967295.
    file->m_nFrames = 0xFFFFFFFFu;  // as a hostile Number of Frames claims
    CDlgSeriesPreview dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    // Slider positions are ints, so the count is limited to 2147483647 instead of wrapping to a
    // negative number.
    EXPECT_EQ(dialog.GetCount(), std::numeric_limits<int>::max());
    EXPECT_TRUE(dialog.HasPicture());
    // The slider ends at count - 1, so Qt bounds this request to 2147483646. The position is
    // accepted although no frame exists there, and the picture is then absent.
    Control<QSlider>(dialog, 5803)->setValue(std::numeric_limits<int>::max());
    EXPECT_EQ(dialog.GetIndex(), std::numeric_limits<int>::max() - 1);
    EXPECT_FALSE(dialog.HasPicture());
}

TEST(SeriesPreviewDialog, RecordPositionsLoadEachImageAndKeepTheLastReadableOne)
{
    QTemporaryDir folder;
    const QStringList slices = seriesondisk::WriteCtSeries(folder.path(), seriesondisk::CtSeries{});
    ASSERT_EQ(slices.size(), 3);
    ScannedFolder scan(folder.path());
    const CDicomDirSeries* record = scan.FirstSeries();
    ASSERT_NE(record, nullptr);
    CDlgSeriesPreview dialog(record);
    ASSERT_TRUE(dialog.InitDialog());
    auto* list = Control<QTableWidget>(dialog, 4000);
    ASSERT_NE(dialog.GetFile(), nullptr);
    // InitDialog already loads the image at position 0, so a file is present before any control is
    // touched.
    EXPECT_EQ(dialog.GetFile()->GetFilePath(), slices[0]);

    Control<QSlider>(dialog, 5803)->setValue(1);
    EXPECT_EQ(dialog.GetFile()->GetFilePath(), slices[1]);
    EXPECT_TRUE(dialog.HasPicture());
    // The row count and the instance number row are kept here as the state that must survive the
    // failed load below.
    const int rows = list->rowCount();
    const QStringList instance = RowTexts(list, FindRow(list, QStringLiteral("0020, 0013")));
    // The value is trimmed because DICOM pads text values to an even length, so "2" is stored with
    // a trailing blank.
    EXPECT_EQ(instance.value(4).trimmed(), QStringLiteral("2"));

    // The third file vanishes: its position shows no picture and keeps the second file's rows.
    ASSERT_TRUE(QFile::remove(slices[2]));
    // Removing the file has an effect because the dialog reads an image when its position is
    // reached. The index still moves to 2, but GetFile and the list stay with the second image.
    Control<QSlider>(dialog, 5803)->setValue(2);
    EXPECT_EQ(dialog.GetIndex(), 2);
    EXPECT_FALSE(dialog.HasPicture());
    EXPECT_EQ(dialog.GetFile()->GetFilePath(), slices[1]);
    EXPECT_EQ(list->rowCount(), rows);
    EXPECT_EQ(RowTexts(list, FindRow(list, QStringLiteral("0020, 0013"))), instance);
}

TEST(SeriesPreviewDialog, EndsAtOnceWithoutSourceOrWithAnUnreadableSingleImage)
{
    // The cast selects the constructor that takes a file; a bare nullptr would not say which
    // pointer type is meant.
    CDlgSeriesPreview none(static_cast<CDicomFile*>(nullptr));
    EXPECT_EQ(none.exec(), MCInitDialog::kEndedAtOnce);

    QTemporaryDir folder;
    // The series has a single image, so once that file is gone the dialog has no other position to
    // offer.
    const QStringList slices = seriesondisk::WriteCtSeries(folder.path(), seriesondisk::CtSeries{1});
    ASSERT_EQ(slices.size(), 1);
    ScannedFolder scan(folder.path());
    ASSERT_NE(scan.FirstSeries(), nullptr);
    {
        // The same record first opens properly, which ties the later refusal to the deleted file
        // and not to the record.
        CDlgSeriesPreview readable(scan.FirstSeries());
        EXPECT_TRUE(readable.InitDialog());
        EXPECT_EQ(readable.GetCount(), 1);
    }
    ASSERT_TRUE(QFile::remove(slices[0]));
    // The scan is not repeated: the record still names the image although it has left the disk,
    // and exec ends without showing a dialog.
    CDlgSeriesPreview unreadable(scan.FirstSeries());
    EXPECT_EQ(unreadable.exec(), MCInitDialog::kEndedAtOnce);
}

TEST(SeriesPreviewDialog, CaptionsOfTheThreeSources)
{
    QTemporaryDir folder;
    seriesondisk::CtSeries ct;
    ct.description = "HEAD^NECK";
    const QStringList slices = seriesondisk::WriteCtSeries(folder.path(), ct);
    ASSERT_EQ(slices.size(), 3);
    // The undescribed slice gets a folder of its own, so that neither scan picks up the other's
    // series as its first.
    QTemporaryDir plain;
    Slice undescribed = HalfBright(1);
    // Without a series description the caption is the patient's name alone, with no " - " left
    // hanging after it.
    undescribed.description = nullptr;
    const QString undescribedPath = SaveSlice(plain, QStringLiteral("IM001"), undescribed);

    ScannedFolder described(folder.path());
    ScannedFolder bare(plain.path());
    ASSERT_NE(described.FirstSeries(), nullptr);
    ASSERT_NE(bare.FirstSeries(), nullptr);
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(slices));
    auto file = LoadedFile(slices[0]);

    // The expected captions differ by source: records join patient and series with carets intact,
    // a loaded series turns the carets into blanks, and a file gives neither of the two.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CDlgSeriesPreview>()> make;
        QString caption;
    } cases[] = {
        // A record keeps the carets; a loaded series shows them as blanks.
        {"record", [&] { return std::make_unique<CDlgSeriesPreview>(described.FirstSeries()); },
         QStringLiteral("FIXTURE^SERIES - HEAD^NECK")},
        {"record without descriptions", [&] { return std::make_unique<CDlgSeriesPreview>(bare.FirstSeries()); },
         QStringLiteral("FIXTURE^SERIES")},
        {"file", [&] { return std::make_unique<CDlgSeriesPreview>(file.get()); }, QStringLiteral("IM001")},
        {"loaded series", [&] { return std::make_unique<CDlgSeriesPreview>(static_cast<const CDicomSeries*>(&series)); },
         QStringLiteral("FIXTURE SERIES - HEAD NECK")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        ASSERT_TRUE(dialog->InitDialog());
        EXPECT_EQ(dialog->windowTitle(), c.caption);
    }
}

TEST(SeriesPreviewDialog, HeaderRowsListTheTopLevelElementsAsDcmdumpDoes)
{
    QTemporaryDir folder;
    const QString path = SaveSlice(folder, QStringLiteral("IM001"), HalfBright(2, "CT"));
    // The map goes from a tag written as "0010,0010" to the length dcmdump prints for it. An empty
    // map means there was nothing to compare with, so the test stops there.
    const std::map<QString, QString> oracle = testsupport::DcmdumpTopLevel(path);
    ASSERT_FALSE(oracle.empty()) << "dcmdump";
    auto file = LoadedFile(path);
    CDlgSeriesPreview dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    auto* list = Control<QTableWidget>(dialog, 4000);
    ASSERT_EQ(list->columnCount(), 5);
    const QStringList titles = {QStringLiteral("Tag"), QStringLiteral("Tag Description"), QStringLiteral("VR"),
                                QStringLiteral("Length"), QStringLiteral("Value")};
    const int widths[] = {85, 185, 30, 55, 200};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(list->horizontalHeaderItem(column)->text(), titles[column]);
        EXPECT_EQ(list->columnWidth(column), widths[column]);
    }

    // Every row is an element dcmdump lists at the top level, with its length; the pixel data
    // and its group length are all the decoded file may have let go.
    std::set<QString> listed;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStringList cells = RowTexts(list, row);
        // The list writes a blank after the comma and dcmdump does not, so "0010, 0010" becomes
        // "0010,0010" before the lookup.
        const QString tag = QString(cells[0]).replace(QStringLiteral(", "), QStringLiteral(","));
        ASSERT_TRUE(oracle.count(tag)) << cells[0].toStdString();
        // dcmdump prints "u/l" for an undefined length, while the list shows the stored 32-bit
        // value FFFFFFFF.
        EXPECT_EQ(cells[3], oracle.at(tag) == QLatin1String("u/l") ? QStringLiteral("FFFFFFFF") : oracle.at(tag))
            << cells[0].toStdString();
        listed.insert(tag);
    }
    // This is the opposite direction: elements dcmdump reports must appear in the list too, except
    // group 7FE0, which the decoded file may have dropped.
    for (const auto& [tag, length] : oracle) {
        if (!tag.startsWith(QLatin1String("7FE0,"))) {
            EXPECT_TRUE(listed.count(tag)) << tag.toStdString();
        }
    }

    const QStringList name = RowTexts(list, FindRow(list, QStringLiteral("0010, 0010")));
    EXPECT_EQ(name.value(2), QStringLiteral("PN"));
    // FIXTURE^SERIES has 14 characters, an even number, so no padding is added to the length.
    EXPECT_EQ(name.value(3), QStringLiteral("14"));
    EXPECT_EQ(name.value(4), QStringLiteral("FIXTURE^SERIES"));
    EXPECT_FALSE(name.value(1).isEmpty());
    const QStringList frames = RowTexts(list, FindRow(list, QStringLiteral("0028, 0008")));
    EXPECT_EQ(frames.value(2), QStringLiteral("IS"));
    EXPECT_EQ(frames.value(4).trimmed(), QStringLiteral("2"));
    // The per-frame sequence is listed as one row of undefined length.
    EXPECT_EQ(RowTexts(list, FindRow(list, QStringLiteral("5200, 9230"))).value(3), QStringLiteral("FFFFFFFF"));
}

TEST(SeriesPreviewDialog, LongValuesAreCutToTheirFirst8188CharactersAndAnEllipsis)
{
    QTemporaryDir folder;
    auto file = LoadedFile(SaveSlice(folder, QStringLiteral("IM001"), HalfBright(1)));
    // The lengths straddle the limit: 8190 and 8191 are shown whole, 8192 is the shortest that is
    // cut, and 10000 lies well beyond.
    for (const int length : {8190, 8191, 8192, 10000}) {
        SCOPED_TRACE(length);
        // US values "1 " joined by backslashes, as many "10 " among them as make the length.
        const int count = (length + 1) / 3;
        const int twoDigits = length + 1 - 3 * count;
        std::vector<int> values(size_t(count), 1);
        std::fill_n(values.begin(), twoDigits, 10);
        seriestest::Put(*file, testdata::Element(0x0018, 0x1310, "US", framefiles::Words(values)));
        const QString full = file->FindTag(0x0018, 0x1310)->FormatTagValue(QString());
        // This guards the arithmetic above: if the formatting of values changed, the test would
        // stop here instead of checking the wrong side of the limit.
        ASSERT_EQ(full.size(), length);
        CDlgSeriesPreview dialog(file.get());
        ASSERT_TRUE(dialog.InitDialog());
        auto* list = Control<QTableWidget>(dialog, 4000);
        const QString value = RowTexts(list, FindRow(list, QStringLiteral("0018, 1310"))).value(4);
        // The cut text is 8188 + 3 = 8191 characters, as long as the longest value shown whole.
        if (length < 8192)
            EXPECT_EQ(value, full);
        else
            EXPECT_EQ(value, full.left(8188) + QStringLiteral("..."));
    }
}

TEST(SeriesPreviewDialog, TabsShowEitherThePictureOrTheHeaderList)
{
    QTemporaryDir folder;
    auto file = LoadedFile(SaveSlice(folder, QStringLiteral("IM001"), HalfBright(1)));
    CDlgSeriesPreview dialog(file.get());
    ASSERT_TRUE(dialog.InitDialog());
    // A child widget does not report itself visible until its window is shown, so the visibility
    // checks below need this call.
    dialog.show();
    auto* tabs = Control<QTabBar>(dialog, 5500);
    auto* picture = Control<QWidget>(dialog, 8001);
    auto* list = Control<QTableWidget>(dialog, 4000);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Image"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Header"));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(list->isVisible());
    // Picture and list occupy the same rectangle, so exactly one may be visible at a time or one
    // would cover the other.
    EXPECT_EQ(picture->geometry(), list->geometry());
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(picture->isVisible());
    EXPECT_TRUE(list->isVisible());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(list->isVisible());
}

namespace {

bool IsAnnotationColour(QRgb pixel)
{
    // The default annotation colour: yellow.
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 60;
}

int AnnotationPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // QRect's bottom and right are the last pixels inside it, hence the <=. An empty rectangle has
    // them before top and left, so it counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += IsAnnotationColour(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

TEST(SeriesPreviewDialog, PictureIsScaledToFitOnBlackWithCornerTextsOverIt)
{
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* modality;
        const char* photometric;
        int leftGrey;   // the picture's left half (stored 0) and right half (stored 1000)
        int rightGrey;
        bool cornerTexts;
    } cases[] = {
        {"OT, texts off", "OT", nullptr, 0, 255, false},
        {"OT inverted", "OT", "MONOCHROME1", 255, 0, false},
        {"CT with texts", "CT", nullptr, 0, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = LoadedFile(SaveSlice(folder, QString::fromLatin1(c.name), HalfBright(1, c.modality, 512, 128), c.photometric));
        CDlgSeriesPreview dialog(file.get());
        ASSERT_TRUE(dialog.InitDialog());
        dialog.show();
        auto* picture = Control<QWidget>(dialog, 8001);
        // The grab paints the widget into an image; converting it to RGB32 gives the pixel checks
        // one known format.
        const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), picture->size());
        // The expected place comes from the function tested separately at the end, applied to the
        // grabbed size, so the samples follow the widget's size.
        const QRect placed = FitPictureInBox(shot.width(), shot.height(), 512, 128);
        ASSERT_FALSE(placed.isEmpty());
        // A 512 x 128 picture fills the width and is centred between two black bands.
        EXPECT_GE(placed.width(), shot.width() - 2);
        EXPECT_GT(placed.top(), 10);
        const int middle = placed.center().y();
        // One quarter and three quarters of the width are the centres of the two halves, and
        // mid-height keeps the samples clear of the texts in the corners.
        EXPECT_EQ(qGray(shot.pixel(placed.left() + placed.width() / 4, middle)), c.leftGrey);
        EXPECT_EQ(qGray(shot.pixel(placed.left() + placed.width() * 3 / 4, middle)), c.rightGrey);
        // The black bands are sampled halfway between the picture's edge and the widget's edge,
        // above and then below.
        EXPECT_EQ(shot.pixel(shot.width() / 2, placed.top() / 2), qRgb(0, 0, 0));
        EXPECT_EQ(shot.pixel(shot.width() / 2, (placed.bottom() + shot.height()) / 2), qRgb(0, 0, 0));
        EXPECT_EQ(AnnotationPixels(shot, placed) > 0, c.cornerTexts);
    }
}

TEST(SeriesPreviewDialog, ALoadedSeriesGetsNoCornerTextsAndNoHeaderViewer)
{
    QTemporaryDir folder;
    // The slice is CT at 512 x 128, the combination that does get corner texts when the source is
    // a file, so their absence here is due to the loaded series.
    const QString path = SaveSlice(folder, QStringLiteral("IM001"), HalfBright(1, "CT", 512, 128));
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles({path}));
    CDlgSeriesPreview dialog(static_cast<const CDicomSeries*>(&series));
    ASSERT_TRUE(dialog.InitDialog());
    dialog.show();
    // A loaded series has no current file, yet it still supplies a picture and header rows.
    EXPECT_EQ(dialog.GetFile(), nullptr);
    EXPECT_TRUE(dialog.HasPicture());
    auto* list = Control<QTableWidget>(dialog, 4000);
    EXPECT_GT(list->rowCount(), 0);
    auto* picture = Control<QWidget>(dialog, 8001);
    const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(AnnotationPixels(shot, FitPictureInBox(shot.width(), shot.height(), 512, 128)), 0);
}

namespace {

// Stands in for the application's read-only viewers while it lives: records what it is handed.
class FakeElementViewer {
public:
    struct Call {
        // The element is kept as an address, so a test can tell the file's own element from a
        // copy. It is good only while that file lives.
        CDicomTag* element;
        bool explicitVR;
        QString characterSet;
        QWidget* parent;
    };
    // The complete set of viewers is copied before one handler is replaced, and the destructor
    // puts that copy back, so nothing points at this object after it is gone.
    FakeElementViewer() : m_Previous(GetHeaderViewers())
    {
        GetHeaderViewers().viewElement = [this](CDicomTag& element, bool explicitVR, const QString& characterSet,
                                                QWidget* parent) {
            calls.push_back({&element, explicitVR, characterSet, parent});
        };
    }
    ~FakeElementViewer() { GetHeaderViewers() = m_Previous; }
    // Copying is ruled out because the installed handler holds this object's address, and a second
    // destructor would restore the viewers a second time.
    FakeElementViewer(const FakeElementViewer&) = delete;
    FakeElementViewer& operator=(const FakeElementViewer&) = delete;

    std::vector<Call> calls;

private:
    HeaderViewers m_Previous;
};

// Selects the row of the tag and double-clicks it as the list reports a double click.
void DoubleClickRow(QDialog& dialog, const QString& tag)
{
    auto* list = Control<QTableWidget>(dialog, 4000);
    const int row = FindRow(list, tag);
    // In a helper, ASSERT returns from the helper alone; the calling test goes on and relies on
    // its own checks of the recorded calls.
    ASSERT_GE(row, 0) << tag.toStdString();
    // Selecting comes first because the dialog acts on the selected row: with no selection, a
    // double click on row 0 opens nothing, as the next test shows.
    list->selectRow(row);
    Q_EMIT list->cellDoubleClicked(row, 2);
}

} // namespace

TEST(SeriesPreviewDialog, DoubleClickHandsTheRowsElementOfTheFileToTheViewer)
{
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* syntax;
        bool explicitVR;
    } encodings[] = {{"explicit", "1.2.840.10008.1.2.1", true}, {"implicit", "1.2.840.10008.1.2", false}};
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        auto made = seriesfixtures::MakeSlice(HalfBright(2));
        // The character set is written into the file so that the string handed to the viewer can
        // be compared with a known value.
        seriestest::SetText(*made, 0x0008, 0x0005, "ISO_IR 100");
        // The flag and the transfer syntax in the meta information must describe the same
        // encoding, or the saved file would contradict its own header. The file is then loaded
        // afresh, so explicitVR is what the reader found.
        made->m_bExplicitVR = encoding.explicitVR;
        made->AddMetaInformation(QString::fromLatin1(encoding.syntax));
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(encoding.name));
        ASSERT_TRUE(made->SaveFile(path));
        auto file = LoadedFile(path);
        // A new recorder in each pass starts with no calls, which the count of three at the end
        // depends on.
        FakeElementViewer viewer;
        CDlgSeriesPreview dialog(file.get());
        ASSERT_TRUE(dialog.InitDialog());
        // Nothing selected: nothing to view.
        Q_EMIT Control<QTableWidget>(dialog, 4000)->cellDoubleClicked(0, 0);
        EXPECT_TRUE(viewer.calls.empty());
        // The first entry spells out std::pair so that the type of the braced list can be deduced.
        // The middle one is the per-frame sequence, which must reach the viewer like the plain
        // elements around it.
        for (const auto& [group, element] : {std::pair{0x0028, 0x0010}, {0x5200, 0x9230}, {0x0010, 0x0010}}) {
            DoubleClickRow(dialog, QString::asprintf("%04X, %04X", group, element));
            ASSERT_FALSE(viewer.calls.empty());
            // The addresses are compared, so the viewer must receive the element held by the file
            // and not a copy of it.
            EXPECT_EQ(viewer.calls.back().element, file->FindTag(uint16_t(group), uint16_t(element)));
            EXPECT_EQ(viewer.calls.back().explicitVR, encoding.explicitVR);
            EXPECT_EQ(viewer.calls.back().characterSet, QStringLiteral("ISO_IR 100"));
            EXPECT_EQ(viewer.calls.back().parent, &dialog);
        }
        EXPECT_EQ(viewer.calls.size(), 3u);
    }
}

TEST(SeriesPreviewDialog, DoubleClickFollowsTheRecordsCurrentFileAndIgnoresALoadedSeries)
{
    QTemporaryDir folder;
    const QStringList slices = seriesondisk::WriteCtSeries(folder.path(), seriesondisk::CtSeries{});
    ASSERT_EQ(slices.size(), 3);
    ScannedFolder scan(folder.path());
    ASSERT_NE(scan.FirstSeries(), nullptr);
    FakeElementViewer viewer;
    {
        CDlgSeriesPreview dialog(scan.FirstSeries());
        ASSERT_TRUE(dialog.InitDialog());
        // The slider moves to the third image first, so an element still taken from the image
        // loaded at the start would fail the address check.
        Control<QSlider>(dialog, 5803)->setValue(2);
        DoubleClickRow(dialog, QStringLiteral("0020, 0013"));
        ASSERT_EQ(viewer.calls.size(), 1u);
        ASSERT_EQ(dialog.GetFile()->GetFilePath(), slices[2]);
        EXPECT_EQ(viewer.calls[0].element, dialog.GetFile()->FindTag(0x0020, 0x0013));
    }
    // The same recorder stays installed while the series is loaded from the same slices, so its
    // count must remain at the one call made above.
    CDicomSeries series;
    ASSERT_TRUE(series.LoadFiles(slices));
    CDlgSeriesPreview loaded(static_cast<const CDicomSeries*>(&series));
    ASSERT_TRUE(loaded.InitDialog());
    // The row exists and is selected, so the missing call is down to the kind of source and not to
    // a missing row.
    DoubleClickRow(loaded, QStringLiteral("0020, 0013"));
    EXPECT_EQ(viewer.calls.size(), 1u) << "a loaded series opens no viewer";
}

TEST(FitPictureInBox, ScalesByTheSmallerRatioInsideAOnePixelMargin)
{
    // In the first row the margin leaves 100 x 50, the ratios are 2 and 1, and the smaller one
    // gives 50 x 50 at x = (102 - 50) / 2 = 26 and y = 1. In the third, 10 / 100 scales 30 down to
    // 3, and (12 - 3) / 2 is cut to 4.
    const struct {
        int boxWidth, boxHeight, width, height;
        QRect expected;
    } cases[] = {
        {102, 52, 50, 50, QRect(26, 1, 50, 50)},    // height limits: scale 1
        {102, 102, 50, 25, QRect(1, 26, 100, 50)},  // width limits: scale 2
        {12, 12, 100, 30, QRect(1, 4, 10, 3)},      // shrunk, truncated
        {10, 10, 4, 4, QRect(1, 1, 8, 8)},          // grown
        {10, 10, 0, 3, QRect()},
        {2, 2, 3, 3, QRect()},                      // no room inside the margin
    };
    // A picture without width and a box used up by its margin must both give an empty rectangle,
    // which keeps a zero size out of the ratio.
    for (const auto& c : cases)
        EXPECT_EQ(FitPictureInBox(c.boxWidth, c.boxHeight, c.width, c.height), c.expected)
            << c.boxWidth << "x" << c.boxHeight << " " << c.width << "x" << c.height;
}
