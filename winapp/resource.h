// Resource ids of Tarvex.exe (Tarvex.rc); the numbers are the program's own.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_MAIN_DIALOG 102
#define IDD_EFFECTIVE_DATE 129
#define IDC_CALENDAR 1001
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
