#pragma once
// The effective date dialog, IDD_EFFECTIVE_DATE: a month calendar, OK and
// Cancel. OK applies the core's date rule; a refused day shows the refusal
// over the dialog, which stays open.

#include "run/EffectiveDate.h"

#include <windows.h>

#include <optional>

namespace tarvex::win {

// Runs the dialog modally over hOwner; none when it was cancelled.
std::optional<CalendarDate> AskEffectiveDate(HWND hOwner);

}  // namespace tarvex::win
