#include "GuiDriver.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <stdexcept>
#include <thread>

namespace tarvex::test {
namespace {

constexpr auto kFindTimeout = std::chrono::seconds(15);
// The id a message box gives its text control, used both to read the text and to tell such a box
// from other dialogs.
constexpr int kMessageBoxTextId = 0xFFFF;

// Keeps an argument with spaces in one piece. Inner quotes are not escaped, so arguments must hold
// none, nor end in a backslash.
std::wstring Quoted(const std::wstring& strArgument) { return L"\"" + strArgument + L"\""; }

std::wstring ClassOf(HWND hWnd) {
    wchar_t szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    return szClass;
}

std::wstring TextOf(HWND hWnd) {
    // One more than the length, for the closing NUL; the resize then cuts to the characters really
    // copied.
    std::wstring strText(static_cast<std::size_t>(GetWindowTextLengthW(hWnd)) + 1, L'\0');
    strText.resize(static_cast<std::size_t>(GetWindowTextW(hWnd, strText.data(), static_cast<int>(strText.size()))));
    return strText;
}

struct Search {
    DWORD nProcessId;
    const std::wstring* pCaption;  // null: any
    bool bMessageBox;
    HWND hFound = nullptr;
};

// TRUE goes on to the next window, FALSE ends the enumeration. Message boxes share the class
// #32770 with other dialogs, hence the test for the text control.
BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
    Search& search = *reinterpret_cast<Search*>(lParam);
    DWORD nProcessId = 0;
    GetWindowThreadProcessId(hWnd, &nProcessId);
    if (nProcessId != search.nProcessId || !IsWindowVisible(hWnd) || ClassOf(hWnd) != L"#32770") return TRUE;
    if (search.pCaption && TextOf(hWnd) != *search.pCaption) return TRUE;
    if ((GetDlgItem(hWnd, kMessageBoxTextId) != nullptr) != search.bMessageBox) return TRUE;
    search.hFound = hWnd;
    return FALSE;
}

HWND FindWindowOf(DWORD nProcessId, const std::wstring* pCaption, bool bMessageBox) {
    const auto deadline = std::chrono::steady_clock::now() + kFindTimeout;
    do {
        Search search{nProcessId, pCaption, bMessageBox};
        // The return value is no use here: it is FALSE also when Visit stops at a match. hFound
        // tells.
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.hFound) return search.hFound;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

}  // namespace

GuiDriver::GuiDriver(const std::filesystem::path& program, const std::vector<std::wstring>& arguments) {
    std::wstring strCommandLine = Quoted(program.wstring());
    for (const std::wstring& strArgument : arguments) strCommandLine += L" " + Quoted(strArgument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!CreateProcessW(program.wstring().c_str(), strCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &m_process))
        throw std::runtime_error("cannot start " + program.u8string());
}

GuiDriver::~GuiDriver() {
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.hProcess, 255);
        // TerminateProcess only starts the ending; the wait lets the program release its files
        // before a test removes their folder.
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

HWND GuiDriver::FindDialog(const std::wstring& strCaption) const {
    return FindWindowOf(m_process.dwProcessId, &strCaption, false);
}

HWND GuiDriver::FindMessageBox() const { return FindWindowOf(m_process.dwProcessId, nullptr, true); }

bool GuiDriver::WaitUntilClosed(HWND hWindow) {
    const auto deadline = std::chrono::steady_clock::now() + kFindTimeout;
    // A window that is merely hidden counts as closed.
    while (IsWindow(hWindow) && IsWindowVisible(hWindow)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::wstring GuiDriver::MessageText(HWND hBox) { return TextOf(GetDlgItem(hBox, kMessageBoxTextId)); }

void* GuiDriver::WriteRemote(const void* pData, std::size_t nSize) const {
    // The address is valid only in the program, and nothing here frees the block.
    void* pRemote = VirtualAllocEx(m_process.hProcess, nullptr, nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!pRemote || !WriteProcessMemory(m_process.hProcess, pRemote, pData, nSize, nullptr))
        throw std::runtime_error("cannot write into the program's memory");
    return pRemote;
}

void GuiDriver::DropFiles(HWND hWindow, const std::vector<std::filesystem::path>& files) const {
    // DROPFILES, then the wide names one after the other, then one more NUL.
    std::wstring strNames;
    // Files a and bc give a, NUL, b, c, NUL, NUL: six characters, 12 bytes after the header.
    for (const std::filesystem::path& file : files) strNames += file.wstring() + L'\0';
    strNames += L'\0';
    std::vector<char> block(sizeof(DROPFILES) + strNames.size() * sizeof(wchar_t));
    DROPFILES header{};
    // An offset from the start of the block, not a pointer, so it holds at whatever address the
    // block gets.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    memcpy(block.data(), &header, sizeof header);
    memcpy(block.data() + sizeof header, strNames.data(), strNames.size() * sizeof(wchar_t));
    // Posted, as a sent message would wait for any dialog the drop opens.
    PostMessageW(hWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(WriteRemote(block.data(), block.size())), 0);
}

void GuiDriver::SetCalendarDate(HWND hCalendar, int nYear, int nMonth, int nDay) const {
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(nYear);
    day.wMonth = static_cast<WORD>(nMonth);
    day.wDay = static_cast<WORD>(nDay);
    DWORD_PTR nResult = 0;
    SendMessageTimeoutW(hCalendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(WriteRemote(&day, sizeof day)),
                        SMTO_ABORTIFHUNG, 5000, &nResult);
}

SIZE GuiDriver::CalendarMinimumSize(HWND hCalendar) const {
    const RECT empty{};
    // The program fills the rectangle in its own memory, from where it is read back. It starts as
    // zeros, so without an answer the size is 0 by 0.
    void* pRemote = WriteRemote(&empty, sizeof empty);
    DWORD_PTR nResult = 0;
    SendMessageTimeoutW(hCalendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(pRemote), SMTO_ABORTIFHUNG, 5000,
                        &nResult);
    RECT needed{};
    ReadProcessMemory(m_process.hProcess, pRemote, &needed, sizeof needed, nullptr);
    return SIZE{needed.right - needed.left, needed.bottom - needed.top};
}

SIZE GuiDriver::ButtonIdealSize(HWND hButton) const {
    const SIZE none{};
    void* pRemote = WriteRemote(&none, sizeof none);
    DWORD_PTR nResult = 0;
    SendMessageTimeoutW(hButton, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(pRemote), SMTO_ABORTIFHUNG, 5000,
                        &nResult);
    SIZE ideal{};
    if (nResult) ReadProcessMemory(m_process.hProcess, pRemote, &ideal, sizeof ideal, nullptr);
    return ideal;
}

std::wstring GuiDriver::ListBoxLine(HWND hList, int nIndex) const {
    const LRESULT nLength = SendMessageW(hList, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0);
    if (nLength == LB_ERR) return L"(no line " + std::to_wstring(nIndex) + L")";
    // Wine copies a list box's line across processes itself.
    std::wstring strLine(static_cast<std::size_t>(nLength) + 1, L'\0');
    const LRESULT nCopied =
        SendMessageW(hList, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(strLine.data()));
    strLine.resize(nCopied == LB_ERR ? 0 : static_cast<std::size_t>(nCopied));
    return strLine;
}

void GuiDriver::Click(HWND hDialog, int nButtonId) { PostMessageW(GetDlgItem(hDialog, nButtonId), BM_CLICK, 0, 0); }

void GuiDriver::PressKey(HWND hWindow, WPARAM nKey) {
    PostMessageW(hWindow, WM_KEYDOWN, nKey, 1);
    // Bit 30 says the key was down before, bit 31 that it is being released, as in a real key-up.
    PostMessageW(hWindow, WM_KEYUP, nKey, 1 | (1u << 30) | (1u << 31));
}

int GuiDriver::WaitForExit(std::chrono::milliseconds timeout) const {
    if (WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    DWORD nExit = 0;
    GetExitCodeProcess(m_process.hProcess, &nExit);
    // An exit code of 0xFFFFFFFF would also read as -1, like a timeout.
    return static_cast<int>(nExit);
}

}  // namespace tarvex::test
