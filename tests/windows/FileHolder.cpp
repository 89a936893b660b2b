// file-holder: opens files as other programs on a desktop do, for the tests
// of the converter beside them.
//   file-holder hold FILE MS     opens FILE as a spreadsheet holds the CSV it
//                                shows, for MS milliseconds
//   file-holder watch FOLDER MS  for MS milliseconds, opens every file that
//                                appears in FOLDER as a sync client does, and
//                                holds each for a second
// Either way a file is opened for reading, others may read and write it but
// not delete it: the writer still has a new file open for writing, so
// read-only sharing would fail.

#include <windows.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>

namespace {

HANDLE OpenAsOthersDo(const std::wstring& strPath) {
    return CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Hold(const std::wstring& strPath, DWORD nMilliseconds) {
    const HANDLE hFile = OpenAsOthersDo(strPath);
    if (hFile == INVALID_HANDLE_VALUE) return 1;
    Sleep(nMilliseconds);
    CloseHandle(hFile);
    return 0;
}

int Watch(const std::wstring& strFolder, DWORD nMilliseconds) {
    std::set<std::wstring> known;  // there before the watch began, or held already
    std::map<std::wstring, std::pair<HANDLE, ULONGLONG>> held;
    const ULONGLONG nEnd = GetTickCount64() + nMilliseconds;
    for (bool bFirst = true; GetTickCount64() < nEnd; bFirst = false) {
        WIN32_FIND_DATAW found{};
        const HANDLE hFind = FindFirstFileW((strFolder + L"\\*").c_str(), &found);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring strName = found.cFileName;
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || known.count(strName)) continue;
                if (bFirst) {
                    known.insert(strName);
                    continue;
                }
                const HANDLE hFile = OpenAsOthersDo(strFolder + L"\\" + strName);
                if (hFile == INVALID_HANDLE_VALUE) continue;  // tried again at the next look
                known.insert(strName);
                held[strName] = {hFile, GetTickCount64()};
            } while (FindNextFileW(hFind, &found));
            FindClose(hFind);
        }
        for (auto it = held.begin(); it != held.end();) {
            if (GetTickCount64() - it->second.second < 1000) {
                ++it;
                continue;
            }
            CloseHandle(it->second.first);
            it = held.erase(it);
        }
    }
    for (const auto& entry : held) CloseHandle(entry.second.first);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 4) return 2;
    const DWORD nMilliseconds = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
    if (std::wcscmp(argv[1], L"hold") == 0) return Hold(argv[2], nMilliseconds);
    if (std::wcscmp(argv[1], L"watch") == 0) return Watch(argv[2], nMilliseconds);
    return 2;
}
