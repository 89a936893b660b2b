// Tarvex.exe as a file: the resources its windows are built from, exactly
// as the program's dialogs expect them, and a GUI-subsystem executable.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <filesystem>
#include <string>

namespace {

struct Program {
    Program()
        : hModule(LoadLibraryExW(std::filesystem::absolute(TARVEX_EXE).wstring().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Program() {
        if (hModule) FreeLibrary(hModule);
    }
    // The bytes of one resource, empty when there is none.
    std::string Resource(LPCWSTR pszType, WORD nId) const {
        const HRSRC hInfo =
            FindResourceExW(hModule, pszType, MAKEINTRESOURCEW(nId), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!hInfo) return {};
        const HGLOBAL hData = LoadResource(hModule, hInfo);
        return std::string(static_cast<const char*>(LockResource(hData)), SizeofResource(hModule, hInfo));
    }
    HMODULE hModule;
};

template <typename T>
T At(const std::string& strBytes, std::size_t nOffset) {
    T value{};
    if (nOffset + sizeof value <= strBytes.size()) std::memcpy(&value, strBytes.data() + nOffset, sizeof value);
    return value;
}

// The fixed part of an extended dialog template (DLGTEMPLATEEX) up to its size.
struct DialogHeader {
    DWORD nStyle, nExStyle;
    WORD nItems;
    short x, y, cx, cy;
};

DialogHeader HeaderOf(const std::string& strTemplate) {
    EXPECT_EQ(At<WORD>(strTemplate, 2), 0xFFFF) << "not an extended template";
    return DialogHeader{At<DWORD>(strTemplate, 12), At<DWORD>(strTemplate, 8),  At<WORD>(strTemplate, 16),
                        At<short>(strTemplate, 18), At<short>(strTemplate, 20), At<short>(strTemplate, 22),
                        At<short>(strTemplate, 24)};
}

TEST(ProgramResources, DialogTemplates) {
    const Program program;
    ASSERT_NE(program.hModule, nullptr);
    const DialogHeader main = HeaderOf(program.Resource(RT_DIALOG, 102));
    EXPECT_EQ(main.nStyle, 0x90C000C8u);
    EXPECT_EQ(main.nExStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(main.nItems, 1);
    EXPECT_EQ(main.x, 0);
    EXPECT_EQ(main.y, 0);
    EXPECT_EQ(main.cx, 243);
    EXPECT_EQ(main.cy, 95);
    const DialogHeader date = HeaderOf(program.Resource(RT_DIALOG, 129));
    EXPECT_EQ(date.nStyle, 0x80C800C8u);
    EXPECT_EQ(date.nExStyle, 0u);
    EXPECT_EQ(date.nItems, 4);
    EXPECT_EQ(date.cx, 222);
    EXPECT_EQ(date.cy, 208);
    // The calendar's window class, which the resource compiler may write in capitals.
    const std::string strDate = program.Resource(RT_DIALOG, 129);
    std::wstring strWide(reinterpret_cast<const wchar_t*>(strDate.data()), strDate.size() / 2);
    for (wchar_t& ch : strWide) ch = static_cast<wchar_t>(towupper(ch));
    EXPECT_NE(strWide.find(L"SYSMONTHCAL32"), std::wstring::npos);
}

TEST(ProgramResources, IconGroupVersionAndManifest) {
    const Program program;
    ASSERT_NE(program.hModule, nullptr);
    // GRPICONDIR: reserved, type 1, count; then one 14-byte entry per image.
    const std::string strGroup = program.Resource(RT_GROUP_ICON, 128);
    ASSERT_GE(strGroup.size(), 6u);
    EXPECT_EQ(At<WORD>(strGroup, 2), 1);
    const WORD nImages = At<WORD>(strGroup, 4);
    EXPECT_EQ(nImages, 9);
    int nSizes[3] = {}, nDepths[3] = {};
    for (WORD i = 0; i < nImages; ++i) {
        const std::size_t nEntry = 6 + 14u * i;
        const int nWidth = static_cast<unsigned char>(strGroup[nEntry]);
        const WORD nBits = At<WORD>(strGroup, nEntry + 6);
        nSizes[nWidth == 48 ? 0 : nWidth == 32 ? 1 : 2] += nWidth == 48 || nWidth == 32 || nWidth == 16;
        nDepths[nBits == 4 ? 0 : nBits == 8 ? 1 : 2] += nBits == 4 || nBits == 8 || nBits == 24;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nSizes[i], 3) << "images of size " << i;
        EXPECT_EQ(nDepths[i], 3) << "images of depth " << i;
    }

    // VS_FIXEDFILEINFO follows the block's header and key "VS_VERSION_INFO".
    const std::string strVersion = program.Resource(RT_VERSION, 1);
    const std::size_t nFixed = strVersion.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(nFixed, std::string::npos);
    EXPECT_EQ(At<DWORD>(strVersion, nFixed + 8), 0x00010000u);   // file version 1.0
    EXPECT_EQ(At<DWORD>(strVersion, nFixed + 12), 0x00020000u);  // .2.0
    EXPECT_EQ(At<DWORD>(strVersion, nFixed + 16), 0x00010000u);  // product version 1.0
    EXPECT_EQ(At<DWORD>(strVersion, nFixed + 20), 0x00020000u);  // .2.0
    const std::wstring strStrings(reinterpret_cast<const wchar_t*>(strVersion.data()), strVersion.size() / 2);
    for (const wchar_t* pszValue :
         {L"FileVersion", L"ProductVersion", L"1.0.0.1", L"OriginalFilename", L"InternalName", L"Tarvex.exe"})
        EXPECT_NE(strStrings.find(pszValue), std::wstring::npos) << std::filesystem::path(pszValue).u8string();

    const std::string strManifest = program.Resource(RT_MANIFEST, 1);
    EXPECT_NE(strManifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(strManifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_EQ(strManifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

TEST(ProgramResources, AGuiSubsystemProgram) {
    const Program program;
    ASSERT_NE(program.hModule, nullptr);
    HANDLE hFile = CreateFileW(std::filesystem::absolute(TARVEX_EXE).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    std::string strHead(4096, '\0');
    DWORD nRead = 0;
    ReadFile(hFile, strHead.data(), static_cast<DWORD>(strHead.size()), &nRead, nullptr);
    CloseHandle(hFile);
    const LONG nPe = At<LONG>(strHead, offsetof(IMAGE_DOS_HEADER, e_lfanew));
    const IMAGE_NT_HEADERS64 headers = At<IMAGE_NT_HEADERS64>(strHead, static_cast<std::size_t>(nPe));
    EXPECT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
