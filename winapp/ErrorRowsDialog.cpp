#include "ErrorRowsDialog.h"

#include "ErrorRowsTemplate.h"
#include "GuardedDialogProc.h"
#include "WideText.h"
#include "WindowIcons.h"
#include "WindowPlacement.h"

#include <algorithm>

namespace tarvex::win {
namespace {

struct ErrorRowsState {
    const std::wstring* pTitle;
    const Message* pMessage;
    const std::vector<std::wstring>* pLines;
};

ErrorRowsState& StateOf(HWND hDlg) { return *reinterpret_cast<ErrorRowsState*>(GetWindowLongPtrW(hDlg, DWLP_USER)); }

// Dialog units of this dialog's font in pixels.
SIZE DialogUnits(HWND hDlg, int nX, int nY) {
    RECT rect{0, 0, nX, nY};
    MapDialogRect(hDlg, &rect);
    return SIZE{rect.right, rect.bottom};
}

// The height the text takes, broken into lines nWidth pixels wide, in the
// font of the control that shows it.
int TextHeight(HWND hControl, const std::wstring& strText, int nWidth) {
    const HDC hDC = GetDC(hControl);
    const HGDIOBJ hOldFont = SelectObject(hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(hControl, WM_GETFONT, 0, 0)));
    RECT rect{0, 0, nWidth, 0};
    DrawTextW(hDC, strText.c_str(), static_cast<int>(strText.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(hDC, hOldFont);
    ReleaseDC(hControl, hDC);
    return rect.bottom;
}

// The message's icon at the size of the window's DPI, as a message box shows it.
void ShowIcon(HWND hDlg, MessageIcon icon) {
    const int nSize = SystemMetricForDpi(SM_CXICON, WindowDpi(hDlg));
    const HANDLE hIcon = LoadImageW(nullptr, icon == MessageIcon::Error ? IDI_ERROR : IDI_INFORMATION, IMAGE_ICON,
                                    nSize, nSize, LR_SHARED);
    SendDlgItemMessageW(hDlg, IDC_ERROR_ROWS_ICON, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0);
}

// The icon and the text at the top, Copy and OK at the bottom right, the
// list in between taking what is left of the client area.
void LayOut(HWND hDlg) {
    RECT client{};
    GetClientRect(hDlg, &client);
    const int nWidth = static_cast<int>(client.right), nHeight = static_cast<int>(client.bottom);
    const SIZE margin = DialogUnits(hDlg, 7, 7), gap = DialogUnits(hDlg, 4, 4), button = DialogUnits(hDlg, 50, 14);
    const int nMarginX = static_cast<int>(margin.cx), nMarginY = static_cast<int>(margin.cy);
    const int nButtonWidth = static_cast<int>(button.cx), nButtonHeight = static_cast<int>(button.cy);
    const int nIcon = SystemMetricForDpi(SM_CXICON, WindowDpi(hDlg));
    const HWND hText = GetDlgItem(hDlg, IDC_ERROR_ROWS_TEXT);
    const int nTextLeft = nMarginX + nIcon + nMarginX;
    const int nTextWidth = std::max(0, nWidth - nTextLeft - nMarginX);
    const int nTextHeight = TextHeight(hText, Widen(StateOf(hDlg).pMessage->strText), nTextWidth);
    const int nButtonTop = std::max(0, nHeight - nMarginY - nButtonHeight);
    const int nListTop = nMarginY + std::max(nIcon, nTextHeight) + nMarginY;

    const auto place = [hDlg](int nId, int nX, int nY, int nWidth, int nHeight) {
        SetWindowPos(GetDlgItem(hDlg, nId), nullptr, nX, nY, std::max(0, nWidth), std::max(0, nHeight),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_ERROR_ROWS_ICON, nMarginX, nMarginY, nIcon, nIcon);
    place(IDC_ERROR_ROWS_TEXT, nTextLeft, nMarginY, nTextWidth, nTextHeight);
    place(IDC_ERROR_ROWS_LIST, nMarginX, nListTop, nWidth - 2 * nMarginX,
          nButtonTop - static_cast<int>(gap.cy) - nListTop);
    place(IDOK, nWidth - nMarginX - nButtonWidth, nButtonTop, nButtonWidth, nButtonHeight);
    place(IDC_ERROR_ROWS_COPY, nWidth - nMarginX - 2 * nButtonWidth - static_cast<int>(gap.cx), nButtonTop,
          nButtonWidth, nButtonHeight);
    InvalidateRect(hDlg, nullptr, TRUE);
}

// One row a line; the list scrolls sideways as far as the widest reaches.
void FillList(HWND hList, const std::vector<std::wstring>& lines) {
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    const HDC hDC = GetDC(hList);
    const HGDIOBJ hOldFont = SelectObject(hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(hList, WM_GETFONT, 0, 0)));
    LONG nWidest = 0;
    for (const std::wstring& strLine : lines) {
        SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strLine.c_str()));
        SIZE extent{};
        GetTextExtentPoint32W(hDC, strLine.c_str(), static_cast<int>(strLine.size()), &extent);
        nWidest = std::max(nWidest, extent.cx);
    }
    SelectObject(hDC, hOldFont);
    ReleaseDC(hList, hDC);
    SendMessageW(hList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(nWidest + 2 * GetSystemMetrics(SM_CXEDGE)), 0);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
}

// The text with CR LF line ends, as other programs paste it.
std::wstring WithCrLf(const std::wstring& strText) {
    std::wstring strResult;
    for (const wchar_t ch : strText) {
        if (ch == L'\n') strResult += L'\r';
        strResult += ch;
    }
    return strResult;
}

// The message and every row, as a message box copies itself with Ctrl+C.
void CopyToClipboard(HWND hDlg) {
    const ErrorRowsState& state = StateOf(hDlg);
    std::wstring strText = WithCrLf(Widen(state.pMessage->strText)) + L"\r\n\r\n";
    for (const std::wstring& strLine : *state.pLines) strText += strLine + L"\r\n";
    const std::size_t nBytes = (strText.size() + 1) * sizeof(wchar_t);
    const HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    void* pMemory = hMemory ? GlobalLock(hMemory) : nullptr;
    if (!pMemory || !OpenClipboard(hDlg)) {
        if (hMemory) GlobalFree(hMemory);
        MessageBeep(MB_ICONERROR);
        return;
    }
    std::copy_n(strText.c_str(), strText.size() + 1, static_cast<wchar_t*>(pMemory));
    GlobalUnlock(hMemory);
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, hMemory)) {
        GlobalFree(hMemory);
        MessageBeep(MB_ICONERROR);
    }
    CloseClipboard();
}

// At its template's size where that fits, else as large as the work area of
// its owner's monitor; centred over the owner, inside that work area.
void FitInWorkArea(HWND hDlg, HWND hOwner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hOwner ? hOwner : hDlg, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT window{};
    GetWindowRect(hDlg, &window);
    const LONG nWidth = std::min(window.right - window.left, monitor.rcWork.right - monitor.rcWork.left);
    const LONG nHeight = std::min(window.bottom - window.top, monitor.rcWork.bottom - monitor.rcWork.top);
    SetWindowPos(hDlg, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOverOwner(hDlg, hOwner);
}

BOOL OnInitDialog(HWND hDlg, ErrorRowsState& state) {
    SetWindowLongPtrW(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    SetWindowTextW(hDlg, state.pTitle->c_str());
    SetDlgItemTextW(hDlg, IDC_ERROR_ROWS_TEXT, Widen(state.pMessage->strText).c_str());
    ShowIcon(hDlg, state.pMessage->icon);
    FillList(GetDlgItem(hDlg, IDC_ERROR_ROWS_LIST), *state.pLines);
    FitInWorkArea(hDlg, GetWindow(hDlg, GW_OWNER));
    LayOut(hDlg);
    MessageBeep(state.pMessage->icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
    SetFocus(GetDlgItem(hDlg, IDOK));
    return FALSE;  // the focus is placed
}

INT_PTR ErrorRowsMessage(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG:
            return OnInitDialog(hDlg, *reinterpret_cast<ErrorRowsState*>(lParam));
        case WM_SIZE:
            if (GetWindowLongPtrW(hDlg, DWLP_USER)) LayOut(hDlg);
            return TRUE;
        case WM_DPICHANGED:
            ShowIcon(hDlg, StateOf(hDlg).pMessage->icon);
            return FALSE;  // the dialog manager scales the window and its fonts
        case WM_GETMINMAXINFO: {
            // Small enough for any work area, large enough for both buttons.
            const UINT nDpi = WindowDpi(hDlg);
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            limits.ptMinTrackSize = POINT{MulDiv(240, static_cast<int>(nDpi), USER_DEFAULT_SCREEN_DPI),
                                          MulDiv(160, static_cast<int>(nDpi), USER_DEFAULT_SCREEN_DPI)};
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_ERROR_ROWS_COPY:
                    CopyToClipboard(hDlg);
                    return TRUE;
                case IDOK:
                case IDCANCEL:  // Esc and the close box
                    EndDialog(hDlg, IDOK);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

void ShowErrorRowsDialog(HWND hOwner, const std::wstring& strTitle, const Message& message,
                         const std::vector<std::wstring>& lines) {
    ErrorRowsState state{&strTitle, &message, &lines};
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ERROR_ROWS), hOwner,
                        GuardedDialogProc<ErrorRowsMessage>, reinterpret_cast<LPARAM>(&state)) != -1)
        return;
    // No window for the dialog: the message is never lost, with as many rows
    // as a message box shows whole.
    constexpr std::size_t kRowsInAMessageBox = 10;
    std::wstring strText = Widen(message.strText) + L"\n";
    for (std::size_t i = 0; i < lines.size() && i < kRowsInAMessageBox; ++i) strText += L"\n" + lines[i];
    if (lines.size() > kRowsInAMessageBox) strText += L"\n...";
    MessageBoxW(hOwner, strText.c_str(), strTitle.c_str(),
                MB_OK | (message.icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace tarvex::win
