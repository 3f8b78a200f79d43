// The road to the series preview from File > Open Series: Preview Series... shows the chosen
// series record's images, and a double click in its header list opens the application's
// read-only viewers (the number list for a binary number, nothing for a name).
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "ui/CommandIds.h"
#include "ui/DialogTemplate.h"

#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

class SeriesPreviewRoadsTest : public AppFixture {};

void DoubleClickRow(QDialog& dialog, const QString& tag)
{
    auto* list = Control<QTableWidget>(dialog, 4000);
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 0)->text() == tag) {
            list->selectRow(row);
            Q_EMIT list->cellDoubleClicked(row, 0);
            return;
        }
    }
    ADD_FAILURE() << "no row " << tag.toStdString();
}

} // namespace

TEST_F(SeriesPreviewRoadsTest, PreviewSeriesShowsTheChosenRecordAndItsHeaderViewers)
{
    const QString folder = TempPath(QStringLiteral("study"));
    ASSERT_TRUE(seriesondisk::WriteTwoSeriesStudy(folder));
    ASSERT_TRUE(seriesondisk::WriteDicomDir(folder));
    Start();
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    prompter.files = {folder + QStringLiteral("/DICOMDIR")};
    QStringList shown;  // the nested dialogs' titles, in turn
    int previewCount = -1;
    bool previewEnabledBeforeChoice = true;
    prompter.modal = [&](QDialog& d) {
        if (auto* preview = qobject_cast<CDlgSeriesPreview*>(&d)) {
            EXPECT_TRUE(preview->InitDialog());
            shown << preview->windowTitle();
            previewCount = preview->GetCount();
            Control<QSlider>(*preview, 5803)->setValue(3);
            EXPECT_TRUE(preview->HasPicture());
            DoubleClickRow(*preview, QStringLiteral("0010, 0010"));  // a name: no viewer
            DoubleClickRow(*preview, QStringLiteral("0028, 0010"));  // Rows, US: the number list
            return int(IDOK);
        }
        if (d.objectName() != TemplateName(1000)) {
            shown << d.windowTitle();
            return int(IDOK);
        }
        auto* list = Control<QTreeWidget>(d, 4000);
        auto* previewButton = Control<QPushButton>(d, 8004);
        previewEnabledBeforeChoice = previewButton->isEnabled();
        QTreeWidgetItem* second = list->topLevelItem(1);
        if (!second) {
            ADD_FAILURE() << "no second series";
            return int(IDCANCEL);
        }
        list->setCurrentItem(second);
        second->setSelected(true);
        Q_EMIT list->itemClicked(second, 0);
        EXPECT_TRUE(previewButton->isEnabled());
        Click(d, 8004);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenSeries));
    EXPECT_FALSE(previewEnabledBeforeChoice) << "no series chosen yet";
    EXPECT_EQ(previewCount, 4);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("FIXTURE^SERIES - SECOND"), QStringLiteral("Number")}));
    EXPECT_TRUE(prompter.messages.isEmpty());
}
