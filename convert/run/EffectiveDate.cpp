#include "run/EffectiveDate.h"

#include <cstdio>

namespace tarvex {
namespace {

bool IsLeapYear(int nYear) { return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0; }

int DaysInMonth(int nYear, int nMonth) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return nMonth == 2 && IsLeapYear(nYear) ? 29 : kDays[nMonth - 1];
}

}  // namespace

bool IsValidCalendarDate(const CalendarDate& date) {
    // The month is tested before DaysInMonth uses it as an index; 0 or 13 would read outside the
    // table.
    return date.nYear >= 1 && date.nYear <= 9999 && date.nMonth >= 1 && date.nMonth <= 12 && date.nDay >= 1 &&
           date.nDay <= DaysInMonth(date.nYear, date.nMonth);
}

int DayOfWeek(const CalendarDate& date) {
    // Sakamoto's method.
    static const int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day takes effect only from March.
    // For 5 July 2009 the sum below is 2009 + 502 - 20 + 5 + 5 + 5 = 2506, and 2506 % 7 is 0, a
    // Sunday.
    int nYear = date.nYear - (date.nMonth < 3 ? 1 : 0);
    return (nYear + nYear / 4 - nYear / 100 + nYear / 400 + kMonthOffset[date.nMonth - 1] + date.nDay) % 7;
}

bool IsAcceptedEffectiveDay(const CalendarDate& date) {
    const int nDayOfWeek = DayOfWeek(date);
    return nDayOfWeek == 0 || nDayOfWeek == 5;
}

std::string FormatEffectiveDate(const CalendarDate& date) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%02d/%02d/%04d", date.nMonth, date.nDay, date.nYear);
    return szText;
}

std::optional<CalendarDate> ParseEffectiveDate(std::string_view strText) {
    // The length is tested first, which keeps every index below in range; "1/4/2026" has 8
    // characters and is refused.
    if (strText.size() != 10 || strText[2] != '/' || strText[5] != '/') return std::nullopt;
    auto readNumber = [&](std::size_t nStart, std::size_t nLength, int& nValue) {
        nValue = 0;
        for (std::size_t i = nStart; i < nStart + nLength; ++i) {
            // Digits only, so a sign or a blank is refused too.
            if (strText[i] < '0' || strText[i] > '9') return false;
            nValue = nValue * 10 + (strText[i] - '0');
        }
        return true;
    };
    CalendarDate date;
    if (!readNumber(0, 2, date.nMonth) || !readNumber(3, 2, date.nDay) || !readNumber(6, 4, date.nYear))
        return std::nullopt;
    if (!IsValidCalendarDate(date)) return std::nullopt;
    return date;
}

const MessageText& EffectiveDateCheck::Description() const {
    switch (status) {
        case EffectiveDateStatus::NotAnAcceptedDay:
            return messages::kEffectiveDateNotSunday;
        case EffectiveDateStatus::Accepted:  // nothing to refuse; the nearest text all the same
        case EffectiveDateStatus::NotACalendarDate:
            break;
    }
    return messages::kEffectiveDateMalformed;
}

EffectiveDateCheck CheckEffectiveDate(const CalendarDate& date) {
    EffectiveDateCheck check;
    if (!IsValidCalendarDate(date))
        check.status = EffectiveDateStatus::NotACalendarDate;
    else if (!IsAcceptedEffectiveDay(date))
        check.status = EffectiveDateStatus::NotAnAcceptedDay;
    else
        check.strDate = FormatEffectiveDate(date);
    return check;
}

}  // namespace tarvex
