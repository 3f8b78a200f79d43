// Add/Edit Annotation: a new item takes the default annotation font (a weight above 400 becomes
// 800) and colour, "Apply to all frames" only counts on a series of several frames, OK stores
// the text, and the font chooser of an edited annotation starts from that item's own font.
#include "../common/gui/RecordingPrompter.h"
#include "dialogs/CDlgAddAnnotation.h"
#include "series/AnnotationOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FontPrompter : public RecordingPrompter {
public:
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override
    {
        offered = initial;
        return answer ? std::optional<QFont>(*answer) : std::nullopt;
    }
    QFont offered;
    std::optional<QFont> answer;
};

class AddAnnotationDialogTest : public testing::Test {
protected:
    void SetUp() override { m_Saved = g_AnnotationOptions; }
    void TearDown() override { g_AnnotationOptions = m_Saved; }
    AnnotationOptions m_Saved;
};

TEST_F(AddAnnotationDialogTest, NewItemTakesTheDefaultsAndOkStoresTheText)
{
    g_AnnotationOptions.annotationWeight = 700;
    g_AnnotationOptions.annotationColour = 0x00FF8040;  // blue FF, green 80, red 40
    FontPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.modal = [](QDialog& d) {
        auto* text = d.findChild<QLineEdit*>(QStringLiteral("id7008"));
        auto* all = d.findChild<QCheckBox*>(QStringLiteral("id6504"));
        EXPECT_FALSE(all->isEnabled()) << "no series: nothing to apply to";
        EXPECT_FALSE(all->isChecked());
        EXPECT_EQ(text->maxLength(), 64);
        text->setText(QStringLiteral("Lesion"));
        d.accept();
        return int(QDialog::Accepted);
    };
    CDlgAddAnnotation dialog(nullptr, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Annotation"));
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_Annotation.m_nKind, CAnnotationItem::kText);
    EXPECT_EQ(dialog.m_Annotation.m_strLabel, QStringLiteral("Lesion"));
    EXPECT_FALSE(dialog.m_bApplyToAllFrames);
    ASSERT_TRUE(dialog.m_Annotation.m_pFont);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->weight, 800);
    EXPECT_EQ(dialog.m_Annotation.GetColour(), 0x004080FFu);  // as 0x00RRGGBB
}

TEST_F(AddAnnotationDialogTest, AnEditedAnnotationKeepsItsOwnFace)
{
    g_AnnotationOptions.annotationFace = QStringLiteral("DejaVu Sans");
    CAnnotationItem item;
    item.InitDefault(CAnnotationItem::kText);
    item.SetText(QStringLiteral("Old"));
    item.SetFontFace(QStringLiteral("DejaVu Serif"));
    item.m_pFont->weight = 700;
    item.m_pFont->italic = true;
    item.m_pFont->height = 14;

    FontPrompter prompter;
    const ScopedPrompter installed(prompter);
    prompter.modal = [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("id8009"))->click();
        d.accept();
        return int(QDialog::Accepted);
    };
    CDlgAddAnnotation dialog(nullptr, false);
    dialog.SetCaption(QStringLiteral("Edit Annotation"));
    dialog.SetAnnotation(item);
    prompter.answer = std::nullopt;  // the chooser cancelled: nothing changes
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(prompter.offered.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(prompter.offered.weight(), 700);
    EXPECT_TRUE(prompter.offered.italic());
    EXPECT_EQ(prompter.offered.pointSize(), 14);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->face, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(dialog.m_Annotation.m_strLabel, QStringLiteral("Old"));
    EXPECT_EQ(dialog.m_Annotation.m_nId, item.m_nId);

    // OK in the chooser takes its choice: the point size becomes the height.
    QFont bigger(QStringLiteral("DejaVu Serif"));
    bigger.setPointSize(20);
    prompter.answer = bigger;
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_Annotation.m_pFont->height, 20);
    EXPECT_EQ(dialog.m_Annotation.m_pFont->face, QStringLiteral("DejaVu Serif"));
}

} // namespace
