#include "run/EffectiveDate.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(EffectiveDate, AcceptsSundayAndFridayOnly) {
    // The week of 5 July 2009, Sunday to Saturday.
    const bool kAccepted[] = {true, false, false, false, false, true, false};
    for (int nDay = 5; nDay <= 11; ++nDay) {
        const CalendarDate date{2009, 7, nDay};
        EXPECT_EQ(DayOfWeek(date), nDay - 5);
        EXPECT_EQ(IsAcceptedEffectiveDay(date), kAccepted[nDay - 5]) << nDay;
    }
    EXPECT_TRUE(IsAcceptedEffectiveDay({2009, 7, 3}));   // a Friday
    EXPECT_FALSE(IsAcceptedEffectiveDay({2009, 7, 6}));  // a Monday
    EXPECT_EQ(DayOfWeek({2000, 2, 29}), 2);              // leap day, a Tuesday
    EXPECT_EQ(DayOfWeek({2026, 12, 18}), 5);             // a Friday
}

TEST(EffectiveDate, FormatsMonthDayYearZeroPadded) {
    EXPECT_EQ(FormatEffectiveDate({2009, 7, 5}), "07/05/2009");
    EXPECT_EQ(FormatEffectiveDate({2010, 1, 3}), "01/03/2010");
    EXPECT_EQ(FormatEffectiveDate({2014, 12, 28}), "12/28/2014");
}

TEST(EffectiveDate, ParsesOnlyRealDatesWrittenMmDdYyyy) {
    const auto date = ParseEffectiveDate("06/01/2014");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->nYear, 2014);
    EXPECT_EQ(date->nMonth, 6);
    EXPECT_EQ(date->nDay, 1);
    EXPECT_TRUE(ParseEffectiveDate("02/29/2016"));
    for (const char* pszBad : {"", "6/1/2014", "06-01-2014", "2014/06/01", "13/01/2014", "00/10/2014", "02/29/2015",
                               "04/31/2014", "06/00/2014", "06/01/0000", "06/01/2014 ", "0a/01/2014", "06/01/20145"})
        EXPECT_FALSE(ParseEffectiveDate(pszBad)) << pszBad;
}

// Days at the edges of months and of the leap-year rule.
TEST(EffectiveDate, CalendarDatesFollowTheGregorianRule) {
    const struct {
        CalendarDate date;
        bool bValid;
    } kCases[] = {
        {{2024, 2, 29}, true},                          // every fourth year
        {{2023, 2, 29}, false},                         // not the others
        {{1900, 2, 29}, false},                         // not a century
        {{2100, 2, 29}, false}, {{2000, 2, 29}, true},  // unless it divides by 400
        {{2400, 2, 29}, true},  {{2026, 2, 28}, true},  {{2026, 12, 31}, true},  {{2026, 12, 32}, false},
        {{2026, 1, 32}, false}, {{2026, 4, 31}, false}, {{2026, 11, 31}, false}, {{2026, 7, 31}, true},
        {{2026, 8, 31}, true},  {{2026, 0, 1}, false},  {{2026, 13, 1}, false},  {{2026, 6, 0}, false},
        {{0, 6, 1}, false},
    };
    for (const auto& testCase : kCases) {
        const CalendarDate& date = testCase.date;
        EXPECT_EQ(IsValidCalendarDate(date), testCase.bValid) << FormatEffectiveDate(date);
    }
}

// The rule as the command line applies it to the text it is given: a text
// that is no date hands over no real day.
EffectiveDateCheck CheckWrittenDate(const char* pszText) {
    return CheckEffectiveDate(ParseEffectiveDate(pszText).value_or(CalendarDate{}));
}

TEST(EffectiveDate, RuleGivesTheDateOrTheRefusal) {
    const struct {
        const char* pszText;
        const char* pszDate;     // when accepted
        const char* pszRefusal;  // when refused
    } kCases[] = {
        {"07/05/2009", "07/05/2009", nullptr},  // a Sunday
        {"07/03/2009", "07/03/2009", nullptr},  // a Friday
        {"07/08/2009", nullptr, "The effective date must be a Sunday."},
        {"07/11/2009", nullptr, "The effective date must be a Sunday."},
        {"2026-12-20", nullptr, "The effective date must be written MM/DD/YYYY, for example 12/20/2026."},
        {"12/20/26", nullptr, "The effective date must be written MM/DD/YYYY, for example 12/20/2026."},
        {"02/30/2026", nullptr, "The effective date must be written MM/DD/YYYY, for example 12/20/2026."},
        {"1/5/2025", nullptr, "The effective date must be written MM/DD/YYYY, for example 12/20/2026."},
    };
    for (const auto& testCase : kCases) {
        const EffectiveDateCheck check = CheckWrittenDate(testCase.pszText);
        EXPECT_EQ(static_cast<bool>(check), testCase.pszDate != nullptr) << testCase.pszText;
        if (testCase.pszDate) {
            EXPECT_EQ(check.strDate, testCase.pszDate);
        }
        if (testCase.pszRefusal) {
            EXPECT_STREQ(check.Description().pszText, testCase.pszRefusal);
            EXPECT_EQ(check.Description().meaning, MessageMeaning::Refusal);
            EXPECT_EQ(check.Description().icon, MessageIcon::Error);
        }
    }
    // A calendar that hands over no real day is refused, not read out of range.
    EXPECT_EQ(CheckEffectiveDate(CalendarDate{2026, 13, 1}).status, EffectiveDateStatus::NotACalendarDate);
    EXPECT_EQ(CheckEffectiveDate(CalendarDate{2026, 2, 29}).status, EffectiveDateStatus::NotACalendarDate);
    EXPECT_EQ(CheckEffectiveDate(CalendarDate{2026, 12, 16}).status, EffectiveDateStatus::NotAnAcceptedDay);
}

}  // namespace
}  // namespace tarvex
