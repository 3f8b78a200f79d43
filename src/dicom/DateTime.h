#pragma once
// A calendar date and time of day, filled from a file's modification time or by the caller from
// the local clock, and written in one of six fixed styles. The texts never follow the user's
// locale.
#include <QString>

#include <cstdint>

struct CDateTime {
    int16_t year = 0;   // full year, for example 2014
    int8_t month = 0;   // 1 to 12
    int8_t day = 0;     // 1 to 31
    int8_t hour = 0;    // 0 to 23
    int8_t minute = 0;  // 0 to 59
    int8_t second = 0;  // 0 to 59 (60 for a leap second)

    // Fills the record from the file's last modification time in local time; false, leaving the
    // record as it was, when the file cannot be examined or its time has no local calendar form.
    bool FromFileModificationTime(const QString& path);

    // Styles 0 to 5 as the members below; any other style gives the empty text.
    QString Format(int style) const;

    QString FormatYearMonthDay() const;       // 0: 2014/03/07
    QString FormatMonthDayYear() const;       // 1: 03/07/2014
    QString FormatMonthDayShortYear() const;  // 2: 03/07/14
    QString FormatDayMonthYear() const;       // 3: 07/03/2014
    QString FormatDayMonthShortYear() const;  // 4: 07/03/14
    QString FormatYearMonthDayTime() const;   // 5: 2014/03/07 09:05:30

private:
    int ShortYear() const;
};
