#pragma once
// The effective date of an XML price document: the day the prices start.

#include "run/Messages.h"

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

// A Sunday or a Friday is accepted, although the dialog's label and the
// refusal name only Sunday.
bool IsAcceptedEffectiveDay(const CalendarDate& date);

// "MM/DD/YYYY", formatted with "%02d/%02d/%04d".
std::string FormatEffectiveDate(const CalendarDate& date);

// Reads exactly "MM/DD/YYYY" naming a real calendar date; none otherwise.
std::optional<CalendarDate> ParseEffectiveDate(std::string_view strText);

// The effective-date rule: the date as it goes into the price document, or
// the refusal to show.
struct EffectiveDateCheck {
    std::string strDate;                    // "MM/DD/YYYY" when accepted
    const MessageText* pRefusal = nullptr;  // set when refused
    bool Accepted() const { return pRefusal == nullptr; }
};

// A day that is no calendar date, or that no day of the week allows, is refused.
EffectiveDateCheck CheckEffectiveDate(const CalendarDate& date);
// The same for a date written out "MM/DD/YYYY": a malformed text is refused too.
EffectiveDateCheck CheckEffectiveDate(std::string_view strText);

}  // namespace tarvex
