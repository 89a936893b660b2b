#pragma once
// The dialog procedure of every dialog of Tarvex.exe: its message handler,
// behind the one guard that keeps exceptions out of the system's dialog loop.

#include "MessageBoxes.h"

#include <windows.h>

#include <exception>

namespace tarvex::win {

using DialogMessageHandler = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// No exception may cross the system's call back into the dialog loop: what
// nothing foresaw is shown over the dialog, which stays as it is.
template <DialogMessageHandler Handler>
INT_PTR CALLBACK GuardedDialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    try {
        return Handler(hDlg, nMessage, wParam, lParam);
    } catch (const std::exception& error) {
        ShowUnexpectedFailure(hDlg, error);
        return TRUE;
    }
}

}  // namespace tarvex::win
