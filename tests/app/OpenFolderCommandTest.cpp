// File > Open > Open Folder... through the command table: the folder picker first, the files
// directly in the chosen folder listed, and the study and the series chosen opened into the
// document while the dialog stays open.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"
#include "ui/AppServices.h"
#include "ui/CommandIds.h"

#include <QComboBox>
#include <QDir>
#include <QTableWidget>

namespace {

class OpenFolderCommandTest : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        QDir::setCurrent(m_strPreviousFolder);
    }
    QString m_strPreviousFolder = QDir::currentPath();
};

} // namespace

TEST_F(OpenFolderCommandTest, OpensTheChosenStudyAndSeriesOfTheFolder)
{
    // Three slices directly in the folder, four more in a sub-folder of it.
    const QString folder = TempPath(QStringLiteral("scanned"));
    seriesondisk::CtSeries top;
    top.frames = 3;
    ASSERT_EQ(seriesondisk::WriteCtSeries(folder, top, QStringLiteral(".")).size(), 3);
    seriesondisk::CtSeries below;
    below.frames = 4;
    below.seriesUid = "1.2.3.4.6.4";
    ASSERT_EQ(seriesondisk::WriteCtSeries(folder, below, QStringLiteral("SUB")).size(), 4);

    Start();
    ASSERT_TRUE(Commands().State(cmd::FileOpenFolder).enabled);
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    prompter.folders = {folder};
    QStringList rows;
    prompter.modal = [this, &rows](QDialog& d) {
        auto* list = Control<QTableWidget>(d, 4001);
        rows << QString::number(list->rowCount());
        list->selectRow(0);
        Click(d, 1);  // the study: its one series
        EXPECT_EQ(Doc().GetSeriesCount(), 1);
        QComboBox* mode = Control<QComboBox>(d, 5002);
        mode->setCurrentIndex(0);
        Q_EMIT mode->activated(0);
        rows << QString::number(list->rowCount());
        list->selectRow(0);
        Click(d, 1);  // the series again
        Click(d, 2);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFolder));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    ASSERT_EQ(Doc().GetSeriesCount(), 2);
    EXPECT_EQ(Doc().GetSeries(0)->GetFrameCount(), 3);
    EXPECT_EQ(Doc().GetSeries(1)->GetFrameCount(), 3);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(AppServices().GetProfileString(QStringLiteral("Settings"), QStringLiteral("Open Folder Path"), QString()),
              folder + QLatin1Char('/'));

    // A cancelled picker opens nothing.
    ASSERT_TRUE(Commands().Run(cmd::FileOpenFolder));
    EXPECT_EQ(Doc().GetSeriesCount(), 2);
}
