/*
 * Checks how platform::ReadFolderEntries orders and filters a real temporary folder, and how
 * platform::IsRegularFile treats a link and a FIFO. Each test fills its own folder, which is
 * deleted when it goes out of scope, and compares the listing as one list of strings.
 */
#include "platform/FolderScan.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// The trailing slash lets one string comparison check the name, the kind and the order of an
// entry.
QStringList Names(const std::vector<platform::FolderEntry>& entries)
{
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.name + (entry.isFolder ? QStringLiteral("/") : QString()));
    return names;
}

TEST(FolderScan, SortsByNameIgnoringCaseWithTiesByBytes)
{
    QTemporaryDir folder;
    // "b" and "B" must become two files, so this needs a case-sensitive file system. They tie when
    // case is ignored, and byte order puts "B" (0x42) before "b" (0x62).
    for (const char* name : {"b", "B", "a2", "A1", "c"})
        testsupport::Touch(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Ab")));
    EXPECT_EQ(Names(platform::ReadFolderEntries(folder.path())),
              QStringList({"A1", "a2", "Ab/", "B", "b", "c"}));
}

TEST(FolderScan, TakesRegularFilesAndRealFoldersOnly)
{
    QTemporaryDir folder;
    testsupport::Touch(folder.filePath(QStringLiteral("FILE")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SUB")));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("FIFO"))).constData(), 0600), 0);
    // LOOP points back to the folder that holds it, and it is left out although it resolves to a
    // folder.
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("LOOP"))));
    // L1 and L2 point at each other, so neither resolves to a file.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("L2")), folder.filePath(QStringLiteral("L1"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("L1")), folder.filePath(QStringLiteral("L2"))));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("FILE")), folder.filePath(QStringLiteral("TOFILE"))));
    EXPECT_EQ(Names(platform::ReadFolderEntries(folder.path())), QStringList({"FILE", "SUB/", "TOFILE"}));
    EXPECT_TRUE(platform::IsRegularFile(folder.filePath(QStringLiteral("TOFILE"))));
    EXPECT_FALSE(platform::IsRegularFile(folder.filePath(QStringLiteral("FIFO"))));
    EXPECT_TRUE(platform::ReadFolderEntries(folder.filePath(QStringLiteral("MISSING"))).empty());
}

} // namespace
