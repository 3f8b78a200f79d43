// The file comparison: the rows and cell colours of two fixture files against a table written
// from their dumps and against dcmdump, the drill-down into sequence items and values, drops on
// the file boxes, the recent lists' slots, browsing and the report button.
#include "DcmdumpListing.h"
#include "MemoryProfile.h"
#include "RecordingPrompter.h"
#include "TestSupport.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDropFilesCombo.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "inspect/MCDlgCompareFiles.h"
#include "inspect/MCDlgCompareNumbers.h"
#include "inspect/MCDlgCompareSQ.h"
#include "inspect/MCListTags.h"
#include "inspect/TagComparisonModel.h"

#include <QColor>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>

namespace {

QString Fixture(const char* name)
{
    return testsupport::DataPath(QStringLiteral("compare/") + QLatin1String(name));
}

// Adds the save dialog to the recorded prompts. A test queues its answers in advance and
// afterwards reads what the dialog was asked with.
class ComparePrompter : public RecordingPrompter {
public:
    // The filter and the proposed name are recorded before the answer is chosen, so a cancelled
    // call leaves its trace too. An empty queue answers like a cancel, with a null string.
    QString SaveFileName(QWidget*, const QString& filter, const QString& proposed) override
    {
        saveFilters << filter;
        proposedNames << proposed;
        return saves.isEmpty() ? QString() : saves.takeFirst();
    }
    // Answers for the save dialog, taken from the front; a null string among them cancels that
    // call.
    QStringList saves;
    QStringList saveFilters;
    QStringList proposedNames;
};

const QString kLeftSection = QStringLiteral("Recent Compare List1");
const QString kRightSection = QStringLiteral("Recent Compare List2");

QStringList StoredSlots(const QString& section)
{
    QStringList slots;
    for (int slot = 1; slot <= 8; ++slot)
        slots << AppServices().GetProfileString(section, QStringLiteral("URL%1").arg(slot), QStringLiteral("<none>"));
    return slots;
}

QStringList ComboEntries(const QComboBox& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

// Gives each test its own settings in memory and its own prompter, so the recent lists start
// without entries and no real dialog has to be answered.
class CompareFilesTest : public testing::Test {
protected:
    void SetUp() override { m_pPrevious = SetAppServices(&profile); }
    // The earlier services go back before the profile member is destroyed, so the global pointer
    // does not outlive what it points to.
    void TearDown() override { SetAppServices(m_pPrevious); }
    MemoryProfile profile;
    MCAppServices* m_pPrevious = nullptr;

    // Chooses the path in the box as the user does (the entry added when missing).
    static void Choose(MCDropFilesCombo& combo, const QString& path)
    {
        // Looking the path up first keeps a repeated choice from adding a second entry.
        int index = combo.FindPath(path);
        if (index < 0)
            index = combo.AddPath(path);
        combo.setCurrentIndex(index);
        // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the signal is
        // sent by hand; without it the dialog would not hear of the choice.
        Q_EMIT combo.activated(index);
    }
    ComparePrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first.
    ScopedPrompter installed{prompter};
};

// One row of rows.txt: tag, the two value texts (null for a missing side) and the colour name.
struct ExpectedRow {
    QString tag;
    QString left;
    QString right;
    QString colour;
};

// Turns a quoted token into its text. The escapes stand for bytes, not characters, so the result
// is gathered as bytes and decoded as UTF-8 at the end: M\xc3\xbc becomes 4D C3 BC, which reads as
// "Mü". A lone dash gives a null string.
QString Unquote(const QString& token)
{
    if (token == QLatin1String("-"))
        return QString();
    QByteArray bytes = token.mid(1, token.size() - 2).toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The bound makes sure that both hex digits are there: an escape takes four characters,
        // from i to i + 3. A backslash that starts no such escape is copied as it is.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            out += char(bytes.mid(i + 2, 2).toInt(nullptr, 16));
            // Three here and one from the loop step over the four characters of the escape.
            i += 3;
        } else {
            out += bytes[i];
        }
    }
    return QString::fromUtf8(out).append(QChar(0)).chopped(1); // not null for an empty value
}

// Lines that do not fit the pattern are passed over. A file that cannot be opened gives no rows,
// which the caller's row count then reports as a failure.
std::vector<ExpectedRow> ExpectedRows()
{
    QFile file(Fixture("rows.txt"));
    std::vector<ExpectedRow> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    // A value may hold spaces, but the token ends at the next quote, so a quote within a value has
    // to be written as \x22. The fields are parted by exactly one space.
    static const QRegularExpression line(QStringLiteral(R"(^(\S+) ("[^"]*"|-) ("[^"]*"|-) (\S+)$)"));
    for (const QByteArray& text : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            rows.push_back({match.captured(1), Unquote(match.captured(2)), Unquote(match.captured(3)), match.captured(4)});
    }
    return rows;
}

// The alpha byte is cut off, so that the result compares with plain 0xRRGGBB constants.
QRgb Background(const CTagComparisonModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF;
}

QString Text(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// The model is checked twice: against the table for texts and colours, and, where dcmdump is
// installed, against its listing for the set of tags and their lengths.
TEST_F(CompareFilesTest, FixtureRowsTextsAndColoursMatchTheTableAndDcmdump)
{
    MCDlgCompareFiles dialog(nullptr);
    Choose(*dialog.LeftCombo(), Fixture("left.dcm"));
    Choose(*dialog.RightCombo(), Fixture("right.dcm"));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(dialog.ExportButton()->isEnabled());

    const std::vector<ExpectedRow> expected = ExpectedRows();
    const CTagComparisonModel& model = dialog.Model();
    // The loop below indexes the table by the model's row, so the counts have to agree before it
    // starts.
    ASSERT_EQ(model.rowCount(), int(expected.size()));
    // The fixed number catches a table and a dialog that have both lost the same rows and so would
    // still agree.
    ASSERT_EQ(model.rowCount(), 23);
    // The colour of the value cells (left, right) by the rule's name; the tag column is grey.
    const std::map<QString, std::pair<QRgb, QRgb>> colours = {
        {QStringLiteral("equal"), {0xFFFFFF, 0xFFFFFF}},     {QStringLiteral("changed"), {0xFFC0C0, 0xFFC0C0}},
        {QStringLiteral("left-only"), {0xC0FFC0, 0xFFFFFF}}, {QStringLiteral("right-only"), {0xFFFFFF, 0xC0FFFF}}};
    for (int row = 0; row < model.rowCount(); ++row) {
        const ExpectedRow& want = expected[size_t(row)];
        SCOPED_TRACE(want.tag.toStdString());
        // The table writes a tag as 0008,1140 and the model shows it as 0008, 1140, so a space is
        // added after the comma.
        EXPECT_EQ(Text(model, row, 0), QString(want.tag).replace(QLatin1Char(','), QStringLiteral(", ")));
        EXPECT_EQ(Text(model, row, 2), want.left);
        EXPECT_EQ(Text(model, row, 4), want.right);
        EXPECT_EQ(Background(model, row, 0), QRgb(0xE0E0E0));
        // at() throws for a colour name that is not in the map, so a misspelt name in the table
        // fails the test and does not pass as some default colour.
        const auto [left, right] = colours.at(want.colour);
        // Columns 1 and 2 are the left length and value, 3 and 4 the right ones; the two cells of
        // a side share a colour.
        EXPECT_EQ(Background(model, row, 1), left);
        EXPECT_EQ(Background(model, row, 2), left);
        EXPECT_EQ(Background(model, row, 3), right);
        EXPECT_EQ(Background(model, row, 4), right);
    }

    // Without the tool the test ends here, with the checks against the table already made.
    if (!testsupport::OptionalToolInstalled("dcmdump", "rows against dcmdump"))
        return;
    const std::map<QString, QString> left = testsupport::DcmdumpTopLevel(Fixture("left.dcm"));
    const std::map<QString, QString> right = testsupport::DcmdumpTopLevel(Fixture("right.dcm"));
    std::map<QString, int> rowOfTag;
    // Taking the space out again gives the tag form that the listings use as their key.
    for (int row = 0; row < model.rowCount(); ++row)
        rowOfTag[Text(model, row, 0).remove(QLatin1Char(' '))] = row;
    // Serves as a set: the zeros are not used, just the number of different tags found in either
    // file.
    std::map<QString, int> union_;
    for (const auto* listing : {&left, &right})
        for (const auto& [tag, length] : *listing)
            union_[tag] = 0;
    EXPECT_EQ(rowOfTag.size(), union_.size());
    for (const auto& [tag, row] : rowOfTag) {
        SCOPED_TRACE(tag.toStdString());
        // A tag that one file lacks must show an empty length on that side, not a zero.
        EXPECT_EQ(Text(model, row, 1), left.count(tag) ? left.at(tag) : QString());
        EXPECT_EQ(Text(model, row, 3), right.count(tag) ? right.at(tag) : QString());
    }
}

// Double-clicks a row of a comparison list as the user does: a click remembers it, the
// double-click acts on it.
void DoubleClickRow(MCListTags& list, int row)
{
    // Scrolling has to come before the position is taken, or a row further down would lie outside
    // the viewport and the click would miss it.
    const QModelIndex index = list.model()->index(row, 0);
    list.scrollTo(index);
    const QPoint centre = list.visualRect(index).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    // A failed assertion leaves this helper but not the test that called it, so the caller's own
    // checks still run.
    ASSERT_EQ(list.ClickedRow(), row);
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty()); // no row stays highlighted
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    // The double-click uses up the remembered row; -1 means that none is held.
    EXPECT_EQ(list.ClickedRow(), -1);
}

// The tag must be given as the model shows it, with a space after the comma. The first match wins,
// and -1 means that there is none.
int RowOf(const QAbstractItemModel& model, const QString& tag)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (Text(model, row, 0) == tag)
            return row;
    return -1;
}

// Follows a difference from the file level through a sequence item into the sequence nested in it,
// then opens the value comparison of a number element.
TEST_F(CompareFilesTest, DrillDownShowsTheNestedDifferences)
{
    MCDlgCompareFiles dialog(nullptr);
    dialog.resize(1100, 700);
    dialog.show();
    Choose(*dialog.LeftCombo(), Fixture("left.dcm"));
    Choose(*dialog.RightCombo(), Fixture("right.dcm"));

    QStringList opened;
    // Called in place of running each dialog. The double-click inside it opens the nested dialog,
    // which calls this hook again before the outer call has returned.
    prompter.modal = [&](QDialog& shown) {
        opened << shown.windowTitle();
        auto* sequence = qobject_cast<MCDlgCompareSQ*>(&shown);
        // The title has been added already, so a size of 1 marks the outer sequence dialog and 2
        // the nested one. Both are of the same class, and without the size they could not be told
        // apart here.
        if (sequence && opened.size() == 1) {
            EXPECT_EQ(ComboEntries(*sequence->BlockCombo()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            const CTagComparisonModel& items = sequence->Model();
            EXPECT_EQ(items.rowCount(), 2);
            for (int row = 0; row < items.rowCount(); ++row)
                EXPECT_EQ(Background(items, row, 2), QRgb(0xFFFFFF));
            // The second pair of items is chosen as a user would choose it; the signal is sent by
            // hand because setCurrentIndex() does not emit it.
            sequence->BlockCombo()->setCurrentIndex(1);
            Q_EMIT sequence->BlockCombo()->activated(1);
            // The same model is filled anew: the first pair had two rows, this one has a third for
            // the nested sequence.
            EXPECT_EQ(items.rowCount(), 3);
            const int nested = RowOf(items, QStringLiteral("0040, A170"));
            // The failure is added by hand because the ASSERT macros return without a value, while
            // this lambda has to return an int.
            if (nested < 0) {
                ADD_FAILURE() << "no row of the nested sequence";
                return IDOK;
            }
            EXPECT_EQ(Background(items, nested, 2), QRgb(0xFFC0C0));
            // The hook does not show the dialog by itself, and the click needs a laid-out list.
            sequence->show();
            DoubleClickRow(*sequence->List(), nested);
        } else if (sequence) {
            const CTagComparisonModel& codes = sequence->Model();
            EXPECT_EQ(codes.rowCount(), 2);
            EXPECT_EQ(Text(codes, 1, 0), QStringLiteral("0008, 0104"));
            // The trailing blank belongs to the stored value, as DICOM pads text to an even
            // length: "Localizer" has 9 letters and takes 10 bytes, "Scout" has 5 and takes 6.
            EXPECT_EQ(Text(codes, 1, 2), QStringLiteral("Localizer "));
            EXPECT_EQ(Text(codes, 1, 4), QStringLiteral("Scout "));
            EXPECT_EQ(Background(codes, 0, 2), QRgb(0xFFFFFF));
            EXPECT_EQ(Background(codes, 1, 4), QRgb(0xFFC0C0));
        } else if (auto* values = qobject_cast<MCDlgCompareNumbers*>(&shown)) {
            QTableWidget& list = *values->ValueList();
            EXPECT_EQ(list.rowCount(), 3);
            // The left element has three values and the right one two. The first two pairs agree,
            // yet all value cells are light red, as the colour is for the element as a whole.
            const char* const cells[3][3] = {{"1", "1", "1"}, {"2", "2", "2"}, {"3", "3", ""}};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column) {
                    EXPECT_EQ(list.item(row, column)->text(), QLatin1String(cells[row][column]));
                    EXPECT_EQ(list.item(row, column)->background().color().rgb() & 0xFFFFFF,
                              column == 0 ? QRgb(0xFFFFFF) : QRgb(0xFFC0C0));
                }
        }
        return IDOK;
    };
    DoubleClickRow(*dialog.List(), RowOf(dialog.Model(), QStringLiteral("0008, 1140")));
    // One double-click gives two titles, the outer first, because the hook itself went on to the
    // nested sequence.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Referenced Image Sequence"), QStringLiteral("Purpose of Reference Code Sequence")}));
    opened.clear();
    DoubleClickRow(*dialog.List(), RowOf(dialog.Model(), QStringLiteral("0018, 1310")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Acquisition Matrix")});
    // A string element shows no value comparison; a one-sided row has nothing to look at.
    opened.clear();
    DoubleClickRow(*dialog.List(), RowOf(dialog.Model(), QStringLiteral("0010, 0010")));
    DoubleClickRow(*dialog.List(), RowOf(dialog.Model(), QStringLiteral("0018, 1030")));
    EXPECT_TRUE(opened.isEmpty());
}

// The tooltip is asked for over the right length column, so it has to depend on the row's tag and
// not on the column holding the tag.
TEST_F(CompareFilesTest, TooltipNamesTheDictionaryTag)
{
    MCDlgCompareFiles dialog(nullptr);
    dialog.resize(1100, 700);
    dialog.show();
    Choose(*dialog.LeftCombo(), Fixture("left.dcm"));
    Choose(*dialog.RightCombo(), Fixture("right.dcm"));
    MCListTags& list = *dialog.List();
    auto textOver = [&](const QString& tag) {
        const QModelIndex index = list.model()->index(RowOf(dialog.Model(), tag), 3);
        list.scrollTo(index);
        return list.ToolTipTextAt(list.visualRect(index).center());
    };
    EXPECT_EQ(textOver(QStringLiteral("0010, 0010")), QStringLiteral("(0010, 0010), PN, Patient's Name"));
    EXPECT_EQ(textOver(QStringLiteral("0009, 1001")), QString()); // a private tag the dictionary lacks
    // This point is near the foot of the viewport, so the dialog has to be tall enough for the
    // rows to end above it.
    EXPECT_EQ(list.ToolTipTextAt(QPoint(5, list.viewport()->height() - 2)), QString()); // below the rows
}

// Gives the path back even when the copy fails, and QFile::copy does not replace an existing file,
// so a name should be used once in a folder.
QString CopyFixture(const QTemporaryDir& folder, const QString& name, const char* fixture = "left.dcm")
{
    const QString path = folder.filePath(name);
    QFile::copy(Fixture(fixture), path);
    return path;
}

// The events are sent straight to the box, so no real drag is needed. The spies are set up first
// in order to count from the very first change.
TEST_F(CompareFilesTest, ADropTakesTheFirstFileAndComparesOnce)
{
    QTemporaryDir folder;
    const QString first = CopyFixture(folder, QStringLiteral("first.dcm"));
    const QString second = CopyFixture(folder, QStringLiteral("second.dcm"));
    MCDlgCompareFiles dialog(nullptr);
    QSignalSpy changes(dialog.LeftCombo(), &MCDropFilesCombo::FileChanged);
    QSignalSpy resets(&dialog.Model(), &QAbstractItemModel::modelReset);
    QMimeData data;
    // The web address stands first to show that it is passed over: the first local file is the one
    // taken, and the second is ignored.
    data.setUrls({QUrl(QStringLiteral("https://example.org/x.dcm")), QUrl::fromLocalFile(first),
                  QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.LeftCombo(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.LeftCombo(), &drop);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(resets.count(), 2); // one comparison: emptied, then filled
    EXPECT_EQ(ComboEntries(*dialog.LeftCombo()), QStringList{first});
    EXPECT_EQ(dialog.LeftCombo()->currentText(), first);
    ASSERT_NE(dialog.LeftFile(), nullptr);
    // left.dcm alone gives 19 rows; compared with right.dcm it gives 23, so four tags are found on
    // the right side only.
    EXPECT_EQ(dialog.Model().rowCount(), 19);
    // With the right side empty: the left columns, every value cell white, export off.
    EXPECT_EQ(Background(dialog.Model(), 0, 1), QRgb(0xFFFFFF));
    EXPECT_FALSE(dialog.ExportButton()->isEnabled());

    // The same file dropped again is selected, not added twice; a drop without a local file is
    // refused.
    QCoreApplication::sendEvent(dialog.LeftCombo(), &drop);
    EXPECT_EQ(ComboEntries(*dialog.LeftCombo()), QStringList{first});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.dcm"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.LeftCombo(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Nine files are chosen for eight slots, so the first one has to give way. Closing the first
// dialog and opening another then shows what was kept in the settings.
TEST_F(CompareFilesTest, RecentListsKeepTheirSlots)
{
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 1; i <= 9; ++i)
        paths << CopyFixture(folder, QStringLiteral("f%1.dcm").arg(i));
    {
        MCDlgCompareFiles dialog(nullptr);
        for (const QString& path : paths)
            Choose(*dialog.LeftCombo(), path);
        // The ninth drops slot 0 and goes to URL8.
        EXPECT_EQ(StoredSlots(kLeftSection), paths.mid(1));
        // A path held already changes nothing.
        Choose(*dialog.LeftCombo(), paths[4]);
        // The chosen path is f5, held in URL4. It stays there and is not moved to the end as the
        // latest choice.
        EXPECT_EQ(StoredSlots(kLeftSection), paths.mid(1));
    }
    // The next dialog lists slot 7 first; a file deleted meanwhile is said, and leaves the list
    // and the settings, the later entries moving up.
    QFile::remove(paths[3]);
    // The file removed just before, f4, is still listed by this dialog: its absence comes out when
    // it is chosen.
    MCDlgCompareFiles dialog(nullptr);
    QStringList listed = paths.mid(1);
    // The box shows the slots backwards, from f9 in URL8 down to f2 in URL1.
    std::reverse(listed.begin(), listed.end());
    EXPECT_EQ(ComboEntries(*dialog.LeftCombo()), listed);
    // Listing the recent files selects and loads none of them.
    EXPECT_EQ(dialog.LeftCombo()->currentIndex(), -1);
    EXPECT_EQ(dialog.Model().rowCount(), 0);
    Choose(*dialog.LeftCombo(), paths[3]);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The file could not be found    ")});
    EXPECT_EQ(prompter.icons, std::vector<MessageIcon>{MessageIcon::Stop});
    QStringList remaining = paths.mid(1);
    remaining.removeAll(paths[3]);
    EXPECT_EQ(StoredSlots(kLeftSection), remaining + QStringList{QString()});
    EXPECT_EQ(dialog.LeftCombo()->count(), 7);
    EXPECT_EQ(dialog.LeftCombo()->currentIndex(), -1);
    EXPECT_EQ(dialog.LeftFile(), nullptr);
}

// Needs a file system that tells A.dcm from a.dcm. On one that does not, the second copy would
// fail because its target exists already.
TEST_F(CompareFilesTest, PathsDifferingInCaseAreTwoFiles)
{
    QTemporaryDir folder;
    const QString upper = CopyFixture(folder, QStringLiteral("A.dcm"), "left.dcm");
    const QString lower = CopyFixture(folder, QStringLiteral("a.dcm"), "right.dcm");
    MCDlgCompareFiles dialog(nullptr);
    // Each browse takes the next of these answers; the third goes back to a file that is already
    // in the box.
    prompter.files = QStringList{upper, lower, upper};
    dialog.OnBrowseLeft();
    dialog.OnBrowseLeft();
    EXPECT_EQ(ComboEntries(*dialog.LeftCombo()), (QStringList{upper, lower}));
    EXPECT_EQ(dialog.LeftCombo()->currentText(), lower);
    // The two names hold different fixtures, so the patient's name proves that the second file was
    // loaded and not the first one again. The value is decoded as Latin-1, which ISO_IR 100 names.
    EXPECT_EQ(dialog.LeftFile()->FindTag(0x0010, 0x0010)->FormatTagValue(QStringLiteral("ISO_IR 100")),
              QStringLiteral("M\u00fcller^Grete"));
    EXPECT_EQ(StoredSlots(kLeftSection).mid(0, 2), (QStringList{upper, lower}));
    // Browsing to a file the box holds selects that entry.
    dialog.OnBrowseLeft();
    EXPECT_EQ(ComboEntries(*dialog.LeftCombo()), (QStringList{upper, lower}));
    EXPECT_EQ(dialog.LeftCombo()->currentText(), upper);
    EXPECT_EQ(prompter.filters.first(), QStringLiteral("All Files (*.*)|*.*||"));
}

// The picks are made in the order b, a, C. The box lists a, b, C, so it sorts without regard to
// case: by character code the capital C would come first.
TEST_F(CompareFilesTest, TheRightBoxSortsAndANonDicomFileGivesAnEmptySide)
{
    QTemporaryDir folder;
    const QString b = CopyFixture(folder, QStringLiteral("b.dcm"));
    const QString a = CopyFixture(folder, QStringLiteral("a.dcm"));
    const QString picture = folder.filePath(QStringLiteral("C.txt"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a DICOM file at all");
    }
    MCDlgCompareFiles dialog(nullptr);
    prompter.files = QStringList{b, a, picture};
    dialog.OnBrowseRight();
    dialog.OnBrowseRight();
    dialog.OnBrowseRight();
    EXPECT_EQ(ComboEntries(*dialog.RightCombo()), (QStringList{a, b, picture}));
    EXPECT_TRUE(prompter.messages.isEmpty());
    // A file that is not DICOM leaves the side empty without a message, although its path stays in
    // the box.
    EXPECT_EQ(dialog.RightFile(), nullptr);
    EXPECT_EQ(dialog.Model().rowCount(), 0);
    // The settings keep the order of choice, b before a, and not the sorted one. The text file
    // takes no slot: the third is empty.
    EXPECT_EQ(StoredSlots(kRightSection).mid(0, 3), (QStringList{b, a, QString()}));
}

TEST_F(CompareFilesTest, TheSameFileOnBothSidesIsWhiteThroughout)
{
    MCDlgCompareFiles dialog(nullptr);
    Choose(*dialog.LeftCombo(), Fixture("left.dcm"));
    Choose(*dialog.RightCombo(), Fixture("left.dcm"));
    ASSERT_EQ(dialog.Model().rowCount(), 19);
    for (int row = 0; row < dialog.Model().rowCount(); ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(Background(dialog.Model(), row, column), QRgb(0xFFFFFF)) << row;
}

TEST_F(CompareFilesTest, ExportWritesTheReportOrSaysItCannot)
{
    QTemporaryDir folder;
    MCDlgCompareFiles dialog(nullptr);
    Choose(*dialog.LeftCombo(), Fixture("left.dcm"));
    Choose(*dialog.RightCombo(), Fixture("right.dcm"));
    const QString target = folder.filePath(QStringLiteral("report"));
    // Three answers for three exports: a name without an extension, a path in a folder that does
    // not exist, and a cancel.
    prompter.saves = QStringList{target, folder.filePath(QStringLiteral("missing/report.html")), QString()};
    dialog.OnExportToHtml();
    EXPECT_EQ(prompter.saveFilters.first(), QStringLiteral("HTML File (*.html)|*.html||"));
    EXPECT_EQ(prompter.proposedNames.first(), QStringLiteral("comparison.html"));
    // The chosen name had no extension, so the report is expected under that name with .html
    // added.
    QFile written(target + QStringLiteral(".html"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Left File: " + Fixture("left.dcm").toUtf8()));
    EXPECT_TRUE(prompter.messages.isEmpty());
    dialog.OnExportToHtml();
    // The folder in the chosen path is not created for the report; the export fails with this
    // message.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("The file cannot be created    ")});
    dialog.OnExportToHtml(); // cancelled: nothing
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(CompareFilesTest, TemplatePlacesAndNames)
{
    MCDlgCompareFiles dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compare Files"));
    // The controls are found by the object names that ControlName makes from their ids, so a
    // changed id or name shows up here.
    for (int id : {33067, 33333, 33068, 33334, 33042, 33311, 1, 33301})
        EXPECT_NE(dialog.findChild<QWidget*>(ControlName(id)), nullptr) << id;
    EXPECT_EQ(dialog.findChild<QPushButton*>(ControlName(33311))->text(), QStringLiteral("Export to HTML file..."));
    // No file has been chosen yet, so there is nothing to export.
    EXPECT_FALSE(dialog.ExportButton()->isEnabled());
    const QAbstractItemModel& model = dialog.Model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // The two pairs of Length and Value are the left and right sides. Other tests here read the
    // cells by these column numbers, so a change of order would break them too.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Tag"), QStringLiteral("Length"), QStringLiteral("Value"),
                                    QStringLiteral("Length"), QStringLiteral("Value")}));
}

} // namespace
