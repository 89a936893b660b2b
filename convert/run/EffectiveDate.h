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
[[nodiscard]] std::optional<CalendarDate> ParseEffectiveDate(std::string_view strText);

enum class EffectiveDateStatus {
    Accepted,          // a calendar date on a day the rule allows
    NotACalendarDate,  // no such day: month 13, 30 February, or nothing handed over
    NotAnAcceptedDay,  // a real day, but neither a Sunday nor a Friday
};

// The effective-date rule's answer: the date as it goes into the price
// document, or why it is refused.
struct [[nodiscard]] EffectiveDateCheck {
    EffectiveDateStatus status = EffectiveDateStatus::Accepted;
    std::string strDate;  // "MM/DD/YYYY" when accepted

    explicit operator bool() const { return status == EffectiveDateStatus::Accepted; }
    // The refusal to show for a refused date: its row of the message table.
    const MessageText& Description() const;
};

// A day that is no calendar date, or that no day of the week allows, is refused.
EffectiveDateCheck CheckEffectiveDate(const CalendarDate& date);

}  // namespace tarvex
