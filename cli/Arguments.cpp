#include "Arguments.h"

#ifdef _WIN32
// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <shellapi.h>
#endif

namespace tarvex::cli {

#ifdef _WIN32
namespace {

std::string Utf8(const wchar_t* pszWide) {
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszWide, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return {};
    std::string strText(static_cast<std::size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, pszWide, -1, strText.data(), nBytes, nullptr, nullptr);
    strText.resize(static_cast<std::size_t>(nBytes - 1));
    return strText;
}

}  // namespace

// argv holds the ANSI code page's version, which loses any name outside it:
// the wide command line is the one the system gave.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    int nWide = 0;
    wchar_t** ppszWide = CommandLineToArgvW(GetCommandLineW(), &nWide);
    if (ppszWide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < nWide; ++i) arguments.push_back(Utf8(ppszWide[i]));
    LocalFree(ppszWide);
    return arguments;
}
#else
std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
#endif

}  // namespace tarvex::cli
