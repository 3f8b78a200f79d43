// What every dialog shares: dialog units, template names, the prompter seam with its nested
// dialogs, file filters, the read-only edit and the alternating rows.
#include "RecordingPrompter.h"

#include "ui/AlternatingRowDelegate.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCEditDisabled.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Checks the layers that dialogs are built on, from measuring to running. Dialog units turn a
// font's size into pixels, and the template uses them to place controls and size the dialog. Stop
// messages and modal dialogs go through whichever prompter is currently installed, which lets a
// test answer them without a user. The profile settings outlive a single call, so a value written
// by one call can be read or removed by the next.
TEST(DialogUnits, ConvertThroughTheFontsAverageCharacterWidthAndHeight)
{
    const CDialogUnits units(6, 13);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 8 x 6 / 4 = 12 and 16 x 13 / 8 = 26. The height 14 x 13 / 8 = 22.75 is rounded to
    // 23, not truncated.
    EXPECT_EQ(units.ToPixels(8, 16, 100, 14), QRect(12, 26, 150, 23));
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    const CDialogUnits measured(font);
    const QFontMetrics metrics(font);
    const int average = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds to
    // nearest. A total of 286 gives 11, then 12 / 2 = 6 for an average of 5.5.
    EXPECT_EQ(measured.BaseWidth(), (average / 26 + 1) / 2);
    EXPECT_EQ(measured.BaseHeight(), metrics.height());
    EXPECT_EQ(measured.ToPixelsX(4), measured.BaseWidth());
    EXPECT_EQ(measured.ToPixelsY(8), measured.BaseHeight());
}

TEST(DialogTemplate, NamesTheDialogAndItsControlsAfterTheirIds)
{
    QDialog dialog;
    MCDialogTemplate layout(dialog, 34430, QStringLiteral("Caption"), 200, 100);
    auto* button = layout.Add<QPushButton>(33306, 10, 20, 50, 14, QStringLiteral("Browse..."));
    layout.Add<QLabel>(0, 1, 1, 10, 8, QStringLiteral("no id"));
    // The names are a fixed prefix plus the decimal id, which lets findChild locate a control
    // without a pointer to it.
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dlg34430"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Caption"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("id33306")), button);
    EXPECT_EQ(button->geometry(), layout.Pixels(10, 20, 50, 14));
    EXPECT_EQ(dialog.size(), QSize(layout.Units().ToPixelsX(200), layout.Units().ToPixelsY(100)));
}

TEST(Prompter, TestsAnswerMessagesAndNestedDialogs)
{
    RecordingPrompter prompter;
    {
        // Declared in an inner block so that the prompter outlives its installation and its
        // recordings can still be read after the block ends.
        const ScopedPrompter installed(prompter);
        EXPECT_EQ(ShowStopMessage(nullptr, QStringLiteral("Invalid DICOM file    ")), IDOK);
        QDialog nested;
        // Runs in place of the dialog's event loop; its return value becomes the result of
        // RunModalDialog.
        prompter.modal = [](QDialog& dialog) {
            dialog.setWindowTitle(QStringLiteral("seen"));
            return IDOK;
        };
        EXPECT_EQ(RunModalDialog(nested), IDOK);
        EXPECT_EQ(nested.windowTitle(), QStringLiteral("seen"));
        EXPECT_EQ(&Prompter(), &prompter);
    }
    EXPECT_NE(&Prompter(), &prompter);
    // The stop message is the single entry, so running a nested dialog adds no message.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], QStringLiteral("Invalid DICOM file    ")); // trailing spaces kept
    EXPECT_EQ(prompter.icons[0], MessageIcon::Stop);
}

TEST(Prompter, TemplateFiltersBecomeQtFilters)
{
    // The pattern *.* becomes a bare * because Qt would match the dot literally and hide files
    // without an extension.
    EXPECT_EQ(QtFileFilter(QStringLiteral("All Files (*.*)|*.*||")), QStringLiteral("All Files (*)"));
    // Each label and pattern pair becomes one Qt filter. Semicolons between patterns turn into
    // spaces, pairs are joined by ;; and the full pattern list replaces the one in the label's
    // brackets.
    EXPECT_EQ(QtFileFilter(QStringLiteral("DICOM Files (*.dcm)|*.dcm;*.dic|All Files (*.*)|*.*||")),
              QStringLiteral("DICOM Files (*.dcm *.dic);;All Files (*)"));
}

TEST(AppServices, ProfileStringsRoundTripAndNullRemoves)
{
    MCAppServices& services = AppServices();
    EXPECT_TRUE(services.WriteProfileString(QStringLiteral("Test Section"), QStringLiteral("Key"), QStringLiteral("v a l ")));
    EXPECT_EQ(services.GetProfileString(QStringLiteral("Test Section"), QStringLiteral("Key"), QString()), QStringLiteral("v a l "));
    // A null string removes the key, so the read below falls back to its default.
    services.WriteProfileString(QStringLiteral("Test Section"), QStringLiteral("Key"), QString());
    EXPECT_EQ(services.GetProfileString(QStringLiteral("Test Section"), QStringLiteral("Key"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    services.WriteProfileInt(QStringLiteral("Test Section"), QStringLiteral("Number"), 7);
    EXPECT_EQ(services.GetProfileInt(QStringLiteral("Test Section"), QStringLiteral("Number"), 0), 7);
}

TEST(GenericControls, ReadOnlyEditTakesNoFocusAndNoTyping)
{
    MCEditDisabled edit;
    edit.setText(QStringLiteral("12"));
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit.cursor().shape(), Qt::ArrowCursor);
    // Base is the role that fills an edit's background; giving it the button colour makes the
    // field look like part of the dialog.
    EXPECT_EQ(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::Button));
}

TEST(GenericControls, AlternatingRowsPaintGreyAndWhite)
{
    QTreeWidget list;
    list.setColumnCount(2);
    list.setRootIsDecorated(false);
    // The view does not take ownership of a delegate, so the list is passed as its parent to have
    // it deleted.
    list.setItemDelegate(new MCAlternatingRowDelegate(&list));
    for (int row = 0; row < 3; ++row)
        new QTreeWidgetItem(&list, {QStringLiteral("P"), QString()});
    list.resize(300, 200);
    list.setCurrentItem(list.topLevelItem(1)); // selection does not change the colours
    list.show();
    const QImage shot = list.viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        // Sampled near the right edge, in the column with empty text, so the pixel shows
        // background and not a letter. Row 1 is the current one and must still be white.
        EXPECT_EQ(shot.pixelColor(rect.right() - 3, rect.center().y()), MCAlternatingRowDelegate::RowColour(row)) << row;
    }
    EXPECT_EQ(MCAlternatingRowDelegate::RowColour(0), QColor(224, 224, 224));
    EXPECT_EQ(MCAlternatingRowDelegate::RowColour(1), QColor(255, 255, 255));
}

} // namespace
