// Tarvex.exe: the Windows desktop program. Start-up registers the common
// controls, runs the main window modally and ends when it ends.
//   Tarvex.exe [REPORT]   converts REPORT as if it had been dropped

#include "MainDialog.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>
#include <vector>

namespace {

// The command line's files, from the wide command line: any name gets through.
std::vector<std::filesystem::path> CommandLineFiles() {
    std::vector<std::filesystem::path> files;
    int nArguments = 0;
    wchar_t** ppszArguments = CommandLineToArgvW(GetCommandLineW(), &nArguments);
    if (!ppszArguments) return files;
    for (int i = 1; i < nArguments; ++i) files.emplace_back(ppszArguments[i]);
    LocalFree(ppszArguments);
    return files;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // ICC_DATE_CLASSES registers the month calendar; real Windows needs it
    // besides ICC_WIN95_CLASSES.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    tarvex::win::RunMainDialog(CommandLineFiles());
    return 0;
}
