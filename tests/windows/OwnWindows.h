#pragma once
// The windows of this process that a test's second thread looks for while the
// first runs them modally: dialogs and message boxes, found by what they show.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace tarvex::win {

inline constexpr auto kTimeout = std::chrono::seconds(15);
inline constexpr int kMessageBoxTextId = 0xFFFF;

std::wstring TextOf(HWND hWnd);

// A visible window of this process of class #32770 (a dialog or a message
// box) that passes the test; null after the timeout.
HWND WaitForWindow(const std::function<bool(HWND)>& matches);
HWND WaitForMessageBox();

struct Box {
    HWND hOwner = nullptr;
    std::wstring strText;
};

// The box that is up: its owner and text, then OK, and gone.
Box AnswerMessageBox();

}  // namespace tarvex::win
