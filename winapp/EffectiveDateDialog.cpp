#include "EffectiveDateDialog.h"

#include "DialogTemplates.h"
#include "GuardedDialogProc.h"
#include "MessageBoxes.h"
#include "WindowPlacement.h"

#include <commctrl.h>

namespace tarvex::win {
namespace {

// What the dialog hands back through its end code and this.
struct DateDialogResult {
    std::optional<CalendarDate> date;
};

void OnOk(HWND hDlg, DateDialogResult& result) {
    SYSTEMTIME selected{};
    SendDlgItemMessageW(hDlg, IDC_CALENDAR, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    const CalendarDate date{selected.wYear, selected.wMonth, selected.wDay};
    const EffectiveDateCheck check = CheckEffectiveDate(date);
    if (!check) {
        ShowMessageBox(hDlg, MakeMessage(check.Description()));
        return;  // the dialog stays, the selection as it was
    }
    result.date = date;
    EndDialog(hDlg, 1);
}

INT_PTR DateDialogMessage(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            CentreOverOwner(hDlg, GetWindow(hDlg, GW_OWNER));
            // The calendar's name for a screen reader: Windows' own reader
            // takes it from the label before it, others only from the
            // control's text, which the calendar does not draw.
            SetDlgItemTextW(hDlg, IDC_CALENDAR, L"" DATE_LABEL_MNEMONIC_TEXT);
            // OK has the focus as the dialog opens, though the calendar is the
            // first stop of the tab order: Enter takes today at once.
            SetFocus(GetDlgItem(hDlg, IDOK));
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    OnOk(hDlg, *reinterpret_cast<DateDialogResult*>(GetWindowLongPtrW(hDlg, DWLP_USER)));
                    return TRUE;
                case IDCANCEL:  // Cancel, Esc and the close box
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

std::optional<CalendarDate> AskEffectiveDate(HWND hOwner) {
    DateDialogResult result;
    const INT_PTR nEnd = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_EFFECTIVE_DATE), hOwner,
                                         GuardedDialogProc<DateDialogMessage>, reinterpret_cast<LPARAM>(&result));
    if (nEnd != 1) return std::nullopt;
    return result.date;
}

}  // namespace tarvex::win
