#pragma once
// What the main window shows while a long run goes on: the busy cursor (the
// arrow with the hourglass: the window still takes Cancel) once the run has
// worked half a second, then, from a second on, how far the report is read
// and a Cancel button. The bar and the button are made the first time they
// are needed: the window's template holds the label alone. Pump hands the
// window's pending messages on, so it repaints and answers the system while
// the run goes on.

#include "run/ConversionProgress.h"

#include <windows.h>

namespace tarvex::win {

class RunFeedback {
public:
    // A run begins in hMain: nothing shown yet, no stop asked, no drop taken.
    void Begin(HWND hMain);
    // Shows what the progress calls for by now.
    void Show(const ConversionProgress& progress);
    // Takes it all away: before a message or the date dialog, and at the end.
    void Hide();
    // The run is over: the window takes drops again.
    void End();

    // Handles the main window's pending messages, as its dialog loop would.
    void Pump();

    bool Running() const { return m_hMain != nullptr; }
    // Cancel, Esc or the window's close: the run stops at its next read.
    void AskStop() { m_bStopAsked = true; }
    bool StopAsked() const { return m_bStopAsked; }
    // Whether WM_SETCURSOR is to show the busy cursor.
    bool BusyCursor() const { return m_bBusyCursor; }

private:
    void MakeControls();
    // The cursor as the window shows it now, when the pointer is over it.
    void RefreshCursor() const;

    HWND m_hMain = nullptr;
    HWND m_hBar = nullptr;
    HWND m_hCancel = nullptr;
    bool m_bBusyCursor = false;
    bool m_bStopAsked = false;
};

}  // namespace tarvex::win
