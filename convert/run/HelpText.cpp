#include "run/HelpText.h"

#include "rows/PriceFileKind.h"
#include "run/EffectiveDate.h"

#include <vector>

namespace tarvex {
namespace {

// The days of the week the date rule accepts, from Sunday on: "a Sunday or a Friday".
std::string AcceptedDaysText() {
    // Indexed by DayOfWeek, so Sunday must stay first.
    static const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::vector<std::string> days;
    // Any week will do; 5 July 2009 is a Sunday.
    for (int nDay = 5; nDay < 12; ++nDay) {
        // Days 5 to 11 try each weekday once, Sunday first.
        const CalendarDate date{2009, 7, nDay};
        if (IsAcceptedEffectiveDay(date)) days.push_back(std::string("a ") + kDayNames[DayOfWeek(date)]);
    }
    std::string strText;
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The last entry is joined with "or", earlier ones with commas: three days would read "a
        // Sunday, a Monday or a Friday".
        if (i > 0) strText += i + 1 == days.size() ? " or " : ", ";
        strText += days[i];
    }
    return strText;
}

}  // namespace

std::string DesktopHelpText(const std::string& strDesktopFolder) {
    return "Drag the report file exported from KVT onto this window, or press Ctrl+O or double-click the window "
           "to choose it. Its name must contain " +
           KindCodeList() + ".\n\nFor " + XmlKindCodeList() + " you then pick the effective date, " +
           AcceptedDaysText() + ".\n\nThe price file (" + PriceFileNameList() +
           ") is written to your desktop folder:\n" +
           (strDesktopFolder.empty() ? std::string("(the desktop folder cannot be found)") : strDesktopFolder) +
           "\n\nTarvex closes once the price file is written.\n\nKeys: Ctrl+O chooses the report file, F1 shows this "
           "help, Enter or Esc closes Tarvex.";
}

// Unlike the window's text, this one breaks its lines itself and ends with a newline, so that what
// is printed next starts on a fresh line.
std::string CommandLineHelpText() {
    return "Converts one exported report file into its price file, written to the desktop folder or to\n"
           "--output-dir. The report's path must contain " +
           KindCodeList() + ";\nit gives " + PriceFileNameList() + ".\nFor " + XmlKindCodeList() +
           " give --effective-date MM/DD/YYYY, " + AcceptedDaysText() + ".\n";
}

}  // namespace tarvex
