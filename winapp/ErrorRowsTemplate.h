/* The dialog that shows a message with the error rows of a price file: the
   message's icon and text, the rows in a list, Copy and OK. Read by Tarvex.rc
   (the resource compiler runs the C preprocessor only) and the dialog's code. */
#pragma once

#define IDD_ERROR_ROWS 130
/* The text's id is a message box's, so that what reads message boxes reads this too. */
#define IDC_ERROR_ROWS_TEXT 0xFFFF
#define IDC_ERROR_ROWS_ICON 1101
#define IDC_ERROR_ROWS_LIST 1102
#define IDC_ERROR_ROWS_COPY 1103
#define ERROR_ROWS_DIALOG_RECT 0, 0, 320, 210
