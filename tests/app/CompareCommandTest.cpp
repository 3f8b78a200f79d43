// Utilities > Compare Files... is live with or without series and opens the comparison dialog,
// which starts with nothing chosen.
#include "AppFixture.h"
#include "RecordingPrompter.h"

#include "ui/CommandIds.h"
#include "inspect/MCDlgCompareFiles.h"
#include "inspect/TagComparisonModel.h"

#include <QPushButton>

namespace {

// Opens the dialog through the command table with a prompter that hands it to a callback, which
// inspects it and answers in the user's place. The command runs once, before any series exists;
// after a series is added, its enabled state alone is read again.
class CompareCommandTest : public AppFixture {};

TEST_F(CompareCommandTest, CompareFilesOpensItsDialog)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    QStringList opened;
    prompter.modal = [&](QDialog& dialog) {
        opened << dialog.objectName() + QLatin1Char(' ') + dialog.windowTitle();
        auto* compare = qobject_cast<MCDlgCompareFiles*>(&dialog);
        EXPECT_NE(compare, nullptr);
        // EXPECT_NE does not stop the callback, so this guard keeps a failed cast from being
        // dereferenced.
        if (compare) {
            EXPECT_EQ(compare->Model().rowCount(), 0);
            EXPECT_FALSE(compare->ExportButton()->isEnabled());
        }
        return IDOK;
    };
    EXPECT_TRUE(Commands().State(cmd::UtilitiesCompareFiles).enabled);
    ASSERT_TRUE(Commands().Run(cmd::UtilitiesCompareFiles));
    AddSeries(1, 16, 16);
    EXPECT_TRUE(Commands().State(cmd::UtilitiesCompareFiles).enabled);
    EXPECT_EQ(opened, QStringList{QStringLiteral("dlg34443 Compare Files")});
}

} // namespace
