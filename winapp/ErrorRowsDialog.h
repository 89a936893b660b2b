#pragma once
// A message with detail lines (the rows that broke the row check, a note):
// the message's icon and text as a message box shows them, then every line in
// a list that scrolls, a Copy button and OK. Unlike a message box, which
// grows with its text until its buttons leave the screen, it always fits the
// work area of its monitor.

#include "run/Messages.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tarvex::win {

// Runs the dialog modally over hOwner, titled strTitle; the list holds lines,
// one row each.
void ShowErrorRowsDialog(HWND hOwner, const std::wstring& strTitle, const Message& message,
                         const std::vector<std::wstring>& lines);

}  // namespace tarvex::win
