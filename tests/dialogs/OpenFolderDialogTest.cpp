// The Open Folder dialog on files that dump2dcm made (tests/data/make_dicomdir_fixtures.sh),
// laid out flat in one folder with one more in a sub-folder: the scan lists the studies and
// series of the fixture table, files in sub-folders left out; Open hands the rows' series to the
// opener and keeps the dialog open; the copies are byte-identical under a DICOMDIR that dcmdump
// and dciodvfy accept, a destination that is the source under another spelling is refused, a
// copy that fails stops there and harms nothing; Create DICOMDIR writes the folder's.
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "TestSupport.h"

#include "dialogs/CDlgOpenFolder.h"
#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/DicomDirOpener.h"
#include "dialogs/ReportWindow.h"
#include "pixel/DicomFile.h"
#include "series/DicomDir.h"
#include "ui/AppServices.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The static local makes the script run at most once per process; every test of the fixture class
// copies from the same tree.
const testsupport::MadeFixtures& Fixtures()
{
    static const testsupport::MadeFixtures made =
        testsupport::MakeFixtures(QStringLiteral("make_dicomdir_fixtures.sh"), QStringLiteral("orvek-openfolder"));
    return made;
}

// The fixture files by their path in the tree, and the name each gets in the flat folder: the
// first patient's files first, so the tree's creation order is known.
const struct {
    const char* tree;
    // A slash puts the file one level down. SetUp makes that folder before copying, and the Create
    // DICOMDIR test uses the slash to leave the file out of its expected list. The names are in
    // sorted order, which that test relies on too.
    const char* flat;
} kLayout[] = {
    {"PAT1/STU1/SER10/IM1", "A01"}, {"PAT1/STU1/SER10/IM2", "A02"}, {"PAT1/STU1/SER10/IM3", "A03"},
    {"PAT1/STU1/SER2/IM1", "A04"},  {"PAT1/STU1/SER9/IM1", "A05"},  {"PAT1/STU2/A/B/IM1", "A06"},
    {"PAT1/STU2/A/B/IM2", "A07"},   {"IMG0", "B01"},                {"PAT2/IM1", "B02"},
    {"PAT2/IM2", "B03"},            {"PAT2/SUB/IM3", "SUB/B04"},  // in a sub-folder: never listed
};

// Stands in for the real opener and writes down what the dialog asks for, so no image is loaded.
// An opening is kept as patient/study/series indexes, and the description looked up with them
// shows whether they lead to the intended record.
class RecordingOpener : public MCDicomDirOpener {
public:
    void OpenSeries(const CDicomDir& dicomDir, int patient, int study, int series) override
    {
        opened << QString::asprintf("%d/%d/%d", patient, study, series);
        const CDicomDirSeries* record = dicomDir.GetSeries(uint32_t(patient), uint32_t(study), uint32_t(series));
        // Indexes that lead to no record leave an empty description, which keeps both lists the
        // same length and makes the comparison fail instead of crashing.
        descriptions << (record ? record->GetSeriesDescription() : QString());
        if (during)
            during();
    }
    QStringList opened;
    QStringList descriptions;
    std::function<void()> during;  // runs inside each opening, as the document's pumps would
};

// Joins the cells of each row with bars so that a whole table can be compared at once. A cell
// without an item becomes a question mark, which sets it apart from a cell whose text is empty.
QStringList RowTexts(QTableWidget& list)
{
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << (list.item(r, c) ? list.item(r, c)->text() : QStringLiteral("?"));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Puts the column width after each title, as in "Files 40", so one comparison covers both.
QStringList Headers(QTableWidget& list)
{
    QStringList titles;
    for (int c = 0; c < list.columnCount(); ++c)
        titles << list.horizontalHeaderItem(c)->text() + QString::asprintf(" %d", list.columnWidth(c));
    return titles;
}

// Acts as a user's choice in the combo box: setCurrentIndex alone emits no activated signal, so it
// is emitted here. The mode doubles as the index of the entry.
void ChooseMode(QDialog& dialog, int mode)
{
    QComboBox* combo = Control<QComboBox>(dialog, 5002);
    combo->setCurrentIndex(mode);
    Q_EMIT combo->activated(mode);
}

void SelectRow(QDialog& dialog, int row)
{
    Control<QTableWidget>(dialog, 4001)->selectRow(row);
}

bool Enabled(QDialog& dialog, int id)
{
    return Control<QPushButton>(dialog, id)->isEnabled();
}

// Runs a program; its standard output and errors, the exit code in *code.
QString RunTool(const QString& program, const QStringList& args, int* code)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that doesn't start, or runs longer than 60 seconds, leaves *code untouched.
    // Callers set it to -1 beforehand, so that their check for 0 fails as well.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run";
        return QString();
    }
    *code = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
// failed but goes on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that can't be opened reads as empty, just like a file of no length, so a check for
// absence has to use QFile::exists.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file IDs of folder/DICOMDIR as dcmdump reads them, after checking that dcmdump and
// dciodvfy accept the file.
QStringList CheckedFileIds(const QString& folder)
{
    // The folder must end in a slash, as the paths from Folder do, because the name is simply
    // appended.
    const QString path = folder + QStringLiteral("DICOMDIR");
    int code = -1;
    const QString dump = RunTool(QStringLiteral("dcmdump"), {QStringLiteral("-q"), path}, &code);
    EXPECT_EQ(code, 0) << dump.toStdString();
    const QString verdict = RunTool(QStringLiteral("dciodvfy"), {path}, &code);
    // The verdict is judged by the printed text, not by the exit code: the tool must have
    // recognised a directory file and must not have printed an error.
    EXPECT_TRUE(verdict.contains(QLatin1String("BasicDirectory"))) << verdict.toStdString();
    EXPECT_FALSE(verdict.contains(QLatin1String("Error"))) << verdict.toStdString();
    QStringList ids;
    // Takes the bracketed value of each File ID line, so "(0004,1500) CS [A01]" gives A01. The
    // multiline option lets ^ match at every line of the dump, and the leading \s* allows for its
    // indentation.
    static const QRegularExpression id(QStringLiteral(R"(^\s*\(0004,1500\) CS \[([^\]]*)\])"),
                                       QRegularExpression::MultilineOption);
    for (auto match = id.globalMatch(dump); match.hasNext();)
        ids << match.next().captured(1);
    // Sorted, so that callers can compare with a list in name order whatever order the records
    // have in the file.
    ids.sort();
    return ids;
}

// Gives each test its own flat folder, a prompter that answers pickers and messages, and an opener
// that only records. Tests queue their destination folders in the prompter, then call RunDialog
// with the steps to take while the dialog is open, and check the recordings afterwards.
class OpenFolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before any check that can end SetUp early, because GoogleTest runs TearDown even
        // then and it needs a folder to go back to.
        m_strPreviousFolder = QDir::currentPath();
        REQUIRE_MADE_FIXTURES(Fixtures());
        REQUIRE_TOOLS("dcmdump", "dciodvfy", "cmp");
        ASSERT_TRUE(m_Work.isValid());
        m_strFlat = m_Work.filePath(QStringLiteral("flat"));
        ASSERT_TRUE(QDir().mkpath(m_strFlat + QStringLiteral("/SUB")));
        for (const auto& file : kLayout)
            ASSERT_TRUE(QFile::copy(Fixtures().Path(QStringLiteral("tree/") + QLatin1String(file.tree)),
                                    m_strFlat + QLatin1Char('/') + QLatin1String(file.flat)))
                << file.tree;
        // A recognisable value, by which a test can tell whether the dialog has changed the
        // setting or left it alone.
        AppServices().WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Open Folder Path"), QStringLiteral("/kept/"));
    }
    // Opening a series changes the current folder to the flat one. Going back here keeps the next
    // test from starting in a folder that is removed with m_Work.
    void TearDown() override { QDir::setCurrent(m_strPreviousFolder); }

    // Makes the folder if needed and returns its path with a trailing slash, so callers can append
    // a file name directly.
    QString Folder(const QString& name)
    {
        const QString path = m_Work.filePath(name) + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }
    QString Setting()
    {
        return AppServices().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Open Folder Path"), QString());
    }
    // Opens the dialog on the flat folder through the picker and runs body while it is shown.
    int RunDialog(const std::function<void(QDialog&)>& body)
    {
        // The flat folder goes in front of the destinations a test has queued, as the dialog's
        // first picker asks for the folder to scan and the copy pickers come later.
        m_Prompter.folders.prepend(m_strFlat);
        m_Prompter.modal = [this, body](QDialog& d) {
            // The series preview opened from the dialog: what it shows, then closed.
            if (auto* preview = qobject_cast<CDlgSeriesPreview*>(&d)) {
                EXPECT_TRUE(preview->InitDialog());
                m_Previews << QString::asprintf("%d images, shows %s", preview->GetCount(),
                                                preview->GetFile() ? qPrintable(preview->GetFile()->GetFileName()) : "nothing");
                return IDCANCEL;
            }
            body(d);
            // Closes the dialog after the body, so a body must leave it open. The result the
            // caller gets comes from this click.
            Click(d, 2);
            return d.result();
        };
        CDlgOpenFolder dialog(QString(), m_Opener);
        return dialog.DoModal();
    }

    QTemporaryDir m_Work;
    QString m_strFlat;
    QString m_strPreviousFolder;
    RecordingPrompter m_Prompter;
    // Declared after m_Prompter, so it is destroyed first and the prompter is uninstalled while it
    // still exists.
    ScopedPrompter m_Installed{m_Prompter};
    RecordingOpener m_Opener;
    QStringList m_Previews;
};

} // namespace

TEST_F(OpenFolderDialogTest, TheScanListsTheStudiesAndSeriesOfTheFilesDirectlyInTheFolder)
{
    const int result = RunDialog([this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Open Study/Series"));
        // While the dialog is open the setting holds the default folder. The scanned folder is
        // stored only on closing, which is checked after RunDialog.
        EXPECT_EQ(Setting(), CDlgOpenFolder::DefaultFolder()) << "while the dialog is open";
        // This ASSERT leaves only the lambda; RunDialog still clicks Close, so the dialog ends
        // properly.
        ASSERT_NE(ReportWindow(), nullptr) << "the scan showed the report window";
        EXPECT_FALSE(ReportWindow()->isVisible());
        QTableWidget* list = Control<QTableWidget>(d, 4001);
        EXPECT_EQ(Control<QComboBox>(d, 5002)->currentText(), QStringLiteral(" Study"));
        EXPECT_EQ(Headers(*list), (QStringList{QStringLiteral("Patient Name 170"), QStringLiteral("Study Description 120"),
                                               QStringLiteral("Study Date 80"), QStringLiteral("Number of series 120")}));
        // The last column counts series, not files: CHEST has five files in three series. HEAD's
        // two series come from B01 to B03 alone.
        EXPECT_EQ(RowTexts(*list), (QStringList{QStringLiteral("DOE^JOHN|CHEST|20220101|3"),
                                                QStringLiteral("DOE^JOHN|ABDOMEN|20220202|1"),
                                                QStringLiteral("ROE^JANE|HEAD|20230105|2")}));
        // Nothing chosen yet: only Create DICOMDIR, as the scan found files.
        EXPECT_FALSE(Enabled(d, 1));
        EXPECT_FALSE(Enabled(d, 8001));
        EXPECT_FALSE(Enabled(d, 8003));
        EXPECT_TRUE(Enabled(d, 8006));
        // A selected study can be opened and copied, but Preview needs one series and stays
        // disabled until a series row is chosen.
        SelectRow(d, 1);
        EXPECT_TRUE(Enabled(d, 1));
        EXPECT_TRUE(Enabled(d, 8003));
        EXPECT_FALSE(Enabled(d, 8001)) << "no preview of a study";

        // The same scan by series, in series-number order within each study; the file in SUB
        // is not counted.
        ChooseMode(d, CDlgOpenFolder::SeriesMode);
        EXPECT_EQ(Headers(*list).last(), QStringLiteral("Files 40"));
        EXPECT_EQ(Headers(*list).size(), 6);
        // LUNG comes last in CHEST although its files A01 to A03 come first by name, so the rows
        // can't simply follow the file order. AX T1 counts the two files B01 and B02.
        EXPECT_EQ(RowTexts(*list), (QStringList{QStringLiteral("DOE^JOHN|CHEST|20220101|SCOUT|CT|1"),
                                                QStringLiteral("DOE^JOHN|CHEST|20220101|MEDIAST|CT|1"),
                                                QStringLiteral("DOE^JOHN|CHEST|20220101|LUNG|CT|3"),
                                                QStringLiteral("DOE^JOHN|ABDOMEN|20220202|ABD|CT|2"),
                                                QStringLiteral("ROE^JANE|HEAD|20230105|AX T1|MR|2"),
                                                QStringLiteral("ROE^JANE|HEAD|20230105|SAG T2|MR|1")}));
        EXPECT_FALSE(Enabled(d, 1)) << "no row is selected after the refill";
        EXPECT_FALSE(Enabled(d, 8003));
        EXPECT_FALSE(Enabled(d, 8001));
        EXPECT_TRUE(Enabled(d, 8006));
        // Preview... shows the chosen series record: LUNG's three files, the first by instance number.
        SelectRow(d, 2);
        EXPECT_TRUE(Enabled(d, 8001));
        // The preview is a second modal dialog inside this one. It reaches the same handler in
        // RunDialog, which notes what it shows in m_Previews and cancels it.
        Click(d, 8001);
        EXPECT_EQ(d.result(), 0) << "still open";
        // Going back to studies must give the three rows again; no second folder picker may
        // appear, as the captions checked below show.
        ChooseMode(d, CDlgOpenFolder::StudyMode);
        EXPECT_EQ(list->rowCount(), 3);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_Prompter.captions, QStringList{QStringLiteral("Select folder:")});
    EXPECT_EQ(Setting(), m_strFlat + QLatin1Char('/'));  // closing keeps the scanned folder
    EXPECT_TRUE(m_Opener.opened.isEmpty());
    // A02 is shown, not A01, because the instance numbers put LUNG's files in the order A02, A03,
    // A01.
    EXPECT_EQ(m_Previews, QStringList{QStringLiteral("3 images, shows A02")});
}

// Builds the dialog itself, since RunDialog would queue a folder. With none queued the picker
// counts as cancelled, so DoModal must return -1 without ever showing the dialog.
TEST_F(OpenFolderDialogTest, ACancelledPickerEndsTheDialogAndKeepsTheSetting)
{
    bool shown = false;
    m_Prompter.modal = [&shown](QDialog&) {
        shown = true;
        return IDCANCEL;
    };
    CDlgOpenFolder dialog(QString(), m_Opener);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Setting(), QStringLiteral("/kept/"));
}

TEST_F(OpenFolderDialogTest, AFolderWithoutDicomFilesLeavesEveryActionDisabled)
{
    const QString empty = Folder(QStringLiteral("nothing"));
    // The extension suggests DICOM but the content isn't, so a scan that went by names would list
    // this file.
    WriteBytes(empty + QStringLiteral("junk.dcm"), "not DICOM");
    m_Prompter.folders = {empty};
    m_Prompter.modal = [](QDialog& d) {
        EXPECT_EQ(Control<QTableWidget>(d, 4001)->rowCount(), 0);
        for (const int id : {1, 8001, 8003, 8006})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // Create DICOMDIR on such a folder (had it been enabled) writes nothing.
        static_cast<CDlgOpenFolder&>(d).OnBnClickedCreateDicomDir();
        Click(d, 2);
        return d.result();
    };
    CDlgOpenFolder dialog(QString(), m_Opener);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The single message comes from calling the handler directly; a click on the disabled button
    // would have done nothing.
    EXPECT_EQ(m_Prompter.messages, QStringList{QStringLiteral("Cannot create DICOMDIR   ")});
    EXPECT_FALSE(QFile::exists(empty + QStringLiteral("DICOMDIR")));
}

TEST_F(OpenFolderDialogTest, OpenHandsTheRowsSeriesOverAndTheDialogStaysOpen)
{
    // Counts the openings during which the click on Close took effect; it must stay 0.
    int closedDuringOpen = 0;
    RunDialog([this, &closedDuringOpen](QDialog& d) {
        auto& dialog = static_cast<CDlgOpenFolder&>(d);
        // While a study or a series opens, Close, Copy and Preview are ignored.
        m_Opener.during = [&] {
            // Runs inside OpenSeries, while the dialog is still busy. Copy and Preview are called
            // as handlers, so their own busy check is tested and not just the state of their
            // buttons. The lambda holds references to locals of this body, so nothing may be
            // opened after the body returns.
            Click(d, 2);
            closedDuringOpen += d.result() != 0 ? 1 : 0;
            dialog.OnBnClickedCopyToFolder();
            dialog.OnBnClickedPreview();
        };
        SelectRow(d, 0);
        // A study row opens its series one after the other: CHEST gives 0/0/0, 0/0/1 and 0/0/2, in
        // the order the series list shows them.
        Click(d, 1);
        EXPECT_EQ(d.result(), 0) << "still open";
        EXPECT_EQ(m_Opener.opened, (QStringList{QStringLiteral("0/0/0"), QStringLiteral("0/0/1"), QStringLiteral("0/0/2")}));
        EXPECT_EQ(m_Opener.descriptions, (QStringList{QStringLiteral("SCOUT"), QStringLiteral("MEDIAST"), QStringLiteral("LUNG")}));
        EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_strFlat + QLatin1Char('/'));
        // Both lists are emptied so that the next checks see only what the series mode opens.
        m_Opener.opened.clear();
        m_Opener.descriptions.clear();
        ChooseMode(d, CDlgOpenFolder::SeriesMode);
        // A row number isn't a series index and has to be mapped back. Row 3 is ABD, the only
        // series of the first patient's second study, hence 0/1/0; row 5 is SAG T2, the second
        // series of the second patient, hence 1/0/1.
        for (const int row : {3, 5}) {
            SelectRow(d, row);
            dialog.accept();  // Enter
        }
        EXPECT_EQ(m_Opener.opened, (QStringList{QStringLiteral("0/1/0"), QStringLiteral("1/0/1")}));
        EXPECT_EQ(m_Opener.descriptions, (QStringList{QStringLiteral("ABD"), QStringLiteral("SAG T2")}));
        EXPECT_EQ(d.result(), 0);
    });
    EXPECT_EQ(closedDuringOpen, 0);
    EXPECT_TRUE(m_Previews.isEmpty()) << "no preview while busy";
    // The only caption is that of the picker at the start, so the copy handler returned before
    // asking for a destination.
    EXPECT_TRUE(m_Prompter.captions == QStringList{QStringLiteral("Select folder:")}) << "no copy picker while busy";
}

TEST_F(OpenFolderDialogTest, CopiesAreByteIdenticalUnderADicomDirTheToolkitsAccept)
{
    const QString destination = Folder(QStringLiteral("copy"));
    WriteBytes(destination + QStringLiteral("OLD.TXT"), "kept");
    // One entry for each copy, both to the same folder, so the second has to add to what the first
    // left there.
    m_Prompter.folders = {destination, destination};
    m_Prompter.answer = IDNO;  // the second copy finds its file there and keeps it
    RunDialog([](QDialog& d) {
        SelectRow(d, 0);  // CHEST: three series, five files
        Click(d, 8003);
        ChooseMode(d, CDlgOpenFolder::SeriesMode);
        SelectRow(d, 4);  // AX T1: B01 and B02
        Click(d, 8003);
    });
    // mid(1) skips the caption of the picker that chose the scanned folder. Captions and messages
    // are compared letter for letter, trailing spaces included.
    EXPECT_EQ(m_Prompter.captions.mid(1), QStringList(2, QStringLiteral("Coping the selected series to the folder:")));
    EXPECT_EQ(m_Prompter.messages, (QStringList{QStringLiteral("The study was copied successfully   "),
                                                QStringLiteral("The series was copied successfully   ")}));
    EXPECT_EQ(m_Prompter.icons, std::vector<MessageIcon>(2, MessageIcon::Information));
    const QStringList copied = {QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03"), QStringLiteral("A04"),
                                QStringLiteral("A05"), QStringLiteral("B01"), QStringLiteral("B02")};
    for (const QString& name : copied) {
        int code = -1;
        // cmp exits with 0 only when both files have the same bytes; a missing copy gives another
        // code and fails too.
        RunTool(QStringLiteral("cmp"), {m_strFlat + QLatin1Char('/') + name, destination + name}, &code);
        EXPECT_EQ(code, 0) << name.toStdString();
    }
    // After the second copy the DICOMDIR must still list A01 to A05 from the first one beside B01
    // and B02. OLD.TXT holds no DICOM data and must not appear.
    EXPECT_EQ(CheckedFileIds(destination), copied);  // every file ID names a copy
    EXPECT_EQ(Bytes(destination + QStringLiteral("OLD.TXT")), QByteArray("kept"));
}

TEST_F(OpenFolderDialogTest, TheSourceFolderUnderAnotherSpellingIsRefused)
{
    // The source is offered in three spellings: through a symbolic link, with a ".." step and as
    // the plain path. A comparison of the path strings would catch only the last.
    const QString link = m_Work.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(m_strFlat, link));
    const QString dotted = m_Work.path() + QStringLiteral("/flat/../flat");
    const QByteArray before = Bytes(m_strFlat + QStringLiteral("/A01"));
    m_Prompter.folders = {link, dotted, m_strFlat + QLatin1Char('/')};
    // Answers yes to any question about replacing, so if the folders weren't recognised as the
    // same, the copy would go ahead onto its own source and the checks below would notice.
    m_Prompter.answer = IDYES;
    RunDialog([](QDialog& d) {
        SelectRow(d, 0);
        for (int i = 0; i < 3; ++i)
            Click(d, 8003);
    });
    EXPECT_EQ(m_Prompter.messages, QStringList(3, QStringLiteral("The source and the destination folders are the same    ")));
    EXPECT_EQ(m_Prompter.icons, std::vector<MessageIcon>(3, MessageIcon::Stop));
    EXPECT_EQ(Bytes(m_strFlat + QStringLiteral("/A01")), before);
    // The refusal has to come before any writing, so the source folder must not have gained a
    // DICOMDIR.
    EXPECT_FALSE(QFile::exists(m_strFlat + QStringLiteral("/DICOMDIR")));
}

TEST_F(OpenFolderDialogTest, ACopyThatFailsStopsAndHarmsNothing)
{
    // LUNG's files go in instance-number order, A02, A03, A01; A03's destination is a folder,
    // which no copy can replace.
    const QString destination = Folder(QStringLiteral("partly"));
    // The inner folder keeps A03 from being empty, so a plain removal of the directory can't clear
    // the way for the copy either.
    ASSERT_TRUE(QDir().mkpath(destination + QStringLiteral("A03/inside")));
    WriteBytes(destination + QStringLiteral("OLD.TXT"), "kept");
    m_Prompter.folders = {destination};
    // With yes the copy gets past the question about A03 and reaches the real failure; a no would
    // only test keeping the existing entry.
    m_Prompter.answer = IDYES;
    RunDialog([](QDialog& d) {
        ChooseMode(d, CDlgOpenFolder::SeriesMode);
        SelectRow(d, 2);  // LUNG
        Click(d, 8003);
    });
    // A02 is copied without a question because nothing is in its way. A03 brings the question and
    // then the failure, and the closing message must not claim success.
    EXPECT_EQ(m_Prompter.messages, (QStringList{QStringLiteral("The file A03 already exists.   \nReplace the existing file?"),
                                                QStringLiteral("Some files were not copied   ")}));
    EXPECT_EQ(m_Prompter.icons.back(), MessageIcon::Stop);
    // The file copied before the failure stays and is complete; the copy isn't rolled back.
    EXPECT_EQ(Bytes(destination + QStringLiteral("A02")), Bytes(m_strFlat + QStringLiteral("/A02")));
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral("A01"))) << "nothing is copied after a failure";
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("A03/inside")).isDir());
    EXPECT_EQ(Bytes(destination + QStringLiteral("OLD.TXT")), QByteArray("kept"));
    // A set of copies that broke off gets no DICOMDIR, which would describe an incomplete series.
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral("DICOMDIR")));
}

TEST_F(OpenFolderDialogTest, CopiesWhoseDicomDirCannotBeWrittenAreNotReportedAsDone)
{
    const QString destination = Folder(QStringLiteral("blocked"));
    // A folder that isn't empty takes the name DICOMDIR, so the image files can be copied but the
    // directory file can't be written.
    ASSERT_TRUE(QDir().mkpath(destination + QStringLiteral("DICOMDIR/inside")));
    m_Prompter.folders = {destination};
    RunDialog([](QDialog& d) {
        SelectRow(d, 2);  // HEAD
        Click(d, 8003);
    });
    // The failure is the only message: success may be reported only once the DICOMDIR is written
    // too. The copies themselves stay in place.
    EXPECT_EQ(m_Prompter.messages, QStringList{QStringLiteral("Cannot create DICOMDIR   ")});
    EXPECT_EQ(Bytes(destination + QStringLiteral("B02")), Bytes(m_strFlat + QStringLiteral("/B02")));
}

TEST_F(OpenFolderDialogTest, CreateDicomDirWritesTheScannedFolders)
{
    // No row is selected first, because this action works on the whole scanned folder and not on a
    // chosen study or series.
    RunDialog([](QDialog& d) { Click(d, 8006); });
    EXPECT_EQ(m_Prompter.messages, QStringList{QStringLiteral("The DICOMDIR was created successfully   ")});
    EXPECT_EQ(m_Prompter.icons, std::vector<MessageIcon>{MessageIcon::Information});
    QStringList expected;
    // The expected IDs are the layout's flat names without a slash, A01 to A07 and B01 to B03.
    // They are already in sorted order, as CheckedFileIds returns them.
    for (const auto& file : kLayout)
        if (!QByteArray(file.flat).contains('/'))
            expected << QString::fromLatin1(file.flat);
    EXPECT_EQ(CheckedFileIds(m_strFlat + QLatin1Char('/')), expected);  // SUB's file left out
}
