// Options > Default Annotations in the running program: the dialog edits the program's own
// settings, OK redraws the views, the corner texts of an image read the new line at once and
// the settings file holds it after exit; Cancel leaves the file as it was.
#include "AppFixture.h"

#include "dialogs/CDlgDefaultAnnotations.h"
#include "render/CornerTexts.h"
#include "ui/CommandIds.h"
#include "ui/MCListDetails.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

class DefaultAnnotationsCommandTest : public AppFixture {};

} // namespace

TEST_F(DefaultAnnotationsCommandTest, OkReachesTheCornerTextsAndTheSettingsFile)
{
    Start();
    CDicomSeries& series = AddSeries(1);
    RecordingPrompter prompter;
    const ScopedPrompter scoped(prompter);
    int answer = IDCANCEL;
    prompter.modal = [&](QDialog& dialog) {
        auto& annotations = dynamic_cast<CDlgDefaultAnnotations&>(dialog);
        annotations.SlotList()->SetCellText(4, 1, QStringLiteral("Tube: "));
        if (answer == IDOK)
            annotations.accept();
        return answer;
    };
    QSignalSpy redraws(&Doc(), &MCDocument::RedrawRequested);
    ASSERT_TRUE(Commands().Run(cmd::OptionsDefaultAnnotations));
    CornerTextSlots slots;
    LoadCornerTextSlots(series.GetCurrentFile(), slots);
    EXPECT_EQ(slots[4].prefix, QStringLiteral("kV: ")) << "Cancel keeps the built-in line";
    EXPECT_EQ(redraws.count(), 0);

    answer = IDOK;
    ASSERT_TRUE(Commands().Run(cmd::OptionsDefaultAnnotations));
    EXPECT_GE(redraws.count(), 1);
    LoadCornerTextSlots(series.GetCurrentFile(), slots);
    EXPECT_EQ(slots[4], (CornerTextSlot{QStringLiteral("Tube: "), 0x0018, 0x0060, QString()}));
    EXPECT_EQ(slots[0], (CornerTextSlot{QString(), 0x0008, 0x0080, QString()}));
    Exit();

    QSettings file(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("CTDetails/5")).toString(), QStringLiteral("Tube: |24|96|"));
    EXPECT_EQ(file.value(QStringLiteral("CTDetails/4")).toString(), QStringLiteral("|0|0|"));
    EXPECT_FALSE(file.contains(QStringLiteral("MRDetails/1")));
}
