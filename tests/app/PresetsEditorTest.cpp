// Options > Window Presets...: the list edited as a user would (rows deleted, inserted, typed
// in place and moved), OK rewriting the presets and the file "custwin.dat" (its bytes laid out
// here by hand: "KANDRELIX", "CUSTWIN", version 2, the count, then per preset a 256-byte
// zero-padded name and the level and window as little-endian 32-bit integers), the presets
// menu rebuilt in order, an empty list saved as one, Cancel changing nothing, Apply Window.
#include "AppFixture.h"
#include "DialogControls.h"
#include "RecordingPrompter.h"

#include "dialogs/CDlgCustomWindows.h"
#include "ui/CommandIds.h"
#include "ui/MCDragDropListCtrl.h"
#include "ui/WindowPresets.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace {

void AppendLittleEndian(QByteArray& bytes, int32_t value)
{
    const auto u = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((u >> shift) & 0xFF));
}

QByteArray ExpectedFile(const std::vector<std::tuple<const char*, int, int>>& presets)
{
    QByteArray bytes("KANDRELIXCUSTWIN");
    AppendLittleEndian(bytes, 2);
    AppendLittleEndian(bytes, int32_t(presets.size()));
    for (const auto& [name, level, window] : presets) {
        QByteArray record(name);
        record.append(QByteArray(256 - record.size(), '\0'));
        bytes.append(record);
        AppendLittleEndian(bytes, level);
        AppendLittleEndian(bytes, window);
    }
    return bytes;
}

QByteArray PresetsFile()
{
    QString folder;
    EXPECT_TRUE(GetSettingsFolder(folder));
    QFile file(folder + QStringLiteral("custwin.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types a cell in place as a user would: the edit opened on it, the text, Enter.
void TypeCell(MCDragDropListCtrl& list, int row, int column, const QString& text)
{
    list.m_nEditRow = row;
    list.m_nEditColumn = column;
    list.EditCell();
    ASSERT_NE(list.Editor(), nullptr);
    list.Editor()->setText(text);
    list.Commit();
}

QStringList Row(MCDragDropListCtrl& list, int row)
{
    return {list.CellText(row, 0), list.CellText(row, 1), list.CellText(row, 2)};
}

class PresetsEditorTest : public AppFixture {
protected:
    QStringList MenuTexts()
    {
        QStringList texts;
        for (QAction* action : Frame().LevelWindowMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
};

TEST_F(PresetsEditorTest, OkWritesTheEditedListAndRebuildsTheMenu)
{
    Start();
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    ASSERT_EQ(App().m_WindowPresets.size(), 9u);
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgCustomWindows&>(d);
        MCDragDropListCtrl& list = *dialog.List();
        EXPECT_EQ(list.topLevelItemCount(), 9);
        EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("WINDOW"));
        EXPECT_FALSE(Control<QPushButton>(d, 8023)->isEnabled()) << "nothing selected";
        // Three rows deleted at once, then the rest.
        for (int row : {1, 4, 7})
            list.topLevelItem(row)->setSelected(true);
        Click(d, 8023);
        EXPECT_EQ(list.topLevelItemCount(), 6);
        list.selectAll();
        Click(d, 8023);
        EXPECT_EQ(list.topLevelItemCount(), 0);

        Click(d, 8024);
        EXPECT_NE(list.Editor(), nullptr) << "the new row's title is being edited";
        list.Editor()->setText(QStringLiteral("50% contrast"));
        list.Commit();
        TypeCell(list, 0, 1, QStringLiteral("-500"));
        TypeCell(list, 0, 2, QStringLiteral("65536"));
        Click(d, 8024);
        list.Editor()->setText(QStringLiteral("Lung"));
        list.Commit();
        TypeCell(list, 1, 1, QStringLiteral("-600"));
        TypeCell(list, 1, 2, QStringLiteral("1500x"));
        // Last on the last row changes nothing; First brings it to the top.
        Click(d, 8034);
        EXPECT_EQ(Row(list, 1), (QStringList{"Lung", "-600", "1500"}));
        Click(d, 8032);
        EXPECT_EQ(Row(list, 0), (QStringList{"Lung", "-600", "1500"}));
        EXPECT_TRUE(list.topLevelItem(0)->isSelected());
        Click(d, 8032);
        EXPECT_EQ(Row(list, 0), (QStringList{"Lung", "-600", "1500"})) << "First on the top row changes nothing";
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsWindowPresets));
    EXPECT_EQ(PresetsFile(), ExpectedFile({{"Lung", -600, 1500}, {"50% contrast", -500, 65536}}));
    ASSERT_EQ(App().m_WindowPresets.size(), 2u);
    EXPECT_EQ(App().m_WindowPresets[1].Name(), QStringLiteral("50% contrast"));
    EXPECT_EQ(MenuTexts(), (QStringList{"&0. Default\tCtrl+0", "-", "1. Lung", "2. 50% contrast"}));

    // Cancel after changes: nothing stored.
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgCustomWindows&>(d);
        dialog.List()->selectAll();
        Click(d, 8023);
        Click(d, 2);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsWindowPresets));
    EXPECT_EQ(App().m_WindowPresets.size(), 2u);
    EXPECT_EQ(PresetsFile(), ExpectedFile({{"Lung", -600, 1500}, {"50% contrast", -500, 65536}}));

    // OK with an empty list: stored and saved empty, the menu follows.
    prompter.modal = [&](QDialog& d) {
        auto& dialog = static_cast<CDlgCustomWindows&>(d);
        dialog.List()->selectAll();
        Click(d, 8023);
        Click(d, 1);
        return d.result();
    };
    ASSERT_TRUE(Commands().Run(cmd::OptionsWindowPresets));
    EXPECT_TRUE(App().m_WindowPresets.empty());
    EXPECT_EQ(PresetsFile(), ExpectedFile({}));
    EXPECT_EQ(MenuTexts(), QStringList{"&0. Default\tCtrl+0"});
}

TEST_F(PresetsEditorTest, ApplyWindowNeedsOneRowAndAppliesItsNumbers)
{
    Start();
    AddSeries(1, 40, 30);
    std::vector<WindowPreset> presets = {WindowPreset::Make(QStringLiteral("A"), 120, 900),
                                         WindowPreset::Make(QStringLiteral("B"), 30, 70)};
    CDlgCustomWindows dialog(presets, &Doc());
    MCDragDropListCtrl& list = *dialog.List();
    auto* apply = Control<QPushButton>(dialog, 8025);
    EXPECT_FALSE(apply->isEnabled());
    list.selectAll();
    EXPECT_FALSE(apply->isEnabled()) << "two rows";
    list.clearSelection();
    list.topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    const CDicomSeries* series = Doc().GetCurrentSeries();
    EXPECT_EQ(series->GetWindowCenter(0), 30);
    EXPECT_EQ(series->GetWindowWidth(0), 70);
    EXPECT_EQ(presets.size(), 2u) << "the presets wait for OK";

    CDlgCustomWindows withoutDocument(presets, nullptr);
    withoutDocument.List()->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(Control<QPushButton>(withoutDocument, 8025)->isEnabled());
}

} // namespace
