// Annotation Font Setup: the controls start from the options, the spins keep their limits,
// Cancel leaves every option as it was and OK writes the swatches, fonts and factors back (and
// the layers see the new factors at once).
#include "../common/gui/RecordingPrompter.h"
#include "../common/gui/ScratchOptions.h"
#include "dialogs/CDlgAnnotationFontSetup.h"
#include "render/RenderOptions.h"
#include "ui/MCColorButton.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

class SetupPrompter : public RecordingPrompter {
public:
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return QColor(1, 2, 3); }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override
    {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(14);
        font.setWeight(QFont::Bold);
        return font;
    }
};

// Every control changed, then the button given.
int ChangeEverything(QDialog& d, bool ok)
{
    d.findChild<MCColorButton*>(QStringLiteral("id8038"))->click();
    d.findChild<MCColorButton*>(QStringLiteral("id8041"))->click();
    d.findChild<MCColorButton*>(QStringLiteral("id8044"))->click();
    d.findChild<QPushButton*>(QStringLiteral("id8039"))->click();
    auto* width = d.findChild<QSpinBox*>(QStringLiteral("id7026"));
    auto* factor = d.findChild<QSpinBox*>(QStringLiteral("id7027"));
    width->setValue(9);   // above 3: kept at 3
    factor->setValue(5);  // below 12: kept at 12
    EXPECT_EQ(width->value(), 3);
    EXPECT_EQ(factor->value(), 12);
    if (ok)
        d.accept();
    else
        d.reject();
    return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
}

TEST(AnnotationFontSetupDialog, OptionsChangeOnlyOnOk)
{
    ScratchOptions scratch;
    CUserOptions& options = scratch.options;
    const uint32_t annotation = options.m_clrAnnotation;
    SetupPrompter prompter;
    const ScopedPrompter installed(prompter);

    prompter.modal = [](QDialog& d) { return ChangeEverything(d, false); };
    {
        CDlgAnnotationFontSetup dialog(options);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Annotation Font Setup"));
        dialog.DoModal();
    }
    EXPECT_EQ(options.m_clrAnnotation, annotation);
    EXPECT_EQ(options.m_AnnotationFont.m_strFaceName, QStringLiteral("Verdana"));
    EXPECT_EQ(options.m_nAnnotationFontFactor, 40);

    prompter.modal = [](QDialog& d) { return ChangeEverything(d, true); };
    CDlgAnnotationFontSetup dialog(options);
    ASSERT_EQ(dialog.DoModal(), int(QDialog::Accepted));
    EXPECT_EQ(options.m_clrAnnotation, 0x030201u);
    EXPECT_EQ(options.m_clrDistance, 0x030201u);
    EXPECT_EQ(options.m_clrOverlay, 0x030201u);
    EXPECT_EQ(options.m_AnnotationFont.m_strFaceName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(options.m_AnnotationFont.m_nHeight, 14);
    EXPECT_EQ(options.m_AnnotationFont.m_nWeight, 700);
    EXPECT_EQ(options.m_nLineWidth, 3);
    EXPECT_EQ(options.m_nAnnotationFontFactor, 12);
    EXPECT_EQ(g_RenderOptions.annotationFontFactor, 12);
}

// Every caption of the dialog shows whole in the dialog's own font: a button's text with the
// button's frame around it, a label's text within the label.
TEST(AnnotationFontSetupDialog, EveryCaptionFits)
{
    ScratchOptions scratch;
    CDlgAnnotationFontSetup dialog(scratch.options);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
        EXPECT_LE(needed, button->width()) << button->objectName().toStdString() << " " << button->text().toStdString();
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isHidden())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }
}

} // namespace
