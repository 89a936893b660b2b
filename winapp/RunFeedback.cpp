#include "RunFeedback.h"

#include "DialogTemplates.h"

#include <commctrl.h>

namespace tarvex::win {
namespace {

constexpr int kBarScale = 1000;  // tenths of a percent: a large report still moves the bar
// At most this many messages at a time, so a flood of them cannot hold the run.
constexpr int kMessagesPerPump = 200;

RECT DialogRect(HWND hDlg, const gui::Rect& rect) {
    RECT pixels{rect.nX, rect.nY, rect.nX + rect.nWidth, rect.nY + rect.nHeight};
    MapDialogRect(hDlg, &pixels);
    return pixels;
}

HWND MakeChild(HWND hDlg, const wchar_t* pszClass, const wchar_t* pszText, DWORD nStyle, int nId,
               const gui::Rect& rect) {
    const RECT pixels = DialogRect(hDlg, rect);
    const HWND hChild =
        CreateWindowExW(0, pszClass, pszText, WS_CHILD | nStyle, pixels.left, pixels.top, pixels.right - pixels.left,
                        pixels.bottom - pixels.top, hDlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                        GetModuleHandleW(nullptr), nullptr);
    if (hChild) SendMessageW(hChild, WM_SETFONT, SendMessageW(hDlg, WM_GETFONT, 0, 0), FALSE);
    return hChild;
}

}  // namespace

void RunFeedback::Begin(HWND hMain) {
    m_hMain = hMain;
    m_bStopAsked = false;
    Hide();
    // The shell shows a drag over the window as refused while the run goes on.
    DragAcceptFiles(hMain, FALSE);
}

void RunFeedback::End() {
    Hide();
    if (m_hMain) DragAcceptFiles(m_hMain, TRUE);
    m_hMain = nullptr;
}

void RunFeedback::MakeControls() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    m_hBar = MakeChild(m_hMain, PROGRESS_CLASSW, nullptr, 0, IDC_RUN_PROGRESS, templates::kMainProgress);
    SendMessageW(m_hBar, PBM_SETRANGE32, 0, kBarScale);
    m_hCancel = MakeChild(m_hMain, L"BUTTON", L"" MAIN_CANCEL_RUN_TEXT, WS_TABSTOP | BS_PUSHBUTTON, IDC_CANCEL_RUN,
                          templates::kMainCancelRun);
}

void RunFeedback::Show(const ConversionProgress& progress) {
    if (!m_hMain) return;
    if (progress.working >= kBusyCursorAfter && !m_bBusyCursor) {
        m_bBusyCursor = true;
        RefreshCursor();
    }
    if (progress.working < kProgressShownAfter) return;
    if (!m_hBar) MakeControls();
    if (!m_hBar || !m_hCancel) return;
    SendMessageW(m_hBar, PBM_SETPOS, static_cast<WPARAM>(progress.PartRead(kBarScale)), 0);
    if (!IsWindowVisible(m_hBar)) {
        ShowWindow(m_hBar, SW_SHOWNA);
        ShowWindow(m_hCancel, SW_SHOWNA);
        // Space presses it; Enter stays the window's own, which a run does not take.
        SendMessageW(m_hMain, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hCancel), TRUE);
    }
}

void RunFeedback::Hide() {
    if (m_bBusyCursor) {
        m_bBusyCursor = false;
        RefreshCursor();
    }
    if (m_hBar) {
        ShowWindow(m_hBar, SW_HIDE);
        SendMessageW(m_hBar, PBM_SETPOS, 0, 0);
    }
    if (m_hCancel) ShowWindow(m_hCancel, SW_HIDE);
}

void RunFeedback::RefreshCursor() const {
    POINT pointer{};
    if (!m_hMain || !GetCursorPos(&pointer)) return;
    const HWND hUnder = WindowFromPoint(pointer);
    if (hUnder && GetAncestor(hUnder, GA_ROOT) == m_hMain)
        SetCursor(LoadCursorW(nullptr, m_bBusyCursor ? IDC_APPSTARTING : IDC_ARROW));
}

void RunFeedback::Pump() {
    MSG message;
    for (int i = 0; i < kMessagesPerPump && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (message.message == WM_QUIT) {
            // For the loop that waits for it; the run stops first.
            PostQuitMessage(static_cast<int>(message.wParam));
            AskStop();
            return;
        }
        if (m_hMain && IsDialogMessageW(m_hMain, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace tarvex::win
