// The program's own files are opened only when they are regular files: a FIFO (which would make
// an open wait for a writer for ever), a folder or a device at the path is refused at once, and
// the settings store falls back to memory where its INI file is not a regular file.
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder holding one of each kind of thing a path can name.
struct Kinds {
    QTemporaryDir folder;
    QString regular = folder.filePath(QStringLiteral("regular"));
    QString fifo = folder.filePath(QStringLiteral("fifo"));
    QString subfolder = folder.filePath(QStringLiteral("folder"));
    QString linkToRegular = folder.filePath(QStringLiteral("link-regular"));
    QString linkToFifo = folder.filePath(QStringLiteral("link-fifo"));
    QString missing = folder.filePath(QStringLiteral("missing"));

    Kinds()
    {
        Write(regular, "[Section]\nKey=7\n");
        EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_EQ(mkdir(QFile::encodeName(subfolder).constData(), 0700), 0);
        EXPECT_TRUE(QFile::link(regular, linkToRegular));
        EXPECT_TRUE(QFile::link(fifo, linkToFifo));
    }
};

} // namespace

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits)
{
    Kinds kinds;
    struct Case {
        QString path;
        bool opens;
        bool absentOrRegular;
    };
    const Case cases[] = {
        {kinds.regular, true, true},
        {kinds.linkToRegular, true, true},
        {kinds.fifo, false, false},
        {kinds.linkToFifo, false, false},
        {kinds.subfolder, false, false},
        {QStringLiteral("/dev/zero"), false, false},
        {QStringLiteral("/dev/null"), false, false},
        {kinds.missing, false, true},
    };
    for (const Case& c : cases) {
        QFile file;
        EXPECT_EQ(platform::OpenRegularFile(c.path, file), c.opens) << qPrintable(c.path);
        EXPECT_EQ(file.isOpen(), c.opens) << qPrintable(c.path);
        if (c.opens) {
            EXPECT_EQ(file.readAll(), QByteArray("[Section]\nKey=7\n")) << qPrintable(c.path);
        }
        EXPECT_EQ(platform::IsAbsentOrRegularFile(c.path), c.absentOrRegular) << qPrintable(c.path);
    }
}

TEST(SettingsStore, ReadsItsIniFileOrKeepsTheRunInMemory)
{
    Kinds kinds;
    {
        const std::unique_ptr<QSettings> settings = platform::OpenSettingsFile(kinds.regular);
        EXPECT_EQ(settings->value(QStringLiteral("Section/Key")).toInt(), 7);
        settings->setValue(QStringLiteral("Section/Other"), 3);
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::NoError);
    }
    EXPECT_EQ(platform::OpenSettingsFile(kinds.linkToRegular)->value(QStringLiteral("Section/Other")).toInt(), 3);
    for (const QString& path : {kinds.fifo, kinds.linkToFifo, kinds.subfolder}) {
        const std::unique_ptr<QSettings> settings = platform::OpenSettingsFile(path);
        EXPECT_FALSE(settings->contains(QStringLiteral("Section/Key"))) << qPrintable(path);
        settings->setValue(QStringLiteral("Section/Key"), 5);
        EXPECT_EQ(settings->value(QStringLiteral("Section/Key")).toInt(), 5) << qPrintable(path);
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::AccessError) << qPrintable(path);
    }
    // The FIFO is still a FIFO: nothing was written over it.
    struct stat facts {};
    ASSERT_EQ(stat(QFile::encodeName(kinds.fifo).constData(), &facts), 0);
    EXPECT_TRUE(S_ISFIFO(facts.st_mode));
}

// The store of an organisation's application is the file QSettings itself keeps for it (asked
// for its name only: nothing is written outside the test's folders).
TEST(SettingsStore, IsTheFileQSettingsKeeps)
{
    const QString organisation = QStringLiteral("OrvekTest");
    const QString application = QStringLiteral("Store Test");
    const QSettings own(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    EXPECT_EQ(platform::SettingsFilePath(organisation, application), own.fileName());
}
