/*
 * Checks the text styles 0 to 5 of a date and time record and how the record is filled from a
 * file's modification time. Make builds records from plain integers. The file tests use temporary
 * folders and compare results through style 5, the one style that shows the time, so they rely on
 * the formatting being right.
 */
#include "dicom/DateTime.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

CDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    CDateTime value;
    value.year = static_cast<int16_t>(year);
    value.month = static_cast<int8_t>(month);
    value.day = static_cast<int8_t>(day);
    value.hour = static_cast<int8_t>(hour);
    value.minute = static_cast<int8_t>(minute);
    value.second = static_cast<int8_t>(second);
    return value;
}

} // namespace

TEST(DateTime, FormatsEachStyle)
{
    // Two-digit years keep their leading zeros, years below 1000 are padded to four digits, and
    // second 60 is printed as it stands. A style outside 0 to 5 gives an empty text.
    struct Case {
        CDateTime value;
        int style;
        const char* text;
    } const cases[] = {
        {Make(2014, 3, 7, 9, 5, 30), 0, "2014/03/07"},
        {Make(2014, 3, 7, 9, 5, 30), 1, "03/07/2014"},
        {Make(2014, 3, 7, 9, 5, 30), 2, "03/07/14"},
        {Make(2014, 3, 7, 9, 5, 30), 3, "07/03/2014"},
        {Make(2014, 3, 7, 9, 5, 30), 4, "07/03/14"},
        {Make(2014, 3, 7, 9, 5, 30), 5, "2014/03/07 09:05:30"},
        {Make(2014, 3, 7, 9, 0, 1), 5, "2014/03/07 09:00:01"},
        {Make(2005, 12, 31), 2, "12/31/05"},
        {Make(2000, 1, 2), 4, "02/01/00"},
        {Make(987, 1, 2), 0, "0987/01/02"},
        {Make(2016, 12, 31, 23, 59, 60), 5, "2016/12/31 23:59:60"},
        {Make(2014, 3, 7), 6, ""},
        {Make(2014, 3, 7), -1, ""},
    };
    // A comma-decimal, day-first default locale must change nothing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases)
        EXPECT_EQ(c.value.Format(c.style), QString::fromLatin1(c.text)) << c.style << " " << c.text;
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST(DateTime, ReadsTheModificationTimeInLocalTime)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("ñame ü.dcm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The time is stamped as local time, so the expected text holds in whatever time zone the test
    // runs.
    const QDateTime stamp(QDate(2014, 3, 7), QTime(9, 5, 30), Qt::LocalTime);
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    CDateTime value;
    ASSERT_TRUE(value.FromFileModificationTime(path));
    EXPECT_EQ(value.Format(5), QStringLiteral("2014/03/07 09:05:30"));
}

TEST(DateTime, MissingFileLeavesTheRecordUnchanged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each field has a value of its own, so a failed read that changed even one of them would
    // show.
    CDateTime value = Make(2001, 2, 3, 4, 5, 6);
    EXPECT_FALSE(value.FromFileModificationTime(folder.filePath(QStringLiteral("missing.dcm"))));
    EXPECT_FALSE(value.FromFileModificationTime(QString()));
    EXPECT_EQ(value.Format(5), QStringLiteral("2001/02/03 04:05:06"));
}
