/*
 * Checks how file IDs with backslash-separated parts become paths below a base folder, working on
 * real files in temporary folders that are deleted when a test ends. An ID that is malformed or
 * leads outside the base gives an empty path, while a file that is merely missing still gives the
 * path it would have. The one-shot function serves as the reference for the resolver object, which
 * keeps state from one ID to the next.
 */
#include "platform/FileIdResolver.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileIdResolver, RefusesIdsThatCouldLeaveTheBaseFolder)
{
    // Refused are the empty ID, a leading separator, "." or ".." as a whole part, empty parts from
    // a doubled or trailing backslash, a forward slash, and an embedded NUL, which would cut the
    // name short in C file calls.
    const QString refused[] = {
        QString(), QStringLiteral("\\IM1"), QStringLiteral("/etc/passwd"),
        QStringLiteral("..\\IM1"), QStringLiteral("A\\..\\..\\IM1"), QStringLiteral("A\\.\\IM1"),
        QStringLiteral("."), QStringLiteral("A\\\\IM1"), QStringLiteral("A\\"),
        QStringLiteral("A/../IM1"), QStringLiteral("IM") + QChar(0) + QStringLiteral("1")};
    QTemporaryDir base;
    for (const QString& id : refused) {
        EXPECT_FALSE(platform::IsSafeFileId(id)) << id.toStdString();
        // A missing file would give a non-empty path, so an empty one proves the refusal.
        EXPECT_TRUE(platform::ResolveFileId(base.path(), id).isEmpty()) << id.toStdString();
    }
    EXPECT_EQ(platform::SplitFileId(QStringLiteral("A\\B\\IM1")),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("IM1")}));
    // Dots are refused only as a whole part; a name that merely begins with them is ordinary.
    EXPECT_TRUE(platform::IsSafeFileId(QStringLiteral("..IM")));
}

TEST(FileIdResolver, PrefersTheExactNameThenMatchesCaseAndIsoForms)
{
    QTemporaryDir base;
    // These two names differ only in case, so the test needs a case-sensitive file system.
    testsupport::Touch(base.filePath(QStringLiteral("dir1/im0001")));
    testsupport::Touch(base.filePath(QStringLiteral("dir1/IM0001")));
    // ISO 9660 names may end in a dot or a version such as ";1"; "SUB" has to find "sub." and
    // "IMG0" has to find "img0;1".
    testsupport::Touch(base.filePath(QStringLiteral("sub./img0;1")));
    testsupport::Touch(base.filePath(QStringLiteral("sub./scan.dcm;1")));
    // Passing the base with its trailing slash must not double the slash in the result.
    const QString root = base.path() + QLatin1Char('/');
    EXPECT_EQ(platform::ResolveFileId(root, QStringLiteral("DIR1\\IM0001")), root + QStringLiteral("dir1/IM0001"));
    EXPECT_EQ(platform::ResolveFileId(root, QStringLiteral("dir1\\im0001")), root + QStringLiteral("dir1/im0001"));
    EXPECT_EQ(platform::ResolveFileId(root, QStringLiteral("SUB\\IMG0")), root + QStringLiteral("sub./img0;1"));
    EXPECT_EQ(platform::ResolveFileId(root, QStringLiteral("SUB\\SCAN.DCM")), root + QStringLiteral("sub./scan.dcm;1"));
    // A missing file gives the place where it would be, under the base.
    EXPECT_EQ(platform::ResolveFileId(base.path(), QStringLiteral("DIR1\\MISSING")), root + QStringLiteral("dir1/MISSING"));
}

// One resolver over many IDs (what it remembers of folders and of the last folder part) answers
// as a fresh resolver does for each.
TEST(FileIdResolver, AnswersManyIdsAsSingleResolvesDo)
{
    QTemporaryDir base;
    testsupport::Touch(base.filePath(QStringLiteral("dir1/im0001")));
    testsupport::Touch(base.filePath(QStringLiteral("dir1/IM0002")));
    testsupport::Touch(base.filePath(QStringLiteral("dir2/sub/IM1")));
    testsupport::Touch(base.filePath(QStringLiteral("FILE")));
    // The order matters: folders repeat, change case and alternate, and a refused ID comes before
    // a good one, so stale state from an earlier ID would show up as a different answer.
    const QString ids[] = {
        QStringLiteral("DIR1\\IM0001"), QStringLiteral("DIR1\\IM0002"), QStringLiteral("dir1\\IM0002"),
        QStringLiteral("DIR2\\SUB\\IM1"), QStringLiteral("DIR2\\SUB\\MISSING"), QStringLiteral("FILE\\IM1"),
        QStringLiteral("DIR1\\IM0001"), QStringLiteral("..\\DIR1"), QStringLiteral("DIR1")};
    platform::FileIdResolver resolver(base.path());
    for (const QString& id : ids) {
        bool regular = false;
        EXPECT_EQ(resolver.Resolve(id, &regular), platform::ResolveFileId(base.path(), id)) << id.toStdString();
        EXPECT_EQ(regular, QFileInfo(platform::ResolveFileId(base.path(), id)).isFile()) << id.toStdString();
    }
    // Starts as true to prove that the resolver writes false; FILE is a regular file, so nothing
    // can exist below it.
    bool regular = true;
    EXPECT_EQ(resolver.Resolve(QStringLiteral("FILE\\IM1"), &regular), base.path() + QStringLiteral("/FILE/IM1"));
    EXPECT_FALSE(regular);
}

TEST(FileIdResolver, RefusesALinkThatLeadsOutOfTheBase)
{
    QTemporaryDir outside;
    QTemporaryDir base;
    testsupport::Touch(outside.filePath(QStringLiteral("SECRET")));
    ASSERT_TRUE(QFile::link(outside.path(), base.filePath(QStringLiteral("OUT"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("SECRET")), base.filePath(QStringLiteral("FILE"))));
    EXPECT_TRUE(platform::ResolveFileId(base.path(), QStringLiteral("OUT\\SECRET")).isEmpty());
    // The link is found here only by ignoring case, so the check must also cover names matched
    // that way.
    EXPECT_TRUE(platform::ResolveFileId(base.path(), QStringLiteral("out\\secret")).isEmpty());
    // The place where this file would be lies outside the base, so the rule for missing files does
    // not apply.
    EXPECT_TRUE(platform::ResolveFileId(base.path(), QStringLiteral("OUT\\MISSING")).isEmpty());
    EXPECT_TRUE(platform::ResolveFileId(base.path(), QStringLiteral("FILE")).isEmpty());
}

} // namespace
