#pragma once
// The application object: starts the program, runs the main window modally
// and lets the process end when that window ends. There is no message loop
// of its own and nothing is stored.

namespace tarvex {

class CTarvexDlg;

class CTarvexApp {
public:
    CTarvexApp() = default;
    CTarvexApp(const CTarvexApp&) = delete;
    CTarvexApp& operator=(const CTarvexApp&) = delete;

    // The program's entry: makes the Qt application, calls InitInstance and
    // returns the process exit code (0).
    int Run(int& argc, char** argv);

    // Runs the main window to its end; always false, so no message loop follows.
    bool InitInstance();

    // The main window while InitInstance runs it; null otherwise.
    CTarvexDlg* m_pMainWnd = nullptr;
};

}  // namespace tarvex
