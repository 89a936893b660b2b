#pragma once
// The effective date of an XML price document: the day the prices start.

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

struct CalendarDate {
    int nYear = 0;
    int nMonth = 0;  // 1..12
    int nDay = 0;    // 1..31
};

// 0 for Sunday up to 6 for Saturday (proleptic Gregorian calendar).
int DayOfWeek(const CalendarDate& date);

bool IsValidCalendarDate(const CalendarDate& date);

// The dialog accepts a Sunday or a Friday, although its texts name only Sunday.
bool IsAcceptedEffectiveDay(const CalendarDate& date);

// "MM/DD/YYYY", formatted with "%02d/%02d/%04d".
std::string FormatEffectiveDate(const CalendarDate& date);

// Reads exactly "MM/DD/YYYY" naming a real calendar date; none otherwise.
std::optional<CalendarDate> ParseEffectiveDate(std::string_view strText);

}  // namespace tarvex
