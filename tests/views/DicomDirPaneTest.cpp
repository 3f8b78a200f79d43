// The DICOMDIR pane: the tree of the current series' DICOMDIR; choosing a series node opens it
// once; a study node opens nothing; the pane starts floating and hidden and can be closed.
#include "AppFixture.h"
#include "series/DicomDir.h"
#include "ui/MCTreeDicomDir.h"
#include "views/DicomDirPane.h"

#include <QDockWidget>

namespace {

class DicomDirPaneTest : public AppFixture {
protected:
    MCTreeDicomDir& Tree() { return *qobject_cast<CDicomDirPane*>(Frame().DicomDirPane()->widget())->Tree(); }
    QTreeWidgetItem* ItemAtLevel(int level, int nth)
    {
        int seen = 0;
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            if (const MCTreeDicomDirItem* r = Tree().ItemRecord(*it); r && r->level == level && seen++ == nth)
                return *it;
        return nullptr;
    }
    void Choose(QTreeWidgetItem* item)
    {
        Tree().setCurrentItem(item);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DicomDirPaneTest, ChoosingASeriesNodeOpensItOnce)
{
    Start();
    QDockWidget& dock = *Frame().DicomDirPane();
    EXPECT_TRUE(dock.isFloating());
    EXPECT_FALSE(dock.isVisible());
    EXPECT_TRUE(dock.features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_EQ(Tree().topLevelItemCount(), 0);  // no current series: empty

    const QString folder = TempPath(QStringLiteral("disc"));
    seriesondisk::CtSeries first, second;
    first.seriesUid = "1.2.3.4.6.1";
    second.seriesUid = "1.2.3.4.6.2";
    second.seriesNumber = 2;
    seriesondisk::WriteCtSeries(folder, first, QStringLiteral("S1"));
    seriesondisk::WriteCtSeries(folder, second, QStringLiteral("S2"));
    ASSERT_TRUE(seriesondisk::WriteDicomDir(folder));
    CDicomDir dir;
    dir.ReadDicomDir(folder + QLatin1Char('/'), QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(Doc().OpenSeriesFromDicomDir(dir, 0, 0, 0));
    ASSERT_EQ(Doc().GetSeriesCount(), 1);
    // The tree shows patients, studies and series of the current series' DICOMDIR, no images.
    ASSERT_NE(ItemAtLevel(3, 1), nullptr);
    EXPECT_EQ(ItemAtLevel(4, 0), nullptr);
    EXPECT_EQ(Tree().CurrentRecord()->level, 2);

    Choose(ItemAtLevel(2, 0));  // a study: nothing
    EXPECT_EQ(Doc().GetSeriesCount(), 1);
    Choose(ItemAtLevel(3, 1));
    ASSERT_EQ(Doc().GetSeriesCount(), 2);
    EXPECT_EQ(Doc().GetCurrentSeries()->GetSeriesInstanceUid(), QStringLiteral("1.2.3.4.6.2"));
    for (int round = 0; round < 2; ++round) {
        Choose(ItemAtLevel(2, 0));
        Choose(ItemAtLevel(3, 1));  // loaded already: not again
        Choose(ItemAtLevel(3, 0));
    }
    EXPECT_EQ(Doc().GetSeriesCount(), 2);
}
