// Open File's preview column over real files chosen in the dialog's list: the DICOM facts and the
// memory of one multi-frame file, the sum over several, the blinking when the memory does not
// fit, a picture (BMP) and a JPEG 2000 code stream made by an outside encoder, a DICOMDIR, and
// files that are neither or are gone; "Preview File..." and the preview box kept from one use to
// the next.
#include "../series/SeriesFixtures.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "SeriesOnDisk.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/MCFileDialog.h"
#include "pixel/DicomFile.h"
#include "ui/AppServices.h"

#include <QCheckBox>
#include <QDateTime>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The frame size is shared by WriteDicom and ExpectedMB, so the file written and the figure
// expected from it change together. One frame has 64 x 48 = 3072 pixels.
constexpr int kColumns = 64;
constexpr int kRows = 48;

// The decoded memory of a file of frames 16-bit grey frames: the file itself, and per frame the
// stored values and the 24-bit display bitmap.
double ExpectedMB(const QString& path, int frames)
{
    // A frame adds 3072 x 5 = 15360 bytes to the file's size, so ten frames add 153600 bytes,
    // about 0.15 MB. The file must already be complete on disk, as its size is read at each call.
    return double(QFileInfo(path).size() + qint64(frames) * kColumns * kRows * (2 + 3)) / 1048576.0;
}

// Two decimals are kept, so figures that differ by less than 0.01 MB can give the same text. That
// is why the tests also compare m_dMemoryRequired itself.
QString Megabytes(double value)
{
    return QString::asprintf("%.2fMB", value);
}

// Integer division drops the part below a full KB: 2047 bytes read as 1KB and a file under 1024
// bytes as 0KB.
QString SizeText(const QString& path)
{
    return QStringLiteral("Size : %1KB").arg(QFileInfo(path).size() / 1024);
}

// Each test writes its files into a folder of its own, opens a dialog on it with Show, picks files
// with Select and compares Facts with expected texts. Files have to be written before Show, which
// counts them once to know when the list is complete.
class FileDialogPreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        // The setting outlives a dialog, and the last test leaves it at 0. Without this line a
        // later test would start with the preview box off and see no thumbnails.
        AppServices().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewIcons"), 1);
    }

    QString Path(const QString& name) const { return m_Folder.filePath(name); }

    // A 16-bit MR file of 64 x 48 pixels with the patient, study ID and study date given.
    QString WriteDicom(const QString& name, int frames, const char* patient, const char* studyId = "S42")
    {
        seriesfixtures::Slice slice;
        slice.columns = kColumns;
        slice.rows = kRows;
        slice.frames = frames;
        slice.modality = "MR";
        // The largest value with ten frames is 63 * 40 + 47 * 20 + 9 = 3469, well inside 16 bits.
        // Neighbouring pixels differ, so the thumbnail can't be one flat colour by construction of
        // the data.
        slice.value = [](int x, int y, int f) { return x * 40 + y * 20 + f; };
        auto file = seriesfixtures::MakeSlice(slice);
        // The three tags are the patient's name, the study ID and the study date; they are set
        // after MakeSlice, on the finished data set, and before it is saved.
        seriestest::SetText(*file, 0x0010, 0x0010, patient);
        seriestest::SetText(*file, 0x0020, 0x0010, studyId);
        seriestest::SetText(*file, 0x0008, 0x0020, "20140307");
        const QString path = Path(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in functions returning void. After a failure the path is still returned and the
        // test goes on.
        EXPECT_TRUE(seriestest::SaveAsPart10(*file, path));
        return path;
    }

    // The QFile closes when the function returns, so the bytes are on disk before the caller
    // measures or selects the file. Empty bytes still create a file, of length 0.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static void SetModified(const QString& path, const QDateTime& when)
    {
        // The file must be open for its time to be set. ReadWrite keeps the content, where
        // WriteOnly alone would cut the file to nothing. Call this after the last write, since
        // writing renews the time.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // Shows the dialog on the folder once its list holds the folder's files.
    void Show(MCFileDialog& dialog)
    {
        dialog.setDirectory(m_Folder.path());
        dialog.show();
        // "listView" is the object name Qt gives the list inside its own, non-native file dialog;
        // the lookup finds nothing if the platform's dialog is used.
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        // Folders count too, since the list gives them rows: the JPEG 2000 test has a "work"
        // folder beside its one file, which makes two rows. Counting files alone would never match
        // there.
        const int files = int(QDir(m_Folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size());
        // Qt reads the folder in the background, so the rows arrive only while events are
        // processed. qWaitFor does that until the counts agree or its time limit ends. A failure
        // here leaves Show only, and the test body continues.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == files; }));
    }

    // Selects the files in the dialog's list as clicks with Ctrl held would, in the order given.
    static void Select(MCFileDialog& dialog, const QStringList& names)
    {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        // Clearing first makes the dialog pass through an empty selection, so picking the same
        // file again still counts as a change.
        list->clearSelection();
        const QAbstractItemModel& model = *list->model();
        for (const QString& name : names) {
            // The search starts at the folder's first row and stops at one hit. MatchFixedString
            // compares whole names but ignores case by itself, hence the second flag.
            const QModelIndexList found = model.match(model.index(0, 0, list->rootIndex()), Qt::DisplayRole, name, 1,
                                                      Qt::MatchFixedString | Qt::MatchCaseSensitive);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            // Select without Clear adds to what is already chosen, which is what a click with Ctrl
            // does. The calls follow the order of names, and that order decides which file is
            // previewed.
            list->selectionModel()->select(found.front(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // No events are processed between the selection and this check, so it also proves that the
        // dialog takes the names over at once, within the selection signal.
        ASSERT_EQ(dialog.m_SelectedNames.size(), names.size());
    }

    static QString Text(MCFileDialog& dialog, int id) { return Control<QLabel>(dialog, id)->text(); }

    // Patient, study ID, date, modality, frames, size and memory required, in that order.
    static QStringList Facts(MCFileDialog& dialog)
    {
        QStringList texts;
        // The order fixes the indexes the tests use to replace single entries: 2 is the date, 4
        // the frames, 5 the size, 6 the memory required. Label 2001, the memory available, is read
        // separately.
        for (int id : {2023, 2024, 2025, 2021, 2026, 2027, 2000})
            texts << Text(dialog, id);
        return texts;
    }

    static QStringList RestFacts()
    {
        // The captions must match to the character: "Frames : " ends in a blank and "Size :" does
        // not. The memory label is empty at rest, not "0.00MB".
        return {QStringLiteral("Patient Name"), QStringLiteral("Study ID :"), QStringLiteral("Date :"),
                QStringLiteral("Modality :"),   QStringLiteral("Frames : "),  QStringLiteral("Size :"), QString()};
    }

    // Button 8057 opens the preview window; the thumbnail is the icon of another button, 8001.
    static bool PreviewFileEnabled(MCFileDialog& dialog) { return Control<QPushButton>(dialog, 8057)->isEnabled(); }

    // The folder and its content are deleted with the fixture, after the test body has ended and
    // its dialogs are gone.
    QTemporaryDir m_Folder;
};

} // namespace

TEST_F(FileDialogPreviewTest, OneDicomFileShowsItsFactsAndTheMemoryItNeeds)
{
    const QString path = WriteDicom(QStringLiteral("ten.dcm"), 10, "DOE^JANE");
    // The function passed in supplies the memory available in MB, so the result doesn't depend on
    // the machine. A million is far above what these files need and keeps the label from blinking.
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    EXPECT_EQ(Facts(dialog), RestFacts());
    EXPECT_EQ(Text(dialog, 2001), QStringLiteral("1000000.00MB"));
    EXPECT_FALSE(PreviewFileEnabled(dialog));
    // QImage shares its data until one side is written to, so this copy keeps the picture at rest
    // while the dialog replaces its own.
    const QImage rest = dialog.m_PreviewBitmap;
    Show(dialog);
    EXPECT_FALSE(PreviewFileEnabled(dialog));
    Select(dialog, {QStringLiteral("ten.dcm")});

    // Text values as stored, padding included ("S42" is padded to an even length).
    EXPECT_EQ(Facts(dialog), (QStringList{QStringLiteral("DOE^JANE"), QStringLiteral("Study ID : S42 "),
                                          QStringLiteral("Date : 20140307"), QStringLiteral("Modality : MR"),
                                          QStringLiteral("Frames : 10"), SizeText(path),
                                          Megabytes(ExpectedMB(path, 10))}));
    EXPECT_DOUBLE_EQ(dialog.m_dMemoryRequired, ExpectedMB(path, 10));
    EXPECT_FALSE(dialog.BlinkTimer().isActive()) << "it fits";
    EXPECT_TRUE(PreviewFileEnabled(dialog));
    ASSERT_NE(dialog.PreviewedFile(), nullptr);
    EXPECT_EQ(dialog.m_strPreviewedPath, path);
    // The thumbnail is 128 x 128 although the frame is 64 x 48; its size is fixed by the dialog
    // and not by the file.
    EXPECT_EQ(dialog.m_PreviewBitmap.size(), QSize(128, 128));
    EXPECT_NE(dialog.m_PreviewBitmap, rest) << "the first frame's thumbnail";
    // QImage's comparison takes images of different formats as unequal even if they look the same,
    // and an icon may hand its pixels back in another format. Both sides are therefore brought to
    // RGB32.
    EXPECT_EQ(Control<QPushButton>(dialog, 8001)->icon().pixmap(128, 128).toImage().convertToFormat(QImage::Format_RGB32),
              dialog.m_PreviewBitmap.convertToFormat(QImage::Format_RGB32));
}

TEST_F(FileDialogPreviewTest, PreviewFileShowsThePreviewedFileInTheSeriesPreview)
{
    const QString path = WriteDicom(QStringLiteral("ten.dcm"), 10, "DOE^JANE");
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    Show(dialog);
    Select(dialog, {QStringLiteral("ten.dcm")});
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    int shown = 0;
    // The callback receives the modal dialog and returns the user's answer, so the click on 8057
    // comes back without anyone at the screen. It runs within Click, which is why shown can be
    // checked straight afterwards.
    prompter.modal = [&](QDialog& d) {
        ++shown;
        auto* preview = dynamic_cast<CDlgSeriesPreview*>(&d);
        EXPECT_NE(preview, nullptr);
        // The lambda returns a value, so it can't use ASSERT; this exit keeps a wrong dialog type
        // from being dereferenced below.
        if (!preview)
            return IDCANCEL;
        EXPECT_TRUE(preview->InitDialog());
        // The addresses are compared: the preview window works on the dialog's own file object and
        // must neither free it nor change it when it closes.
        EXPECT_EQ(preview->GetFile(), dialog.PreviewedFile()) << "borrowed, not copied";
        EXPECT_EQ(preview->GetCount(), 10);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("ten.dcm"));
        EXPECT_EQ(preview->parentWidget(), &dialog);
        return IDOK;
    };
    Click(dialog, 8057);
    EXPECT_EQ(shown, 1);
    // The file stays the dialog's, whole, for the next look.
    ASSERT_NE(dialog.PreviewedFile(), nullptr);
    EXPECT_EQ(dialog.PreviewedFile()->m_nFrames, 10u);
    Click(dialog, 8057);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dialog.m_strPreviewedPath, path);
}

TEST_F(FileDialogPreviewTest, SeveralFilesSumTheirMemoryAndPreviewTheFirst)
{
    // The frame counts 1, 2 and 3 differ so that the label shows which file was taken. Together
    // they add 6 x 15360 = 92160 bytes to the three file sizes.
    const QStringList paths = {WriteDicom(QStringLiteral("a.dcm"), 1, "FIRST^ONE"),
                               WriteDicom(QStringLiteral("b.dcm"), 2, "SECOND^ONE"),
                               WriteDicom(QStringLiteral("c.dcm"), 3, "THIRD^ONE")};
    WriteFile(QStringLiteral("notes.txt"), "not a DICOM file");
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    Show(dialog);
    // "b.dcm" is chosen before "a.dcm" on purpose: the file previewed is the first one selected,
    // not the first in the list. The text file adds nothing to the sum.
    Select(dialog, {QStringLiteral("b.dcm"), QStringLiteral("a.dcm"), QStringLiteral("c.dcm"), QStringLiteral("notes.txt")});
    ASSERT_EQ(dialog.m_SelectedNames.front(), paths[1]);
    const double sum = ExpectedMB(paths[0], 1) + ExpectedMB(paths[1], 2) + ExpectedMB(paths[2], 3);
    // EXPECT_DOUBLE_EQ allows for differences in the last bits, which can arise when the dialog
    // adds the same figures in another order.
    EXPECT_DOUBLE_EQ(dialog.m_dMemoryRequired, sum);
    EXPECT_EQ(Text(dialog, 2000), Megabytes(sum));
    EXPECT_EQ(Text(dialog, 2023), QStringLiteral("SECOND^ONE"));
    EXPECT_EQ(Text(dialog, 2026), QStringLiteral("Frames : 2"));
    EXPECT_EQ(Text(dialog, 2027), SizeText(paths[1]));

    // A selection of fewer files takes the new figure; none puts everything at rest.
    Select(dialog, {QStringLiteral("c.dcm")});
    EXPECT_EQ(Text(dialog, 2000), Megabytes(ExpectedMB(paths[2], 3)));
    dialog.findChild<QListView*>(QStringLiteral("listView"))->clearSelection();
    EXPECT_TRUE(dialog.m_SelectedNames.isEmpty());
    EXPECT_EQ(Facts(dialog), RestFacts());
    EXPECT_EQ(dialog.m_dMemoryRequired, 0);
    EXPECT_FALSE(PreviewFileEnabled(dialog));
}

TEST_F(FileDialogPreviewTest, TheNeedBlinksWhenTheMemoryAvailableIsNotMore)
{
    const QString path = WriteDicom(QStringLiteral("ten.dcm"), 10, "DOE^JANE");
    const double need = ExpectedMB(path, 10);
    const QString needText = Megabytes(need);
    WriteFile(QStringLiteral("notes.txt"), "not a DICOM file");
    // The limit itself is covered: memory equal to the need still blinks, and only 0.01 MB more
    // stops it. The equal case rests on the dialog computing the same double as ExpectedMB, not
    // merely one that prints alike.
    const struct {
        double available;
        bool blinks;
    } cases[] = {{need / 2, true}, {need, true}, {need + 0.01, false}, {0, true}};
    for (const auto& c : cases) {
        // The lambda holds a reference to this variable, so it is declared before the dialog and
        // outlives it.
        double available = c.available;
        MCFileDialog dialog(nullptr, [&available] { return available; });
        EXPECT_EQ(Text(dialog, 2001), Megabytes(c.available));
        Show(dialog);
        Select(dialog, {QStringLiteral("ten.dcm")});
        EXPECT_EQ(dialog.BlinkTimer().isActive(), c.blinks) << c.available;
        EXPECT_EQ(dialog.BlinkTimer().interval(), 330);
        EXPECT_EQ(Text(dialog, 2000), needText);
        // Called by hand in place of waiting 330 ms. The first call blanks the text and the second
        // brings it back, whether or not the timer is running.
        dialog.OnTimer();
        EXPECT_EQ(Text(dialog, 2000), QString());
        dialog.OnTimer();
        EXPECT_EQ(Text(dialog, 2000), needText);
        if (!c.blinks)
            continue;
        // The next selection stops it; so does closing the dialog.
        Select(dialog, {QStringLiteral("notes.txt")});
        // With 0 MB available this is a case of its own: nothing needed against nothing available
        // must not blink, although 0 is not more than 0.
        EXPECT_FALSE(dialog.BlinkTimer().isActive());
        Select(dialog, {QStringLiteral("ten.dcm")});
        ASSERT_TRUE(dialog.BlinkTimer().isActive());
        dialog.close();
        EXPECT_FALSE(dialog.BlinkTimer().isActive());
    }
}

TEST_F(FileDialogPreviewTest, APictureShowsItsSizeDateAndThumbnailOnly)
{
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(qRgb(0x30, 0x90, 0xC0));
    const QString bmp = Path(QStringLiteral("photo.bmp"));
    // The writer is a temporary, so the file is closed before its time is set on the next line.
    ASSERT_TRUE(QImageWriter(bmp, "bmp").write(picture));
    SetModified(bmp, QDateTime(QDate(2014, 3, 7), QTime(9, 5, 30)));
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    const QImage rest = dialog.m_PreviewBitmap;
    Show(dialog);
    Select(dialog, {QStringLiteral("photo.bmp")});
    QStringList expected = RestFacts();
    // A picture carries no study date, so the label shows the file's modification date as
    // day/month/year. A DICOM file shows its stored text instead, as in "20140307".
    expected[2] = QStringLiteral("Date : 07/03/14");
    expected[5] = SizeText(bmp);
    EXPECT_EQ(Facts(dialog), expected);
    EXPECT_FALSE(PreviewFileEnabled(dialog));
    EXPECT_EQ(dialog.PreviewedFile(), nullptr);
    // The centre lies clear of the edges, where scaling can blend colours. The tolerance of 3 per
    // channel leaves room for rounding.
    const QRgb centre = dialog.m_PreviewBitmap.pixel(64, 64);
    EXPECT_NEAR(qRed(centre), 0x30, 3);
    EXPECT_NEAR(qGreen(centre), 0x90, 3);
    EXPECT_NEAR(qBlue(centre), 0xC0, 3);

    // Without "Enable Image Preview" the button keeps the picture at rest.
    Control<QCheckBox>(dialog, 6542)->setChecked(false);
    // The file is selected anew so that the dialog handles it with the box off. Only the thumbnail
    // depends on the box; date and size are shown as before.
    Select(dialog, {QStringLiteral("photo.bmp")});
    EXPECT_EQ(Facts(dialog), expected);
    EXPECT_EQ(dialog.m_PreviewBitmap, rest);
}

TEST_F(FileDialogPreviewTest, AJpeg2000FileIsKnownByWhatFollowsTheLastDot)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    // The ramp rises by 6 per column up to 39 * 6 = 234, so it stays within a byte and never
    // wraps, and a mirrored or scrambled decode would show.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 6);
    // The intermediate files go into a subfolder so that the dialog's list doesn't show them;
    // mkpath is needed because save creates no folders.
    const QString pgm = m_Folder.filePath(QStringLiteral("work/grey.pgm"));
    QDir().mkpath(QFileInfo(pgm).path());
    ASSERT_TRUE(grey.save(pgm, "PGM"));
    const QString stream = m_Folder.filePath(QStringLiteral("work/grey.j2k"));
    QProcess encoder;  // its report stays out of the test's output
    encoder.start(QStringLiteral("opj_compress"), {QStringLiteral("-i"), pgm, QStringLiteral("-o"), stream, QStringLiteral("-n"), QStringLiteral("3")});
    // This also fails if opj_compress can't be started, so the test needs that program on the
    // search path.
    ASSERT_TRUE(encoder.waitForFinished());
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();
    // The name has two dots and capitals: taken from the first dot the ending would be "part.J2K",
    // from the last it is "J2K", which must be recognised in upper case as well.
    const QString named = Path(QStringLiteral("scan.part.J2K"));
    ASSERT_TRUE(QFile::rename(stream, named));
    SetModified(named, QDateTime(QDate(2009, 12, 31), QTime(23, 59, 0)));
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    const QImage rest = dialog.m_PreviewBitmap;
    Show(dialog);
    Select(dialog, {QStringLiteral("scan.part.J2K")});
    QStringList expected = RestFacts();
    // Day 31 can't be mistaken for a month, and at 23:59 a shift of one minute forward would
    // already give 01/01/10.
    expected[2] = QStringLiteral("Date : 31/12/09");
    expected[5] = SizeText(named);
    EXPECT_EQ(Facts(dialog), expected);
    EXPECT_NE(dialog.m_PreviewBitmap, rest);
    // The ramp runs from left to right in the thumbnail too.
    EXPECT_LT(qGray(dialog.m_PreviewBitmap.pixel(40, 64)), qGray(dialog.m_PreviewBitmap.pixel(88, 64)));
    EXPECT_FALSE(PreviewFileEnabled(dialog));
}

TEST_F(FileDialogPreviewTest, ADicomDirShowsItsTextsButNoThumbnail)
{
    ASSERT_EQ(seriesondisk::WriteCtSeries(m_Folder.path(), seriesondisk::CtSeries{}).size(), 3);
    ASSERT_TRUE(seriesondisk::WriteDicomDir(m_Folder.path()));
    const QString path = Path(QStringLiteral("DICOMDIR"));
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    const QImage rest = dialog.m_PreviewBitmap;
    Show(dialog);
    Select(dialog, {QStringLiteral("DICOMDIR")});
    ASSERT_NE(dialog.PreviewedFile(), nullptr);
    EXPECT_EQ(dialog.PreviewedFile()->m_nFileKind, 3);
    QStringList expected = RestFacts();
    // A DICOMDIR loads as a DICOM file, so the count is written as 0 where the label at rest has
    // no number.
    expected[4] = QStringLiteral("Frames : 0");
    expected[5] = SizeText(path);
    // Without frames the need is the file's size alone, the same value as ExpectedMB(path, 0).
    expected[6] = Megabytes(double(QFileInfo(path).size()) / 1048576.0);
    EXPECT_EQ(Facts(dialog), expected);
    EXPECT_EQ(dialog.m_PreviewBitmap, rest);
    // The button follows the loaded file, not the thumbnail, so it is enabled while the picture is
    // still the one at rest.
    EXPECT_TRUE(PreviewFileEnabled(dialog));
}

TEST_F(FileDialogPreviewTest, FilesThatAreNeitherOrAreGoneLeaveEverythingAtRest)
{
    WriteDicom(QStringLiteral("good.dcm"), 1, "DOE^JANE");
    WriteFile(QStringLiteral("notes.dcm"), "plain text, neither a picture nor DICOM");
    WriteFile(QStringLiteral("empty.dcm"), QByteArray());
    const QString gone = WriteFile(QStringLiteral("gone.dcm"), QByteArray());
    MCFileDialog dialog(nullptr, [] { return 1.0e6; });
    const QImage rest = dialog.m_PreviewBitmap;
    Show(dialog);
    for (const QString& name : {QStringLiteral("notes.dcm"), QStringLiteral("empty.dcm")}) {
        // The good file comes first so that there is something to reset; otherwise labels that
        // were never changed would pass as well.
        Select(dialog, {QStringLiteral("good.dcm")});
        ASSERT_TRUE(PreviewFileEnabled(dialog));
        Select(dialog, {name});
        EXPECT_EQ(Facts(dialog), RestFacts()) << name.toStdString();
        EXPECT_EQ(dialog.m_PreviewBitmap, rest);
        EXPECT_FALSE(PreviewFileEnabled(dialog));
        // The path is not cleared by a file that fails to load, so it can't be used to tell what
        // is selected now.
        EXPECT_EQ(dialog.m_strPreviewedPath, Path(QStringLiteral("good.dcm"))) << "the last header that loaded";
    }
    // Chosen, then removed before the dialog looks at it.
    Select(dialog, {QStringLiteral("gone.dcm")});
    ASSERT_TRUE(QFile::remove(gone));
    // The selection doesn't change when the file vanishes, so the handler is called directly. The
    // name stays in m_SelectedNames; only the facts and the button go back to rest.
    dialog.OnFileNameChange();
    EXPECT_EQ(dialog.m_SelectedNames, QStringList{gone});
    EXPECT_EQ(Facts(dialog), RestFacts());
    EXPECT_FALSE(PreviewFileEnabled(dialog));
}

TEST_F(FileDialogPreviewTest, ThePreviewBoxIsKeptFromOneUseToTheNext)
{
    {
        MCFileDialog dialog;
        auto* box = Control<QCheckBox>(dialog, 6542);
        EXPECT_EQ(box->text(), QStringLiteral("Enable Image Preview"));
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
    }
    // The default passed is 1, so a result of 0 proves that the value was stored. It is read after
    // the first dialog is destroyed, and the second one below must start from it.
    EXPECT_EQ(AppServices().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewIcons"), 1), 0);
    MCFileDialog dialog;
    EXPECT_FALSE(Control<QCheckBox>(dialog, 6542)->isChecked());
    EXPECT_EQ(Control<QPushButton>(dialog, 8057)->text(), QStringLiteral("Preview File..."));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open"));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // The first filter is the one in force when the dialog opens, so the tests can find .txt, .bmp
    // and extensionless files in the list.
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("All Files (*)"), QStringLiteral("DICOM Files (*.dcm)")}));
}
