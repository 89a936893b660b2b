#include "ProcessSetup.h"

#include "CliPlatform.h"
#include "ConvertCommand.h"
#include "files/TemporaryFileCleanup.h"

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace tarvex::cli {

#ifdef _WIN32
namespace {

// The code page is the console's, not the process's: it is put back at exit,
// so the user's console is left as it was.
UINT g_nConsoleOutputCodePage = 0;

void RestoreConsoleOutputCodePage() { SetConsoleOutputCP(g_nConsoleOutputCodePage); }

// Runs on a thread of its own. The C runtime's default would end the process
// with 3, the status of a price file written with error rows, and its own
// handler can't delete a file that is still open: the process ends at once,
// and the system deletes the temporary file with its last handle. Once the
// price file is in place the run is done and ends with its own status: Ctrl+C
// and Ctrl+Break are then taken as handled, and the other events, after which
// the system would end the process as soon as this returns, wait for it.
BOOL WINAPI EndAtConsoleEvent(DWORD nEvent) {
    switch (nEvent) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (g_nConsoleOutputCodePage != 0) SetConsoleOutputCP(g_nConsoleOutputCodePage);
            EndProcessWithoutTemporaryFiles(kExitInterrupted);
            if (g_nConsoleOutputCodePage != 0) SetConsoleOutputCP(CP_UTF8);  // the run goes on
            if (nEvent == CTRL_C_EVENT || nEvent == CTRL_BREAK_EVENT) return TRUE;
            for (;;) Sleep(INFINITE);
        default:
            return FALSE;
    }
}

}  // namespace
#endif

void PrepareProcess([[maybe_unused]] StdioOutput& out) {
#ifndef _WIN32
    for (int nFd = 0; nFd <= 2; ++nFd) {
        if (::fcntl(nFd, F_GETFD) != -1) continue;
        const int nNull = ::open("/dev/null", nFd == 0 ? O_RDONLY : O_WRONLY);
        if (nNull >= 0 && nNull != nFd) {
            ::dup2(nNull, nFd);
            ::close(nNull);
        }
        // Standard output as a closed one is: a message written to it fails
        // as it would on a full disk or a pipe nobody reads.
        if (nFd == 1) out.TakeNothing();
    }
    std::signal(SIGPIPE, SIG_IGN);
#else
    // The messages are UTF-8 (a path may hold any character); a console
    // would otherwise show them in its OEM code page. No console: nothing to do.
    g_nConsoleOutputCodePage = GetConsoleOutputCP();
    if (g_nConsoleOutputCodePage != 0 && g_nConsoleOutputCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleOutputCodePage);
    else
        g_nConsoleOutputCodePage = 0;  // nothing to put back
    SetConsoleCtrlHandler(EndAtConsoleEvent, TRUE);
#endif
    InstallTemporaryFileCleanup();
}

void CheckStandardOutput(TextOutput& out, TextOutput& err) {
    out.Flush();
    if (out.Good()) return;
    err.Write(std::string(kErrorPrefix) + "the messages could not be written to standard output\n");
    err.Flush();
}

}  // namespace tarvex::cli
