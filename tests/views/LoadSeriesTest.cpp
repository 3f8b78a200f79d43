// Load Series of the series view: the Select series dialog lists the loaded series (the header
// columns of DICOM series, a note for pictures), only a DICOM row can be chosen, and the chosen
// series goes into the right-clicked tile.
#include "AppFixture.h"
#include "dialogs/CDlgImportSeries.h"
#include "dialogs/CDlgSeriesPreview.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class LoadSeriesTest : public AppFixture {
protected:
    CSeriesView& Series() { return *Frame().TabView()->SeriesView(); }
    void ShowSeriesTab()
    {
        Frame().TabView()->setCurrentIndex(1);
        QApplication::processEvents();
    }
    // A CT series whose files dcmodify gave these elements, added as an open does.
    CDicomSeries& AddModifiedSeries(const QString& name, const QStringList& assignments)
    {
        const QStringList paths = seriesondisk::WriteCtSeries(TempPath(name), seriesondisk::CtSeries{});
        QStringList arguments{QStringLiteral("-nb")};
        for (const QString& assignment : assignments)
            arguments << QStringLiteral("-i") << assignment;
        EXPECT_EQ(QProcess::execute(QStringLiteral("dcmodify"), arguments + paths), 0);
        auto series = std::make_unique<CDicomSeries>();
        EXPECT_TRUE(series->LoadFiles(paths));
        CDicomSeries& kept = *series;
        Doc().AddLoadedSeries(std::move(series), QStringLiteral("test"), QString());
        return kept;
    }
    CDicomSeries& AddPicture()
    {
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(QColor(200, 40, 10));
        const QString png = TempPath(QStringLiteral("picture.png"));
        EXPECT_TRUE(picture.save(png));
        EXPECT_TRUE(Doc().OpenImageFile(png));
        return *Doc().GetSeries(Doc().GetSeriesCount() - 1);
    }
    static QStringList Row(const QTableWidget& list, int row)
    {
        QStringList texts;
        for (int c = 0; c < list.columnCount(); ++c)
            texts << (list.item(row, c) ? list.item(row, c)->text() : QStringLiteral("<none>"));
        return texts;
    }
    static QPoint Centre(const CSeriesView& view, int tile)
    {
        const ViewRect& r = view.GetTile(tile)->m_rcTile;
        return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }
};

} // namespace

TEST_F(LoadSeriesTest, SelectSeriesListsTheSeriesAndOnlyDicomRowsCanBeChosen)
{
    Start();
    // The first series has its own acquisition date and time; the second falls back to the
    // series date and time.
    AddModifiedSeries(QStringLiteral("acquired"), {"(0008,1030)=HEAD STUDY", "(0008,0020)=20240101", "(0008,0022)=20240102",
                                                   "(0008,0032)=093000", "(0008,0021)=20240103", "(0008,0031)=101500"});
    AddModifiedSeries(QStringLiteral("series"), {"(0008,0021)=20240105", "(0008,0031)=111111"});
    AddPicture();
    CDlgImportSeries dialog(Doc());
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dlg1026"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select series"));
    QTableWidget& list = *dialog.List();
    EXPECT_EQ(list.objectName(), QStringLiteral("id4004"));
    QStringList headers;
    for (int c = 0; c < list.columnCount(); ++c)
        headers << list.horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"#", "Patient Name", "Study Description", "Study Date", "Series Description",
                                    "Acquisition Date", "Acquisition Time"}));
    EXPECT_EQ(list.columnWidth(1), 140);
    EXPECT_FALSE(list.horizontalHeader()->sectionsClickable());
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(Row(list, 0), (QStringList{"1", "FIXTURE^SERIES", "HEAD STUDY", "20240101", "FIXTURE CT", "20240102", "093000"}));
    EXPECT_EQ(Row(list, 1), (QStringList{"2", "FIXTURE^SERIES", "", "", "FIXTURE CT", "20240105", "111111"}));
    EXPECT_EQ(Row(list, 2).mid(0, 2), (QStringList{"3", "(is not a dicom file)"}));
    // Shown with nothing chosen: both buttons wait for a DICOM row.
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.m_nSelected, -1);
    EXPECT_FALSE(dialog.OpenButton()->isEnabled());
    EXPECT_FALSE(dialog.PreviewButton()->isEnabled());
    EXPECT_EQ(dialog.OpenButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(dialog.PreviewButton()->objectName(), QStringLiteral("id8001"));

    // What each selection leaves: the choice and whether Open and Preview... are enabled.
    const struct {
        std::vector<int> rows;
        int selected;
    } cases[] = {
        {{}, -1},
        {{1}, 1},
        {{2}, -1},      // the picture resets the choice
        {{0, 2}, 0},    // the first selected row decides
        {{2, 1}, 1},
        {{2}, -1},
    };
    for (const auto& c : cases) {
        list.clearSelection();
        for (int row : c.rows)
            list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(dialog.m_nSelected, c.selected) << c.rows.size() << " rows";
        EXPECT_EQ(dialog.OpenButton()->isEnabled(), c.selected >= 0);
        EXPECT_EQ(dialog.PreviewButton()->isEnabled(), c.selected >= 0);
    }

    // Preview... shows the chosen series in the series preview; without a choice nothing opens.
    RecordingPrompter prompter;
    QStringList previews;
    prompter.modal = [&](QDialog& shown) {
        auto& preview = dynamic_cast<CDlgSeriesPreview&>(shown);
        EXPECT_TRUE(preview.InitDialog());
        previews << QString::asprintf("%d frames", preview.GetCount());
        return int(IDCANCEL);
    };
    ScopedPrompter scope(prompter);
    list.selectRow(1);
    QTest::mouseClick(dialog.PreviewButton(), Qt::LeftButton);
    list.selectRow(2);
    dialog.OnBnClickedPreview();
    EXPECT_EQ(previews, QStringList{"3 frames"});
}

TEST_F(LoadSeriesTest, TheChosenSeriesGoesIntoTheRightClickedTile)
{
    Start();
    EXPECT_FALSE(Commands().State(cmd::SeriesLoadSeries).enabled) << "no series loaded";
    const int firstId = AddSeries(1, 16, 16).m_nSerialNumber;
    const int secondId = AddSeries(1, 16, 16).m_nSerialNumber;
    CSeriesView& view = Series();
    ShowSeriesTab();
    ASSERT_EQ(view.GetTileSeriesId(5), -1);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(view, 5));
    ASSERT_NE(view.ContextMenu(), nullptr);
    view.ContextMenu()->hide();
    ASSERT_TRUE(Commands().State(cmd::SeriesLoadSeries).enabled);

    int row = 0;
    int answer = IDOK;
    RecordingPrompter prompter;
    prompter.modal = [&](QDialog& dialog) {
        auto& select = dynamic_cast<CDlgImportSeries&>(dialog);
        EXPECT_TRUE(select.InitDialog());
        EXPECT_EQ(select.m_nSelected, -1);
        select.List()->selectRow(row);
        return answer;
    };
    ScopedPrompter scope(prompter);
    ASSERT_TRUE(Commands().Run(cmd::SeriesLoadSeries));
    EXPECT_EQ(view.GetTileSeriesId(5), firstId);
    EXPECT_EQ(view.GetTileSeriesId(0), firstId) << "a copy: the series stays where it was";
    EXPECT_EQ(view.GetActiveTile(), 5);
    EXPECT_EQ(Doc().GetCurrentSeries()->m_nSerialNumber, firstId);

    // Cancel changes nothing.
    row = 1;
    answer = IDCANCEL;
    ASSERT_TRUE(Commands().Run(cmd::SeriesLoadSeries));
    EXPECT_EQ(view.GetTileSeriesId(5), firstId);

    // The right click's tile, not the active one: the second series into tile 6.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(view, 6));
    view.ContextMenu()->hide();
    answer = IDOK;
    ASSERT_TRUE(Commands().Run(cmd::SeriesLoadSeries));
    EXPECT_EQ(view.GetTileSeriesId(6), secondId);
    EXPECT_EQ(view.GetTileSeriesId(5), firstId);
}
