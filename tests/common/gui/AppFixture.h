#pragma once
// A test that starts the application with its own settings file and data folder, and helpers
// to drive it: commands by id through the command table, keys and mouse on the image view.
#include "ui/CommandTable.h"
#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "app/OrvekDicomDoc.h"
#include "views/ImageView.h"
#include "RecordingPrompter.h"
#include "SeriesOnDisk.h"
#include "series/DicomSeries.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

class AppFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        setenv("XDG_DATA_HOME", qPrintable(m_Dir.filePath(QStringLiteral("data"))), 1);
        // No dialog ever waits for a user: start-up itself may show one (the Open DICOMDIR
        // dialog in a folder holding a DICOMDIR). Tests install their own prompter over this.
        m_StartPrompter.modal = [this](QDialog& dialog) {
            m_StartDialogs << dialog.windowTitle();
            return int(IDCANCEL);
        };
        m_pStartPrompter = std::make_unique<ScopedPrompter>(m_StartPrompter);
    }
    void TearDown() override
    {
        Exit();
        m_pStartPrompter.reset();
    }

    QString SettingsFile() const { return m_Dir.filePath(QStringLiteral("settings.ini")); }
    QString DataFolder() const { return m_Dir.filePath(QStringLiteral("data")); }
    QString TempPath(const QString& name) const { return m_Dir.filePath(name); }

    COrvekDicomApp& Start(const QStringList& arguments = {})
    {
        m_pApp = std::make_unique<COrvekDicomApp>();
        COrvekDicomApp::StartOptions options;
        options.settingsFile = SettingsFile();
        EXPECT_TRUE(m_pApp->InitInstance(arguments, options));
        Frame().resize(1000, 800);
        QApplication::processEvents();
        return *m_pApp;
    }
    void Exit()
    {
        m_pApp.reset();
        QApplication::processEvents();
    }

    COrvekDicomApp& App() { return *m_pApp; }
    CMainFrame& Frame() { return *m_pApp->MainFrame(); }
    COrvekDicomDoc& Doc() { return *m_pApp->Document(); }
    CImageView& View() { return *Frame().ActiveView(); }
    CCommandTable& Commands() { return Frame().Commands(); }

    // A CT series of real files (window 40/400) added to the document as an open does.
    CDicomSeries& AddSeries(int frames, int width = 200, int height = 150, seriesondisk::CtSeries ct = {})
    {
        ct.frames = frames;
        ct.columns = width;
        ct.rows = height;
        const QStringList paths = seriesondisk::WriteCtSeries(TempPath(QString::asprintf("series%d", ++m_nSeries)), ct);
        auto series = std::make_unique<CDicomSeries>();
        EXPECT_TRUE(series->LoadFiles(paths));
        CDicomSeries& kept = *series;
        Doc().AddLoadedSeries(std::move(series), QStringLiteral("test"), QString());
        return kept;
    }

    int m_nSeries = 0;

    QTemporaryDir m_Dir;
    RecordingPrompter m_StartPrompter;
    QStringList m_StartDialogs;  // the titles of the dialogs the start prompter answered
    std::unique_ptr<ScopedPrompter> m_pStartPrompter;
    std::unique_ptr<COrvekDicomApp> m_pApp;
};
