// The boxes long operations show: the wait box, the progress boxes with and without Cancel,
// the "Open Series" box and the report window the DICOMDIR builder writes into.
#include "dialogs/OpenSeriesProgress.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/WaitBoxes.h"
#include "series/ReportText.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(WaitBoxes, StartWithPleaseWaitAndNameTheirControls)
{
    CDlgWait wait;
    wait.setWindowTitle(QStringLiteral(" DICOMDIR creation"));
    EXPECT_EQ(wait.objectName(), QStringLiteral("dlg1006"));
    EXPECT_EQ(wait.Text(), QStringLiteral("Please wait..."));
    // With no button and no bar, this box offers nothing to press and no position to report; the
    // progress box below adds only the bar.
    EXPECT_EQ(wait.findChildren<QPushButton*>().size(), 0);
    EXPECT_EQ(wait.findChildren<QProgressBar*>().size(), 0);
    EXPECT_FALSE(wait.isModal());

    CDlgWaitProgress progress;
    EXPECT_EQ(progress.objectName(), QStringLiteral("dlg1005"));
    EXPECT_EQ(progress.Text(), QStringLiteral("Please wait..."));
    EXPECT_EQ(progress.findChildren<QPushButton*>().size(), 0);
    progress.SetRange(0, 4);
    progress.SetText(QStringLiteral("Coping file 2 from 4..."));
    progress.SetPosition(2);
    EXPECT_EQ(progress.Position(), 2);
    // QProgressBar ignores a value outside its range and would stay at 2, so the box has to limit
    // the position to the end itself.
    progress.SetPosition(5);
    EXPECT_EQ(progress.Position(), 4) << "past the end shows the bar full";
    EXPECT_EQ(progress.findChild<QLabel*>(QStringLiteral("id2004"))->text(), QStringLiteral("Coping file 2 from 4..."));
}

TEST(WaitBoxes, CancelSetsTheCallersFlagOnceAndLaterTextsAreDropped)
{
    // The flag belongs to the caller and the box only holds its address, so it is declared first
    // and outlives the box.
    int abort = 0;
    CDlgWaitCancel box;
    box.m_pbAbort = &abort;
    box.show();
    box.SetRange(1, 5);
    box.SetPosition(2);
    box.SetText(QStringLiteral("Copying series 2..."));
    EXPECT_EQ(box.Text(), QStringLiteral("Copying series 2..."));
    // click() runs the handler before it returns, so the checks need no event loop. Cancel sets
    // the flag, disables the button, puts the first text back and moves the bar to the end of its
    // range, 5.
    box.CancelButton()->click();
    EXPECT_EQ(abort, 1);
    EXPECT_FALSE(box.CancelButton()->isEnabled()) << "a second press is impossible";
    EXPECT_TRUE(box.isVisible()) << "the caller closes the box";
    EXPECT_EQ(box.Text(), QStringLiteral("Please wait..."));
    EXPECT_EQ(box.Position(), 5);
    // A working loop may report once more before it looks at the flag; that report must not
    // replace the waiting text.
    box.SetText(QStringLiteral("Copying series 3..."));
    EXPECT_EQ(box.Text(), QStringLiteral("Please wait..."));
}

TEST(WaitBoxes, OpenSeriesStartsEmptyAndCancelKeepsItOpen)
{
    MCDlgOpenSeriesProgress box;
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Open Series"));
    EXPECT_TRUE(box.Text().isEmpty()) << "empty until the caller's first text";
    box.SetText(QStringLiteral("Counting series..."));
    EXPECT_EQ(box.Text(), QStringLiteral("Counting series..."));
    // Here the cancel state is a member of the box, which the caller reads, and not a flag reached
    // through a pointer.
    box.findChild<QPushButton*>(QStringLiteral("id2"))->click();
    EXPECT_EQ(box.m_bCancel, 1);
    EXPECT_TRUE(box.isVisible());
}

// The report window is made at its first show; before it, the report text does nothing and
// pumps nothing; while hidden it keeps the text but pumps nothing either.
TEST(ReportWindow, ComesAtItsFirstShowAndPumpsOnlyWhileShown)
{
    // Deleting null is harmless when no window exists. After a real delete the accessor must give
    // null again, which the check before the first show relies on.
    delete ReportWindow();  // one an earlier test of the process showed: this test starts before any show
    // Only installs the function that report writers call; no window is made yet.
    InitReportDialog();
    ASSERT_EQ(g_pfnSetReportText, &SetReportWindowText);
    bool pumped = false;
    // A zero timer fires only when events are processed, so it reveals pumping. It refers to a
    // local variable and must fire before the test ends.
    QTimer::singleShot(0, [&] { pumped = true; });
    SetReportWindowText(QStringLiteral("Create DICOMDIR"), QStringLiteral("Collect file (1) : \r\na"));
    EXPECT_EQ(ReportWindow(), nullptr);
    EXPECT_FALSE(pumped);

    ShowReportWindow();
    CDlgReport* window = ReportWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("dlg1033"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Report"));
    // Goes through the installed pointer, the route by which code that does not know the window
    // writes its report.
    g_pfnSetReportText(QStringLiteral("Adding Files To DICOMDIR"), QStringLiteral("Adding file (2):\r\nb"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Adding Files To DICOMDIR"));
    EXPECT_EQ(window->Text(), QStringLiteral("Adding file (2):\r\nb"));
    EXPECT_TRUE(pumped) << "a shown window pumps";

    // Hiding blanks the title and text but keeps the object, so the pointer stays valid for the
    // checks that follow.
    HideReportWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->Text().isEmpty()) << "the next show starts blank";
    pumped = false;
    QTimer::singleShot(0, [&] { pumped = true; });
    SetReportWindowText(QStringLiteral("Create DICOMDIR"), QStringLiteral("Collect file (3) : \r\nc"));
    EXPECT_EQ(window->Text(), QStringLiteral("Collect file (3) : \r\nc"));
    EXPECT_FALSE(pumped) << "a hidden window does not pump";
    ShowReportWindow();
    EXPECT_EQ(ReportWindow(), window) << "the window is kept for the next show";
    // Lets the second timer fire while the variable it refers to still exists.
    QApplication::processEvents();
    HideReportWindow();
    // The pointer is global to the process; clearing it keeps later tests from writing into this
    // window.
    g_pfnSetReportText = nullptr;
}

}  // namespace
