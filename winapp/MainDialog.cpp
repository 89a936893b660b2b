#include "MainDialog.h"

#include "DesktopFolder.h"
#include "DialogTemplates.h"
#include "GuardedDialogProc.h"
#include "MessageBoxes.h"
#include "RunFeedback.h"
#include "Win32Platform.h"
#include "WindowIcons.h"
#include "WindowPlacement.h"
#include "run/HelpText.h"
#include "run/PriceConversion.h"
#include "run/ShownPath.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <optional>
#include <utility>

namespace tarvex::win {
namespace {

// Posted once the window is up: the command line's files, as a drop.
constexpr UINT WM_APP_STARTUP_FILES = WM_APP + 1;
// Posted for Ctrl+O, which a modal dialog's own loop never hands to it.
constexpr UINT WM_APP_FILE_OPEN = WM_APP + 2;
// Marks the main window for the keyboard filter.
constexpr wchar_t kMainWindowProperty[] = L"Tarvex.MainWindow";

struct MainWindowState {
    std::vector<std::filesystem::path> startupFiles;
    ConversionSeams seams;
    WindowIcons icons;     // at the sizes of the window's monitor
    RunFeedback feedback;  // while a run goes on
};

MainWindowState& StateOf(HWND hDlg) { return *reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hDlg, DWLP_USER)); }

// Messages may come before WM_INITDIALOG has set the state.
bool Running(HWND hDlg) {
    const auto* pState = reinterpret_cast<const MainWindowState*>(GetWindowLongPtrW(hDlg, DWLP_USER));
    return pState && pState->feedback.Running();
}

// Ends the run's feedback on every way out of a run.
class RunScope {
public:
    explicit RunScope(RunFeedback& feedback, HWND hDlg) : m_feedback(feedback) { m_feedback.Begin(hDlg); }
    ~RunScope() { m_feedback.End(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    RunFeedback& m_feedback;
};

void ConvertFiles(HWND hDlg, const std::vector<std::filesystem::path>& files) {
    MainWindowState& state = StateOf(hDlg);
    const RunScope run(state.feedback, hDlg);
    Win32Platform platform(hDlg, &state.feedback);
    // The run has told its outcome through the platform.
    static_cast<void>(HandleDroppedFiles(files, platform, state.seams));
}

void OnDropFiles(HWND hDlg, HDROP hDrop) {
    if (Running(hDlg)) {  // a second drop while a run goes on is refused
        DragFinish(hDrop);
        return;
    }
    const UINT nFiles = DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::filesystem::path> files;
    for (UINT i = 0; i < nFiles; ++i) {
        std::wstring strPath(DragQueryFileW(hDrop, i, nullptr, 0) + 1, L'\0');
        strPath.resize(DragQueryFileW(hDrop, i, strPath.data(), static_cast<UINT>(strPath.size())));
        files.emplace_back(strPath);
    }
    ConvertFiles(hDlg, files);  // the core's rule: exactly one file
    DragFinish(hDrop);
}

// One file, as a drop takes.
std::optional<std::filesystem::path> ChooseReportFile(HWND hDlg) {
    std::wstring strFile(32768, L'\0');
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = hDlg;
    chooser.lpstrFilter = L"Report exports (*.xml)\0*.xml\0All files (*.*)\0*.*\0";
    chooser.lpstrFile = strFile.data();
    chooser.nMaxFile = static_cast<DWORD>(strFile.size());
    chooser.lpstrTitle = L"Choose the Report File";
    chooser.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&chooser)) return std::nullopt;  // cancelled
    strFile.resize(wcslen(strFile.c_str()));
    return std::filesystem::path(strFile);
}

void OnFileOpen(HWND hDlg) {
    if (Running(hDlg)) return;
    if (const std::optional<std::filesystem::path> chosen = ChooseReportFile(hDlg)) ConvertFiles(hDlg, {*chosen});
}

void OnHelp(HWND hDlg) {
    if (Running(hDlg)) return;  // its box would hold the run still until it is dismissed
    const DesktopFolderLookup desktop = FindDesktopFolder();
    Message help;
    help.icon = MessageIcon::Information;
    help.strText = DesktopHelpText(desktop ? ShownPath(desktop.Folder()) : std::string());
    ShowMessageBox(hDlg, help);
}

// Minimised, the window shows its icon centred in the client area.
bool OnPaint(HWND hDlg) {
    if (!IsIconic(hDlg)) return false;
    PAINTSTRUCT paint;
    const HDC hDC = BeginPaint(hDlg, &paint);
    SendMessageW(hDlg, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0);
    const UINT nDpi = WindowDpi(hDlg);
    const gui::Point origin = gui::MinimisedIconOrigin(ClientSize(hDlg), {SystemMetricForDpi(SM_CXICON, nDpi),
                                                                          SystemMetricForDpi(SM_CYICON, nDpi)});
    DrawIcon(hDC, origin.nX, origin.nY, StateOf(hDlg).icons.Large());
    EndPaint(hDlg, &paint);
    return true;
}

// The caption's and the taskbar's icons, each at its own size for the DPI;
// the icons the window had are destroyed once it holds the new ones.
void SetWindowIcons(HWND hDlg, UINT nDpi) {
    WindowIcons icons(GetModuleHandleW(nullptr), IDR_MAINFRAME, nDpi);
    SendMessageW(hDlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.Large()));
    SendMessageW(hDlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.Small()));
    StateOf(hDlg).icons = std::move(icons);
}

BOOL OnInitDialog(HWND hDlg, MainWindowState& state) {
    SetWindowLongPtrW(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    SetWindowIcons(hDlg, WindowDpi(hDlg));
    CentreInPrimaryWorkArea(hDlg);
    DragAcceptFiles(hDlg, TRUE);
    SetPropW(hDlg, kMainWindowProperty, reinterpret_cast<HANDLE>(1));
    if (!state.startupFiles.empty()) PostMessageW(hDlg, WM_APP_STARTUP_FILES, 0, 0);
    return TRUE;
}

bool IsCtrlO(WPARAM nKey) {
    return nKey == 'O' && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000);
}

// The dialog manager's loop shows every message to this filter first: the
// one place a modal dialog sees a shortcut key.
LRESULT CALLBACK KeyboardFilter(int nCode, WPARAM wParam, LPARAM lParam) {
    const MSG* pMessage = reinterpret_cast<const MSG*>(lParam);
    if (nCode == MSGF_DIALOGBOX && pMessage->message == WM_KEYDOWN && IsCtrlO(pMessage->wParam)) {
        const HWND hRoot = GetAncestor(pMessage->hwnd, GA_ROOT);
        if (hRoot && GetPropW(hRoot, kMainWindowProperty)) {
            PostMessageW(hRoot, WM_APP_FILE_OPEN, 0, 0);
            return TRUE;
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

INT_PTR MainDialogMessage(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG:
            return OnInitDialog(hDlg, *reinterpret_cast<MainWindowState*>(lParam));
        case WM_DROPFILES:
            OnDropFiles(hDlg, reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_APP_STARTUP_FILES:
            ConvertFiles(hDlg, StateOf(hDlg).startupFiles);
            return TRUE;
        case WM_PAINT:
            return OnPaint(hDlg);
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(StateOf(hDlg).icons.Large());
        case WM_DPICHANGED:
            SetWindowIcons(hDlg, LOWORD(wParam));
            return FALSE;  // the dialog manager scales the window and its controls
        case WM_LBUTTONDBLCLK:
            OnFileOpen(hDlg);
            return TRUE;
        case WM_APP_FILE_OPEN:
            OnFileOpen(hDlg);
            return TRUE;
        case WM_DESTROY:
            RemovePropW(hDlg, kMainWindowProperty);
            return FALSE;
        case WM_HELP:  // F1
            OnHelp(hDlg);
            return TRUE;
        case WM_SETCURSOR:
            if (!Running(hDlg) || !StateOf(hDlg).feedback.BusyCursor()) return FALSE;
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_COMMAND:
            // While a run goes on, Cancel, Esc and the window's close stop it, and Enter does nothing.
            if (Running(hDlg)) {
                const WORD nCommand = LOWORD(wParam);
                if (nCommand == IDCANCEL || nCommand == IDC_CANCEL_RUN) StateOf(hDlg).feedback.AskStop();
                return TRUE;
            }
            // Enter and Esc end the window; it has no buttons.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int RunMainDialog(const std::vector<std::filesystem::path>& startupFiles, const ConversionSeams& seams) {
    MainWindowState state;
    state.startupFiles = startupFiles;
    state.seams = seams;
    const HHOOK hFilter = SetWindowsHookExW(WH_MSGFILTER, KeyboardFilter, nullptr, GetCurrentThreadId());
    const INT_PTR nEnd = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr,
                                         GuardedDialogProc<MainDialogMessage>, reinterpret_cast<LPARAM>(&state));
    if (hFilter) UnhookWindowsHookEx(hFilter);
    return static_cast<int>(nEnd);
}

}  // namespace tarvex::win
