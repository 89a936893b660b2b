#pragma once
// Every message of the program: a modal box with one OK button and the
// message's icon, titled with the program file's name.

#include "run/Messages.h"

#include <windows.h>

#include <exception>
#include <string>

namespace tarvex::win {

// "Tarvex" for Tarvex.exe: the program file's name without its extension.
std::wstring ApplicationName();

// Owned by hOwner. A message with detail lines (error rows) shows them in a
// list below its text (ErrorRowsDialog.h).
void ShowMessageBox(HWND hOwner, const Message& message);

// What nothing foresaw, at the edge of a dialog procedure.
void ShowUnexpectedFailure(HWND hOwner, const std::exception& error);

}  // namespace tarvex::win
