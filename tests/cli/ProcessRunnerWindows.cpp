/*
 * Builds one quoted command line and one environment block, starts the program with its standard
 * handles redirected, and gathers its output on two threads while the calling thread waits for the
 * process. Text passes through Widen on its way to the wide-character API. The order at the end
 * matters: the parent's write ends are closed before the readers start, the process is waited for
 * or terminated, the readers are joined, and then the exit code is read.
 */
#include "ProcessRunner.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <thread>

namespace tarvex::test {
namespace {

std::wstring Widen(const std::string& strUtf8) {
    // MultiByteToWideChar fails on a length of 0, so without this an empty argument would be
    // reported as invalid UTF-8.
    if (strUtf8.empty()) return {};
    // The first call measures and validates; the second fills a buffer of exactly that length.
    const int nLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strUtf8.data(),
                                            static_cast<int>(strUtf8.size()), nullptr, 0);
    if (nLength <= 0) throw std::runtime_error("argument is not UTF-8: " + strUtf8);
    std::wstring strWide(static_cast<std::size_t>(nLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), static_cast<int>(strUtf8.size()), strWide.data(), nLength);
    return strWide;
}

// One argument quoted so that CommandLineToArgvW and the C runtime give it back
// unchanged: backslashes count only before a quote.
void AppendQuoted(std::wstring& strCommandLine, const std::wstring& strArgument) {
    if (!strCommandLine.empty()) strCommandLine += L' ';
    // An empty argument has to go through the quoting below, as "" is the only trace it can leave
    // on the command line.
    if (!strArgument.empty() && strArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        strCommandLine += strArgument;
        return;
    }
    strCommandLine += L'"';
    std::size_t nBackslashes = 0;
    for (const wchar_t ch : strArgument) {
        if (ch == L'\\') {
            ++nBackslashes;
            continue;
        }
        // A quote needs the backslashes before it doubled plus one for itself: a\"b has one
        // backslash, so 2 * 1 + 1 = 3 are written before the quote. Before another character the
        // backslashes stay as they were.
        strCommandLine.append(ch == L'"' ? 2 * nBackslashes + 1 : nBackslashes, L'\\');
        nBackslashes = 0;
        strCommandLine += ch;
    }
    strCommandLine.append(2 * nBackslashes, L'\\');
    strCommandLine += L'"';
}

// Tells whether the entry NAME=value sets strName, ignoring case as Windows does. The = must
// follow at once, so PATH does not match PATHEXT=.EXE. The size check keeps that index in range.
bool SameName(const std::wstring& strVariable, const std::wstring& strName) {
    if (strVariable.size() <= strName.size() || strVariable[strName.size()] != L'=') return false;
    for (std::size_t i = 0; i < strName.size(); ++i)
        if (std::towupper(strVariable[i]) != std::towupper(strName[i])) return false;
    return true;
}

// The test's own environment with the given variables set on top.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::wstring> entries;
    if (wchar_t* pszBlock = GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated strings closed by an empty one, which is where *p
        // is 0.
        for (const wchar_t* p = pszBlock; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(pszBlock);
    }
    for (const auto& [strName, strValue] : variables) {
        const std::wstring strWideName = Widen(strName);
        // The old entry goes first, so the child sees one value per name. If a name is given
        // twice, the later value wins.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& strEntry) { return SameName(strEntry, strWideName); }),
                      entries.end());
        entries.push_back(strWideName + L"=" + Widen(strValue));
    }
    std::wstring strBlock;
    // The NUL ends each entry and the extra one below ends the block, so the length is carried by
    // the string, not by a terminator.
    for (const std::wstring& strEntry : entries) strBlock += strEntry + L'\0';
    return strBlock + L'\0';
}

// Owns one handle and closes it once; copying is deleted because two owners would close it twice.
// Out lets an API call store a handle directly and does not close an earlier one, so use it on an
// empty Handle.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE* Out() { return &m_h; }
    HANDLE Get() const { return m_h; }
    void Close() {
        // Null and INVALID_HANDLE_VALUE both stand for no handle, since CreateFileW reports
        // failure with the latter.
        if (m_h && m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

void CreateInheritablePipe(Handle& readEnd, Handle& writeEnd) {
    // CreatePipe applies these attributes to both ends, so the read end has to lose its inherit
    // flag afterwards.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &attributes, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);  // only the child's end is inherited
}

// ReadFile fails once the pipe is drained and its last write handle is closed, which ends the loop
// normally.
void ReadUntilClosed(HANDLE hPipe, std::string& strTo) {
    char szBuffer[4096];
    DWORD nRead = 0;
    while (ReadFile(hPipe, szBuffer, sizeof szBuffer, &nRead, nullptr) && nRead > 0) strTo.append(szBuffer, nRead);
}

}  // namespace

ProcessRun RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const ProcessOptions& options) {
    std::wstring strCommandLine;
    AppendQuoted(strCommandLine, program.wstring());
    for (const std::string& strArgument : arguments) AppendQuoted(strCommandLine, Widen(strArgument));
    std::wstring strEnvironment = EnvironmentBlock(options.environment);

    Handle outRead, outWrite, errRead, errWrite;
    CreateInheritablePipe(outRead, outWrite);
    CreateInheritablePipe(errRead, errWrite);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle nullInput(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullInput.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION process{};
    const std::wstring strWorkDir = options.workDir.wstring();
    // CreateProcessW may write into the command line, hence the mutable data(). Handle inheritance
    // must be TRUE for the redirected streams, and the Unicode flag tells it that the environment
    // block is wide.
    if (!CreateProcessW(program.wstring().c_str(), strCommandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, strEnvironment.data(),
                        strWorkDir.empty() ? nullptr : strWorkDir.c_str(), &startup, &process))
        throw std::runtime_error("CreateProcessW failed with " + std::to_string(GetLastError()));
    Handle processHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Only the child holds the write ends now, so the reads end when it does.
    outWrite.Close();
    errWrite.Close();

    ProcessRun run;
    // Each thread writes to its own string inside run, so no lock is needed, but run may not be
    // returned or read before both joins.
    std::thread outReader(ReadUntilClosed, outRead.Get(), std::ref(run.strOut));
    std::thread errReader(ReadUntilClosed, errRead.Get(), std::ref(run.strErr));
    // A result other than WAIT_OBJECT_0, a failed wait included, is treated as a timeout.
    if (WaitForSingleObject(processHandle.Get(), static_cast<DWORD>(options.timeout.count())) != WAIT_OBJECT_0) {
        run.bTimedOut = true;
        TerminateProcess(processHandle.Get(), 255);
        // TerminateProcess only requests the end. Without this wait the exit code could still read
        // as STILL_ACTIVE.
        WaitForSingleObject(processHandle.Get(), INFINITE);
    }
    outReader.join();
    errReader.join();
    DWORD nExit = 255;
    GetExitCodeProcess(processHandle.Get(), &nExit);
    // Codes above the range of int turn negative: 0xC0000005, an access violation, becomes
    // -1073741819.
    run.nExit = static_cast<int>(nExit);
    return run;
}

}  // namespace tarvex::test
