/*
 * Turns a file's modification time into plain calendar fields, and those fields into text.
 * FromFileModificationTime makes its checks before it writes the first field, and Format picks one
 * of six formatters by number. The formatters read just the fields and do not check them, so a
 * default record gives "0000/00/00" in style 0.
 */
#include "dicom/DateTime.h"

#include <QDateTime>
#include <QFileInfo>

#include <limits>

namespace {

constexpr char kSeparator = '/';

} // namespace

bool CDateTime::FromFileModificationTime(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    const QDateTime modified = info.lastModified();  // local time
    if (!modified.isValid())
        return false;
    const QDate date = modified.date();
    const QTime time = modified.time();
    // QDate holds years far outside 16 bits, so the range is tested before the cast: 40000 would
    // otherwise be stored as -25536.
    if (date.year() < std::numeric_limits<int16_t>::min() || date.year() > std::numeric_limits<int16_t>::max())
        return false;
    year = static_cast<int16_t>(date.year());
    month = static_cast<int8_t>(date.month());
    day = static_cast<int8_t>(date.day());
    hour = static_cast<int8_t>(time.hour());
    minute = static_cast<int8_t>(time.minute());
    second = static_cast<int8_t>(time.second());
    return true;
}

QString CDateTime::Format(int style) const
{
    switch (style) {
    case 0: return FormatYearMonthDay();
    case 1: return FormatMonthDayYear();
    case 2: return FormatMonthDayShortYear();
    case 3: return FormatDayMonthYear();
    case 4: return FormatDayMonthShortYear();
    case 5: return FormatYearMonthDayTime();
    default: return {};
    }
}

QString CDateTime::FormatYearMonthDay() const
{
    return QString::asprintf("%04d%c%02d%c%02d", int(year), kSeparator, int(month), kSeparator, int(day));
}

QString CDateTime::FormatMonthDayYear() const
{
    return QString::asprintf("%02d%c%02d%c%04d", int(month), kSeparator, int(day), kSeparator, int(year));
}

QString CDateTime::FormatMonthDayShortYear() const
{
    return QString::asprintf("%02d%c%02d%c%02d", int(month), kSeparator, int(day), kSeparator, ShortYear());
}

QString CDateTime::FormatDayMonthYear() const
{
    return QString::asprintf("%02d%c%02d%c%04d", int(day), kSeparator, int(month), kSeparator, int(year));
}

QString CDateTime::FormatDayMonthShortYear() const
{
    return QString::asprintf("%02d%c%02d%c%02d", int(day), kSeparator, int(month), kSeparator, ShortYear());
}

QString CDateTime::FormatYearMonthDayTime() const
{
    return QString::asprintf("%04d%c%02d%c%02d %02d:%02d:%02d", int(year), kSeparator, int(month),
                             kSeparator, int(day), int(hour), int(minute), int(second));
}

// The remainder takes the sign of the year, so 100 is added before a second remainder brings the
// result into 0 to 99: 2014 gives 14, and -1 gives 99.
int CDateTime::ShortYear() const
{
    return (year % 100 + 100) % 100;
}
