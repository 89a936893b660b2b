#pragma once
// The application object: starts the program, shows the main window and
// runs the event loop until that window ends. Nothing is stored.

#include <filesystem>
#include <memory>
#include <vector>

namespace tarvex {

class CTarvexDlg;

// The desktop entry's name without ".desktop", and the AppStream id.
inline constexpr const char* kDesktopFileName = "org.tarvex.Tarvex";

// A command line that cannot be run; the converter ends with the same.
inline constexpr int kExitUsage = 2;

class CTarvexApp {
public:
    CTarvexApp();
    ~CTarvexApp();
    CTarvexApp(const CTarvexApp&) = delete;
    CTarvexApp& operator=(const CTarvexApp&) = delete;

    // The program's entry: answers --help, --help-all and --version without
    // a window, makes the Qt application (one line and exit code 1 when there
    // is no display; kExitUsage for an option neither Qt nor the program
    // knows), calls InitInstance, runs the event loop and returns the process
    // exit code.
    int Run(int& argc, char** argv);

    // The names the desktop knows the program by, set before the Qt
    // application is made: the version, and the desktop file name that docks
    // and task bars find the desktop entry by (on Wayland the window's app
    // id). X11 finds the entry by the window's class, the application name,
    // which the entry names as its StartupWMClass.
    static void NameApplication();

    // Shows the main window, modal to the application; the event loop ends
    // when the window ends (a finished conversion, Enter or Esc).
    void InitInstance();

    // The main window, from InitInstance on.
    std::unique_ptr<CTarvexDlg> m_pMainWnd;
    // Reports named on the command line: handed to the window as one drop
    // once it is up, as "Open With" in a file manager expects.
    std::vector<std::filesystem::path> m_startFiles;
};

}  // namespace tarvex
