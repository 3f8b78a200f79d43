// View > File Header...: live with a current series, the one file's header from a plain click,
// the series' copy with Ctrl held (the accelerator), each titled by the file's own names when
// the series came from no DICOMDIR.
#include "AppFixture.h"
#include "RecordingPrompter.h"

#include "app/FileHeaderCommand.h"
#include "tags/CDlgDicomHeader.h"
#include "ui/CommandIds.h"

#include <QTreeWidget>

class FileHeaderCommandTest : public AppFixture {};

TEST_F(FileHeaderCommandTest, OpensTheHeaderOfTheCurrentFileOrOfTheSeriesCopy)
{
    Start();
    EXPECT_FALSE(Commands().State(cmd::ViewFileHeader).enabled);
    CDicomSeries& series = AddSeries(3);
    EXPECT_TRUE(Commands().State(cmd::ViewFileHeader).enabled);

    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    struct Seen {
        bool seriesVariant = false;
        int applyToAll = -1;
        QString caption;
        int rows = 0;
        bool ownsCopy = false;
    } seen;
    prompter.modal = [&](QDialog& dialog) {
        auto& header = dynamic_cast<CDlgDicomHeader&>(dialog);
        EXPECT_TRUE(header.InitDialog());
        seen.seriesVariant = header.m_pSeries != nullptr;
        seen.applyToAll = header.m_bApplyToAllFiles;
        seen.caption = header.windowTitle();
        seen.rows = header.TagList()->topLevelItemCount();
        seen.ownsCopy = header.m_pWorkFile && header.m_pWorkFile != series.GetCurrentFile();
        EXPECT_EQ(header.m_nHelpId, CDlgDicomHeader::kFileHeaderHelpId);
        return IDOK;
    };
    ASSERT_TRUE(Commands().Run(cmd::ViewFileHeader));
    EXPECT_FALSE(seen.seriesVariant);
    EXPECT_FALSE(seen.ownsCopy);
    EXPECT_GT(seen.rows, 10);
    const CDicomFile* file = series.GetCurrentFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(seen.caption, QStringLiteral("%1 (%2)").arg(file->GetPatientName().replace(QLatin1Char('^'), QLatin1Char(' ')),
                                                       file->GetFilePath()));

    OpenFileHeader(Doc(), true);
    EXPECT_TRUE(seen.seriesVariant);
    EXPECT_EQ(seen.applyToAll, 1);
    EXPECT_TRUE(seen.ownsCopy);
    // No DICOMDIR record: the copy's own patient name and series description.
    EXPECT_EQ(seen.caption, QStringLiteral("%1 (%2)").arg(file->GetPatientName().replace(QLatin1Char('^'), QLatin1Char(' ')),
                                                       file->GetSeriesDescription()));
}
