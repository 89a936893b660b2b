#pragma once
// Drives Tarvex.exe from another process, as a user would: finds its dialogs
// and message boxes, drops files on its window, picks a day in the calendar
// and presses buttons. The drop and the calendar's day are written into the
// program's own memory, since wine hands neither across processes. For wine
// only: on Windows, DragFinish would free a block the system did not make.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvex::test {

class GuiDriver {
public:
    // Starts the program with the given arguments.
    GuiDriver(const std::filesystem::path& program, const std::vector<std::wstring>& arguments);
    ~GuiDriver();  // ends the program if it still runs
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    // A visible dialog of the program with this caption that is no message
    // box; null after the timeout.
    HWND FindDialog(const std::wstring& strCaption) const;
    // A visible message box of the program; null after the timeout.
    HWND FindMessageBox() const;
    static std::wstring MessageText(HWND hBox);
    // Whether the window went away before the timeout.
    static bool WaitUntilClosed(HWND hWindow);

    void DropFiles(HWND hWindow, const std::vector<std::filesystem::path>& files) const;
    void SetCalendarDate(HWND hCalendar, int nYear, int nMonth, int nDay) const;
    // The size the calendar needs to show one whole month (MCM_GETMINREQRECT).
    SIZE CalendarMinimumSize(HWND hCalendar) const;
    // What BCM_GETIDEALSIZE gives for a button; 0 x 0 where the button does
    // not know the message (a button of the common controls before 6).
    SIZE ButtonIdealSize(HWND hButton) const;
    // Line nIndex of a list box of the program.
    std::wstring ListBoxLine(HWND hList, int nIndex) const;
    static void Click(HWND hDialog, int nButtonId);
    static void PressKey(HWND hWindow, WPARAM nKey);

    DWORD ProcessId() const { return m_process.dwProcessId; }

    // The exit code once the program has ended; -1 after the timeout.
    int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    // Copies bytes into the program's memory; it owns them from then on.
    void* WriteRemote(const void* pData, std::size_t nSize) const;

    PROCESS_INFORMATION m_process{};
};

}  // namespace tarvex::test
