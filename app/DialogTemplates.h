#pragma once
// The layouts of the two dialogs, in dialog units, with the ids and texts of
// their controls. The dialogs build themselves from these; tests check
// against them.

#include <QRect>

namespace tarvex::templates {

// End codes of the dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Main window, IDD_MAIN_DIALOG (102); the id names the window object.
inline constexpr const char* kMainCaption = "Tarvex";
inline constexpr QRect kMainDialog{0, 0, 243, 95};
inline constexpr QRect kMainLabel{21, 41, 206, 12};
inline constexpr const char* kMainLabelText = "Drag File from KVT - A006 , A021, DM01, DD01 Price file here.";

// Effective date dialog, IDD_EFFECTIVE_DATE (129), with its calendar IDC_CALENDAR (1001).
inline constexpr const char* kDateCaption = "Halvorn's Effective Price";
inline constexpr QRect kDateDialog{0, 0, 222, 208};
inline constexpr QRect kDateOk{165, 7, 50, 14};
inline constexpr QRect kDateCancel{165, 24, 50, 14};
inline constexpr QRect kDateCalendar{31, 70, 140, 100};
inline constexpr QRect kDateLabel{38, 52, 127, 8};
inline constexpr const char* kDateLabelText = "Select a Sunday for the Effective Date:";

}  // namespace tarvex::templates
