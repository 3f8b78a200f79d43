// Writing the tree as a DICOMDIR file: layout, offsets, records, files left out, replacing
// the old file.
#include "SeriesTestFiles.h"
#include "series/DicomDir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

struct Written {
    CDicomHeader file;
    std::vector<uint32_t> starts; // item starts, as the reader saw them
    std::vector<CDicomTag*> items;
};

uint32_t Offset(const CDicomTag* element)
{
    uint32_t value = 0;
    if (element && element->m_Data.GetHeldLength() == 4)
        std::memcpy(&value, element->m_Data.m_pValue, 4);
    return value;
}

CDicomTag* Child(const CDicomTag* item, uint16_t group, uint16_t element)
{
    for (CDicomTag* child : item->m_Children)
        if (child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

QByteArray Value(const CDicomTag* element)
{
    return element ? QByteArray(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                                element->m_Data.GetHeldLength())
                   : QByteArray("<absent>");
}

bool ReadBack(const QString& folder, Written& written)
{
    if (!written.file.LoadDicomDir(folder + QStringLiteral("/DICOMDIR")))
        return false;
    for (CDicomTag* item : written.file.FindTag(0x0004, 0x1220)->m_Children) {
        written.items.push_back(item);
        written.starts.push_back(item->m_nValueOffset - 8);
    }
    return true;
}

void MakeTree(CDicomDir& tree, const QString& folder)
{
    tree.CreateFromFolder(folder, true, QString(), false);
}

TEST(DicomDirWrite, LaysOutOneSeriesWithItsOffsets)
{
    QTemporaryDir folder;
    seriestest::ImageFile image;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("SUB/IM1")), image));
    image.instanceNumber = QStringLiteral("2");
    image.sopInstanceUid = QStringLiteral("1.2.3.3.2");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("SUB/IM02")), image));
    CDicomDir tree;
    MakeTree(tree, folder.path());
    ASSERT_TRUE(tree.WriteDicomDir());
    EXPECT_EQ(tree.GetSkippedFileCount(), 0u);

    Written written;
    ASSERT_TRUE(ReadBack(folder.path(), written));
    ASSERT_EQ(written.items.size(), 5u);
    const char* types[] = {"PATIENT ", "STUDY ", "SERIES", "IMAGE ", "IMAGE "};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Value(Child(written.items[i], 0x0004, 0x1430)), QByteArray(types[i]));
    const auto& s = written.starts;
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1200)), s[0]);
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1202)), s[0]);
    const uint32_t next[] = {0, 0, 0, s[4], 0};
    const uint32_t lower[] = {s[1], s[2], s[3], 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Offset(Child(written.items[i], 0x0004, 0x1400)), next[i]) << i;
        EXPECT_EQ(Offset(Child(written.items[i], 0x0004, 0x1420)), lower[i]) << i;
    }
    // The first record follows the meta group (with its group length), the file-set elements
    // and the sequence header.
    uint32_t before = 132 + 12;
    for (CDicomTag* element : written.file.m_Tags)
        if (element->m_nGroup == 0x0002 || (element->m_nGroup == 0x0004 && element->m_nElement < 0x1220))
            before += written.file.GetEncodedElementSize(element);
    EXPECT_EQ(s[0], before);
    const CDicomTag* groupLength = written.file.FindTag(0x0002, 0x0000);
    ASSERT_NE(groupLength, nullptr);
    uint32_t meta = 0;
    for (CDicomTag* element : written.file.m_Tags)
        if (element->m_nGroup == 0x0002 && element->m_nElement != 0)
            meta += written.file.GetEncodedElementSize(element);
    EXPECT_EQ(Offset(groupLength), meta);

    // Odd file IDs are padded with a blank, even ones not at all.
    EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1500)), QByteArray("SUB\\IM1 "));
    EXPECT_EQ(Value(Child(written.items[4], 0x0004, 0x1500)), QByteArray("SUB\\IM02"));
    EXPECT_EQ(Value(Child(written.items[4], 0x0004, 0x1511)), QByteArray("1.2.3.3.2\0", 10));
    EXPECT_EQ(Value(Child(written.items[4], 0x0004, 0x1512)), QByteArray("1.2.840.10008.1.2.1\0", 20));
    // Type 2 keys the files lack are written empty.
    EXPECT_EQ(Value(Child(written.items[1], 0x0008, 0x0050)), QByteArray());
    EXPECT_EQ(Value(Child(written.items[0], 0x0010, 0x0010)), QByteArray("DOE^JOHN"));

    // Read back, the same tree.
    CDicomDir again;
    again.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    ASSERT_NE(again.GetSeries(0, 0, 0), nullptr);
    EXPECT_EQ(again.GetSeries(0, 0, 0)->GetImagePath(1), QStringLiteral("SUB\\IM02"));
}

TEST(DicomDirWrite, LinksTheRootRecordsOfTwoPatients)
{
    QTemporaryDir folder;
    seriestest::ImageFile image;
    image.withAccessionNumber = true;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("A")), image));
    image.patientId = QStringLiteral("P2");
    image.sopInstanceUid = QStringLiteral("1.2.3.3.9");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("B")), image));
    CDicomDir tree;
    MakeTree(tree, folder.path());
    ASSERT_TRUE(tree.WriteDicomDir());
    Written written;
    ASSERT_TRUE(ReadBack(folder.path(), written));
    ASSERT_EQ(written.items.size(), 8u);
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1202)), written.starts[4]);
    EXPECT_EQ(Offset(Child(written.items[0], 0x0004, 0x1400)), written.starts[4]);
    EXPECT_EQ(Offset(Child(written.items[4], 0x0004, 0x1400)), 0u);
    EXPECT_EQ(Value(Child(written.items[1], 0x0008, 0x0050)), QByteArray("A1"));
}

// Files without SOP UIDs or with a path no file ID can hold are left out and counted; a file
// without meta group names the transfer syntax it was read in.
TEST(DicomDirWrite, LeavesOutFilesItCannotDescribe)
{
    QTemporaryDir folder;
    seriestest::ImageFile image;
    image.withMeta = false;
    image.implicitVR = true;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("BARE")), image));
    image.withSopUids = false;
    image.sopInstanceUid.clear();
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("NOUIDS")), image));
    image.withSopUids = true;
    image.sopInstanceUid = QStringLiteral("1.2.9");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("NAME WITH BLANKS")), image));
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("AVERYLONGNAMEOFMORETHAN16")), image));
    CDicomDir tree;
    MakeTree(tree, folder.path());
    ASSERT_EQ(tree.GetSeries(0, 0, 0)->m_Images.size(), 4u);
    ASSERT_TRUE(tree.WriteDicomDir());
    EXPECT_EQ(tree.GetSkippedFileCount(), 3u);
    Written written;
    ASSERT_TRUE(ReadBack(folder.path(), written));
    ASSERT_EQ(written.items.size(), 4u);
    EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1500)), QByteArray("BARE"));
    EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1510)), QByteArray("1.2.840.10008.5.1.4.1.1.2\0", 26));
    EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1512)), QByteArray("1.2.840.10008.1.2\0", 18));
}

TEST(DicomDirWrite, ReplacesTheOldFileOnlyWhenTheNewOneIsWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM1")), {}));
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    const QByteArray old(100, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CDicomDir tree;
    MakeTree(tree, folder.path());

    // The write fails (files may grow to 200 bytes only): the old file stays.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = tree.WriteDicomDir();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary left

    // A read-only DICOMDIR is replaced by one its owner may write; other bits stay.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(tree.WriteDicomDir());
    EXPECT_EQ(QFile::permissions(path) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    CDicomDir again;
    again.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(again.m_Patients.size(), 1u);
}

} // namespace
