// Writing the tree as a DICOMDIR file: layout, offsets, records, files left out, replacing
// the old file.
#include "FileSizeLimit.h"
#include "SeriesTestFiles.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <cstring>

namespace {

// The pointers in items belong to file, so they are valid only as long as this object lives.
// starts and items run in parallel: starts[i] is where items[i] begins in the file.
struct Written {
    CDicomHeader file;
    std::vector<uint32_t> starts; // item starts, as the reader saw them
    std::vector<CDicomTag*> items;
};

// An absent element and one whose value is not 4 bytes long both give 0, the same as a stored
// zero. A check against 0 therefore does not prove that the element is there.
uint32_t Offset(const CDicomTag* element)
{
    uint32_t value = 0;
    if (element && element->m_Data.GetHeldLength() == 4)
        std::memcpy(&value, element->m_Data.m_pValue, 4);
    return value;
}

// Searches the direct children only and returns the first match. The item itself must not be null;
// a null result may go straight to Offset or Value, which both accept it.
CDicomTag* Child(const CDicomTag* item, uint16_t group, uint16_t element)
{
    for (CDicomTag* child : item->m_Children)
        if (child->m_nGroup == group && child->m_nElement == element)
            return child;
    return nullptr;
}

// The marker for a missing element keeps it apart from one written with no value: comparing with
// an empty QByteArray passes only if the element is present.
QByteArray Value(const CDicomTag* element)
{
    return element ? QByteArray(reinterpret_cast<const char*>(element->m_Data.m_pValue),
                                element->m_Data.GetHeldLength())
                   : QByteArray("<absent>");
}

// Appends to the vectors without clearing them, so each call needs a fresh Written.
bool ReadBack(const QString& folder, Written& written)
{
    if (!written.file.LoadDicomDir(folder + QStringLiteral("/DICOMDIR")))
        return false;
    for (CDicomTag* item : written.file.FindTag(0x0004, 0x1220)->m_Children) {
        written.items.push_back(item);
        // An item's value begins after its 8-byte header (4 bytes of tag, 4 of length), while
        // directory offsets point at the item tag. A value offset of 400 thus means a record start
        // of 392.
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
    // The struct is reused, so patient, study and series stay the same and the second file joins
    // the first one's series. That gives 1 + 1 + 1 + 2 = 5 records.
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
    // Text values have even length: PATIENT (7 characters), STUDY and IMAGE (5 each) gain a blank,
    // SERIES (6) needs none.
    const char* types[] = {"PATIENT ", "STUDY ", "SERIES", "IMAGE ", "IMAGE "};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Value(Child(written.items[i], 0x0004, 0x1430)), QByteArray(types[i]));
    const auto& s = written.starts;
    // With a single patient, the first and the last root record are the same one.
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1200)), s[0]);
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1202)), s[0]);
    // Record by record, next is the following sibling and lower the first child; 0 means none.
    // Only the first image has a sibling, at s[4], and the chain downwards ends at that image
    // because images have no children.
    const uint32_t next[] = {0, 0, 0, s[4], 0};
    const uint32_t lower[] = {s[1], s[2], s[3], 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Offset(Child(written.items[i], 0x0004, 0x1400)), next[i]) << i;
        EXPECT_EQ(Offset(Child(written.items[i], 0x0004, 0x1420)), lower[i]) << i;
    }
    // The first record follows the meta group (with its group length), the file-set elements
    // and the sequence header.
    uint32_t before = 132 + 12;
    // The starting 144 bytes are the 128-byte preamble, the 4-byte DICM prefix and the 12-byte
    // header of the sequence (tag 4, VR 2, reserved 2, length 4). The sequence is kept out of the
    // sum because its encoded size would include the records themselves.
    for (CDicomTag* element : written.file.m_Tags)
        if (element->m_nGroup == 0x0002 || (element->m_nGroup == 0x0004 && element->m_nElement < 0x1220))
            before += written.file.GetEncodedElementSize(element);
    EXPECT_EQ(s[0], before);
    const CDicomTag* groupLength = written.file.FindTag(0x0002, 0x0000);
    ASSERT_NE(groupLength, nullptr);
    uint32_t meta = 0;
    // The group length counts the bytes that follow it, so element 0 must not count itself.
    for (CDicomTag* element : written.file.m_Tags)
        if (element->m_nGroup == 0x0002 && element->m_nElement != 0)
            meta += written.file.GetEncodedElementSize(element);
    EXPECT_EQ(Offset(groupLength), meta);

    // Odd file IDs are padded with a blank, even ones not at all.
    EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1500)), QByteArray("SUB\\IM1 "));
    EXPECT_EQ(Value(Child(written.items[4], 0x0004, 0x1500)), QByteArray("SUB\\IM02"));
    // UIDs are padded with a NUL, not a blank: 9 characters become 10 bytes here, 19 become 20
    // below. The explicit length keeps that NUL in the expected value.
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
    // Only the patient ID and the instance UID change, yet the new ID must be enough to start a
    // second branch. Each patient brings four records (patient, study, series, image), so the
    // second one starts at index 4 of 8.
    image.patientId = QStringLiteral("P2");
    image.sopInstanceUid = QStringLiteral("1.2.3.3.9");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("B")), image));
    CDicomDir tree;
    MakeTree(tree, folder.path());
    ASSERT_TRUE(tree.WriteDicomDir());
    Written written;
    ASSERT_TRUE(ReadBack(folder.path(), written));
    ASSERT_EQ(written.items.size(), 8u);
    // The last root record is the second patient. The first patient's next offset leads to the
    // same place, and the second's is 0, which ends the chain.
    EXPECT_EQ(Offset(written.file.FindTag(0x0004, 0x1202)), written.starts[4]);
    EXPECT_EQ(Offset(Child(written.items[0], 0x0004, 0x1400)), written.starts[4]);
    EXPECT_EQ(Offset(Child(written.items[4], 0x0004, 0x1400)), 0u);
    EXPECT_EQ(Value(Child(written.items[1], 0x0008, 0x0050)), QByteArray("A1"));
}

// Every image that loads goes in, named by its path as it is: long names, blanks, names of a
// UID; a file without SOP UIDs is named by the placeholder UIDs; a file without meta group
// names the transfer syntax it was read in.
TEST(DicomDirWrite, WritesEveryImageWithItsPathAsItIs)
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
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("name with blanks")), image));
    image.sopInstanceUid = QStringLiteral("1.2.840.113619.2.55.3.4.77");
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("1.2.840.113619.2.55.3/1.2.840.113619.2.55.3.4.77.dcm")), image));
    CDicomDir tree;
    MakeTree(tree, folder.path());
    // The four files share one series, so the directory below holds 3 + 4 = 7 records, with the
    // images from index 3 on.
    ASSERT_EQ(tree.GetSeries(0, 0, 0)->m_Images.size(), 4u);
    ASSERT_TRUE(tree.WriteDicomDir());
    EXPECT_EQ(tree.GetSkippedFileCount(), 0u);
    Written written;
    ASSERT_TRUE(ReadBack(folder.path(), written));
    ASSERT_EQ(written.items.size(), 7u);
    // Keyed by file ID, so the checks do not depend on the order in which the images were written.
    std::map<QByteArray, const CDicomTag*> byId;
    for (size_t i = 3; i < written.items.size(); ++i)
        byId[Value(Child(written.items[i], 0x0004, 0x1500))] = written.items[i];
    const auto uid = [](const char* text) { // as written: padded to even length with a NUL
        QByteArray value(text);
        return value.size() % 2 ? value + QByteArray(1, '\0') : value;
    };
    const QByteArray ct = uid("1.2.840.10008.5.1.4.1.1.2");
    const QByteArray placeholder = uid("1.840.99999.99.99.9");
    struct Case {
        QByteArray fileId, sopClass, sopInstance;
    };
    // The file IDs have even lengths (4, 6, 16 and 52), so the keys carry no padding blank. An ID
    // of odd length added here would need one.
    const Case cases[] = {
        {"BARE", ct, uid("1.2.3.3.1")},
        {"NOUIDS", placeholder, placeholder},
        {"name with blanks", ct, uid("1.2.9")},
        {"1.2.840.113619.2.55.3\\1.2.840.113619.2.55.3.4.77.dcm", ct, uid("1.2.840.113619.2.55.3.4.77")},
    };
    for (const Case& c : cases) {
        const auto found = byId.find(c.fileId);
        ASSERT_NE(found, byId.end()) << c.fileId.constData();
        EXPECT_EQ(Value(Child(found->second, 0x0004, 0x1510)), c.sopClass) << c.fileId.constData();
        EXPECT_EQ(Value(Child(found->second, 0x0004, 0x1511)), c.sopInstance) << c.fileId.constData();
    }
    // The loop above has already asserted that BARE is in the map; otherwise operator[] would
    // insert a null pointer, which Child dereferences.
    EXPECT_EQ(Value(Child(byId["BARE"], 0x0004, 0x1512)), QByteArray("1.2.840.10008.1.2\0", 18));

    // Read back, every image is found again under its own name.
    CDicomDir again;
    again.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    ASSERT_NE(again.GetSeries(0, 0, 0), nullptr);
    QStringList found;
    // Cuts off the folder and the slash after it, leaving the path relative to the folder.
    for (const auto& each : again.GetSeries(0, 0, 0)->m_Images)
        found << ResolveImageFile(folder.path(), each->GetFilePath()).mid(folder.path().size() + 1);
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("1.2.840.113619.2.55.3/1.2.840.113619.2.55.3.4.77.dcm"),
                                  QStringLiteral("BARE"), QStringLiteral("NOUIDS"), QStringLiteral("name with blanks")}));
}

// A tree whose paths could lead out of the base folder (a tree read from a stranger's DICOMDIR)
// writes none of them: each such image is left out and counted.
TEST(DicomDirWrite, NeverWritesAnIdThatLeadsOutOfTheFolder)
{
    QTemporaryDir outer;
    const QString base = outer.filePath(QStringLiteral("base"));
    ASSERT_TRUE(seriestest::WriteImage(base + QStringLiteral("/IM1"), {}));
    // This file really exists beside the base folder, so the first path below names a readable
    // file and cannot be left out merely for pointing at nothing.
    ASSERT_TRUE(seriestest::WriteImage(outer.filePath(QStringLiteral("OUTSIDE")), {}));
    ASSERT_TRUE(seriestest::WriteImage(base + QStringLiteral("/SUB/IM2"), {}));
    // In turn: a step to the parent, a leading separator, an empty component, a "." component, a
    // ".." that would still end inside the folder, a trailing separator, and an embedded NUL.
    const QString unsafe[] = {QStringLiteral("..\\OUTSIDE"), QStringLiteral("\\IM1"), QStringLiteral("SUB\\\\IM2"),
                              QStringLiteral(".\\IM1"), QStringLiteral("SUB\\..\\IM1"), QStringLiteral("IM1\\"),
                              QStringLiteral("IM1") + QChar(0) + QStringLiteral("X")};
    for (const QString& path : unsafe) {
        CDicomDir tree;
        MakeTree(tree, base);
        CDicomDirSeries* series = tree.GetSeries(0, 0, 0);
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->m_Images.size(), 2u);
        // Both paths are set, so it does not matter which file the scan put first. The good image
        // shows that the rest of the tree is still written when its neighbour is left out.
        series->m_Images[0]->SetFilePath(QStringLiteral("IM1"));
        series->m_Images[1]->SetFilePath(path);
        ASSERT_TRUE(tree.WriteDicomDir());
        EXPECT_EQ(tree.GetSkippedFileCount(), 1u) << path.toStdString();
        Written written;
        ASSERT_TRUE(ReadBack(base, written));
        // Patient, study, series and the one image that remains.
        ASSERT_EQ(written.items.size(), 4u) << path.toStdString();
        EXPECT_EQ(Value(Child(written.items[3], 0x0004, 0x1500)), QByteArray("IM1 ")) << path.toStdString();
    }
}

TEST(DicomDirWrite, ReplacesTheOldFileOnlyWhenTheNewOneIsWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(seriestest::WriteImage(folder.filePath(QStringLiteral("IM1")), {}));
    const QString path = folder.filePath(QStringLiteral("DICOMDIR"));
    // 100 bytes lie below the 200-byte limit used later and are plainly not a directory, so any
    // change to the old file shows in the comparison.
    const QByteArray old(100, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CDicomDir tree;
    MakeTree(tree, folder.path());

    // The write fails (files may grow to 200 bytes only): the old file stays.
    const bool written = WithFileSizeLimit(200, [&tree] { return tree.WriteDicomDir(); });
    EXPECT_FALSE(written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();
    // The two files are IM1 and the old DICOMDIR.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary left

    // A read-only DICOMDIR is replaced by one its owner may write; other bits stay.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // The same tree is written again, so a failed write must leave it usable.
    ASSERT_TRUE(tree.WriteDicomDir());
    // The mask keeps the four permission groups: owner, user, group and other. Qt reports the
    // current user's rights beside the owner's, so the expected value names both; group read is
    // the bit carried over from the old file.
    EXPECT_EQ(QFile::permissions(path) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    CDicomDir again;
    again.ReadDicomDir(folder.path(), QStringLiteral("DICOMDIR"));
    EXPECT_EQ(again.m_Patients.size(), 1u);
}

} // namespace
