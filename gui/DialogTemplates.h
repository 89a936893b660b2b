/* The two dialog templates of the desktop programs, in dialog units, with the
   ids and texts of their controls. Tarvex.rc builds the Win32 templates from
   these macros (the resource compiler runs the C preprocessor, and knows
   nothing else of C++); the Qt dialogs lay themselves out from the constants
   below them. Styles are the resource script's own. */
#pragma once

#define IDR_MAINFRAME 128

/* Main window: one label, no buttons. */
#define IDD_MAIN_DIALOG 102
#define MAIN_DIALOG_CAPTION "Tarvex"
#define MAIN_DIALOG_RECT 0, 0, 243, 95
#define MAIN_LABEL_TEXT "Drag File from KVT - A006 , A021, DM01, DD01 Price file here."
#define MAIN_LABEL_RECT 21, 41, 206, 12
/* Shown under the label only while a long run goes on, so they are no part
   of the template: how far the report is read, and the button that stops it. */
#define IDC_RUN_PROGRESS 1002
#define IDC_CANCEL_RUN 1003
#define MAIN_PROGRESS_RECT 21, 62, 150, 12
#define MAIN_CANCEL_RUN_TEXT "Cancel"
#define MAIN_CANCEL_RUN_RECT 177, 61, 50, 14

/* Effective date dialog: the calendar's label, the calendar, OK and Cancel,
   in tab order. The label comes first so that it names the calendar for a
   screen reader, and its mnemonic (Alt+S in Tarvex.exe) moves to it. */
#define IDD_EFFECTIVE_DATE 129
#define IDC_CALENDAR 1001
#define DATE_DIALOG_CAPTION "Halvorn's Effective Price"
#define DATE_DIALOG_RECT 0, 0, 222, 208
#define DATE_OK_TEXT "OK"
#define DATE_OK_RECT 165, 7, 50, 14
#define DATE_CANCEL_TEXT "Cancel"
#define DATE_CANCEL_RECT 165, 24, 50, 14
#define DATE_CALENDAR_RECT 31, 70, 140, 100
#define DATE_LABEL_TEXT "Select a Sunday for the Effective Date:"
#define DATE_LABEL_MNEMONIC_TEXT "&Select a Sunday for the Effective Date:"
#define DATE_LABEL_RECT 38, 52, 127, 8

#ifndef RC_INVOKED
#include "DialogGeometry.h"

namespace tarvex::templates {

// End codes of the dialogs.
inline constexpr int kEndOk = 1;
inline constexpr int kEndCancel = 2;

inline constexpr const char* kMainCaption = MAIN_DIALOG_CAPTION;
inline constexpr gui::Rect kMainDialog{MAIN_DIALOG_RECT};
inline constexpr gui::Rect kMainLabel{MAIN_LABEL_RECT};
inline constexpr const char* kMainLabelText = MAIN_LABEL_TEXT;
inline constexpr gui::Rect kMainProgress{MAIN_PROGRESS_RECT};
inline constexpr const char* kMainCancelRunText = MAIN_CANCEL_RUN_TEXT;
inline constexpr gui::Rect kMainCancelRun{MAIN_CANCEL_RUN_RECT};

inline constexpr const char* kDateCaption = DATE_DIALOG_CAPTION;
inline constexpr gui::Rect kDateDialog{DATE_DIALOG_RECT};
inline constexpr const char* kDateOkText = DATE_OK_TEXT;
inline constexpr gui::Rect kDateOk{DATE_OK_RECT};
inline constexpr const char* kDateCancelText = DATE_CANCEL_TEXT;
inline constexpr gui::Rect kDateCancel{DATE_CANCEL_RECT};
inline constexpr gui::Rect kDateCalendar{DATE_CALENDAR_RECT};
inline constexpr gui::Rect kDateLabel{DATE_LABEL_RECT};
inline constexpr const char* kDateLabelText = DATE_LABEL_TEXT;

}  // namespace tarvex::templates
#endif
