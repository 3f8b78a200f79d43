// The File Information text: one block per frame with the source file's name, folder, size,
// times and permissions, derived here by hand from the file system's own answers (stat(1) for
// the times, access(2) for the permissions), and the same text from dicom-probe file-info.
#include "../common/TestSupport.h"
#include "SeriesFixtures.h"

#include "series/FileInformationText.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// "YYYY.MM.DD HH:MM" of seconds since the epoch, in local time.
QString Stamp(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

// Birth (or, where the file system keeps none, status change), modification and access
// times as stat(1) reports them.
std::array<qint64, 3> StatTimes(const QString& path)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%W %Z %Y %X"), path});
    stat.waitForFinished();
    const QList<QByteArray> fields = stat.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return {0, 0, 0};
    const qint64 born = fields[0].toLongLong() > 0 ? fields[0].toLongLong() : fields[1].toLongLong();
    return {born, fields[2].toLongLong(), fields[3].toLongLong()};
}

QString ExpectedBlock(int frame, const QString& folder, const QString& name, const QString& size)
{
    const QString path = folder + name;
    const auto times = StatTimes(path);
    const bool readable = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    const bool writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    QString text = QString(51, QLatin1Char('=')) + QStringLiteral("\r\nFrame ") + QString::number(frame) +
                   QStringLiteral("\r\nFile Name:    ") + name + QStringLiteral("\r\nFile Path:    ") + folder +
                   QStringLiteral("\r\n") + QString(102, QLatin1Char('-')) + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("File Size:    ") + size + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("Created:    ") + Stamp(times[0]) + QStringLiteral("\r\n");
    text += QStringLiteral("Modified:    ") + Stamp(times[1]) + QStringLiteral("\r\n");
    text += QStringLiteral("Accessed:    ") + Stamp(times[2]) + QStringLiteral("\r\n\r\n");
    if (readable && writable)
        text += QStringLiteral("Permissions:    Read-Write\r\n\r\n");
    else if (readable)
        text += QStringLiteral("Permissions:    Read\r\n\r\n");
    return text;
}

TEST(FileInformationText, SizesInKilobytesUpToOneMegabyteThenMegabytes)
{
    QTemporaryDir folder;
    const struct {
        qint64 bytes;
        const char* shown;
    } cases[] = {{1048576, "1024.00KB"}, {1048577, "1.00MB"}, {1536, "1.50KB"}, {0, "0.00KB"}, {3 * 1048576 + 524288, "3.50MB"}};
    for (const auto& c : cases) {
        const QString name = QStringLiteral("size%1.dcm").arg(c.bytes);
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.bytes));
        file.close();
        // A time in the past, kept stable by the file not being read before the text is made.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6)), QFileDevice::FileModificationTime);
        file.close();
        const QString text = FileInformationBlock(2, file.fileName());
        EXPECT_EQ(text, ExpectedBlock(2, folder.path() + QStringLiteral("/"), name, QString::fromLatin1(c.shown)));
        EXPECT_TRUE(text.contains(QStringLiteral("Modified:    2021.03.04 05:06\r\n"))) << qPrintable(text);
    }
}

TEST(FileInformationText, AFileThatIsGoneKeepsOnlyItsNameLines)
{
    const QString expected = QString(51, QLatin1Char('=')) + QStringLiteral("\r\nFrame 0\r\nFile Name:    gone.dcm\r\n") +
                             QStringLiteral("File Path:    /no/such/folder/\r\n") + QString(102, QLatin1Char('-')) +
                             QStringLiteral("\r\n\r\n");
    EXPECT_EQ(FileInformationBlock(0, QStringLiteral("/no/such/folder/gone.dcm")), expected);
    EXPECT_TRUE(FileInformationBlock(0, QString()).contains(QStringLiteral("File Name:    \r\nFile Path:    \r\n")));
}

TEST(FileInformationText, AReadOnlyFileReadsRead)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("locked.dcm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x", 1);
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
    const QString text = FileInformationBlock(0, file.fileName());
    // The superuser may write any file: access(2) says what this process may do.
    const bool writable = ::access(QFile::encodeName(file.fileName()).constData(), W_OK) == 0;
    EXPECT_TRUE(text.endsWith(writable ? QStringLiteral("Permissions:    Read-Write\r\n\r\n")
                                       : QStringLiteral("Permissions:    Read\r\n\r\n")))
        << qPrintable(text);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FileInformationText, TheProbeListsEveryFrameOfAMultiFrameFileWithTheSameFileLines)
{
    QTemporaryDir folder;
    seriesfixtures::Slice slice;
    slice.frames = 3;
    slice.instance = 1;
    slice.value = [](int x, int y, int f) { return x + y + 10 * f; };
    const QStringList paths = seriesfixtures::WriteSeries(folder, {slice});
    ASSERT_EQ(paths.size(), 1);
    QByteArray out, err;
    ASSERT_EQ(testsupport::RunProbe({QStringLiteral("file-info"), paths[0]}, &out, &err), 0) << err.constData();
    // The probe read the file: its times are taken now, after the read.
    const QString name = paths[0].mid(paths[0].lastIndexOf(QLatin1Char('/')) + 1);
    const QString size = QString::asprintf("%.2fKB", double(QFile(paths[0]).size()) / 1024.0);
    QString expected;
    for (int frame = 0; frame < 3; ++frame)
        expected += ExpectedBlock(frame, folder.path() + QStringLiteral("/"), name, size);
    EXPECT_EQ(QString::fromUtf8(out), expected);
}

}  // namespace
