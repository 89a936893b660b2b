#pragma once
// The application object: starts the program, runs the main window modally
// and lets the process end when that window ends. There is no message loop
// of its own and nothing is stored.

#include <filesystem>
#include <vector>

namespace tarvex {

class CTarvexDlg;

class CTarvexApp {
public:
    CTarvexApp() = default;
    CTarvexApp(const CTarvexApp&) = delete;
    CTarvexApp& operator=(const CTarvexApp&) = delete;

    // The program's entry: answers --help and --version without a window,
    // makes the Qt application (one line and exit code 1 when there is no
    // display), calls InitInstance and returns the process exit code.
    int Run(int& argc, char** argv);

    // Runs the main window to its end; always false, so no message loop follows.
    bool InitInstance();

    // The main window while InitInstance runs it; null otherwise.
    CTarvexDlg* m_pMainWnd = nullptr;
    // Reports named on the command line: handed to the window as one drop
    // once it is up, as "Open With" in a file manager expects.
    std::vector<std::filesystem::path> m_startFiles;
};

}  // namespace tarvex
