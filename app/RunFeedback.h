#pragma once
// What the main window shows while a long run goes on: a busy cursor once
// the run has worked half a second, then, from a second on, how far the
// report is read and a Cancel button. A run over within a moment shows
// nothing. The bar and the button are made the first time they are needed:
// the window's template holds the label alone.

#include "run/ConversionProgress.h"

class QProgressBar;
class QPushButton;
class QWidget;

namespace tarvex {

class RunFeedback {
public:
    explicit RunFeedback(QWidget& window) : m_window(window) {}

    // A run begins: nothing shown yet, no stop asked.
    void Begin();
    // Shows what the progress calls for by now.
    void Show(const ConversionProgress& progress);
    // Takes it all away: before a message or the date dialog, and at the end.
    void Hide();

    // Cancel, Esc or the window's close: the run stops at its next read.
    void AskStop() { m_bStopAsked = true; }
    bool StopAsked() const { return m_bStopAsked; }

private:
    void MakeControls();

    QWidget& m_window;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_bBusyCursor = false;
    bool m_bStopAsked = false;
};

}  // namespace tarvex
