// Tarvex.exe as a file: the resources its windows are built from, exactly
// as the program's dialogs expect them, and a GUI-subsystem executable; the
// converter's icon and version block.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds an executable open purely as data, for as long as a test needs to look things up in it. It
// owns the module handle and frees it once, so helpers take it by const reference: a copy would
// free the same handle again. Opening can fail, which leaves hModule null, so the tests assert on
// hModule before they ask for a resource.
struct Program {
    // The two data-file flags map the file without running its entry point or loading the
    // libraries it imports. The path is made absolute so that the library search order plays no
    // part in which file is opened.
    explicit Program(const std::filesystem::path& file = TARVEX_EXE)
        : hModule(LoadLibraryExW(std::filesystem::absolute(file).wstring().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Program() {
        if (hModule) FreeLibrary(hModule);
    }
    // The bytes of one resource, empty when there is none.
    std::string Resource(LPCWSTR pszType, WORD nId) const {
        // The language is named outright, so the lookup does not follow the language settings of
        // the user who runs the tests.
        const HRSRC hInfo =
            FindResourceExW(hModule, pszType, MAKEINTRESOURCEW(nId), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!hInfo) return {};
        const HGLOBAL hData = LoadResource(hModule, hInfo);
        // LockResource gives a pointer into the mapped module, so the bytes are copied out, with
        // their length because they contain zeros. The result stays valid after the module is
        // freed.
        return std::string(static_cast<const char*>(LockResource(hData)), SizeofResource(hModule, hInfo));
    }
    HMODULE hModule;
};

// Reads a T at a byte offset, or gives zero when it would run past the end: a WORD at offset 2 of
// a 3-byte string needs 4 bytes and yields 0. A missing resource, which arrives as an empty
// string, therefore shows up as failed expectations. The memcpy lets the offset be unaligned for
// T.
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

// The extended layout puts a version word first and 0xFFFF second. After a help id come the
// extended style at 8 and then the style at 12, the reverse of the order in DialogHeader. The item
// count is at 16 and the four coordinates follow, ending at byte 26, where ItemsOf takes over.
DialogHeader HeaderOf(const std::string& strTemplate) {
    EXPECT_EQ(At<WORD>(strTemplate, 2), 0xFFFF) << "not an extended template";
    return DialogHeader{At<DWORD>(strTemplate, 12), At<DWORD>(strTemplate, 8),  At<WORD>(strTemplate, 16),
                        At<short>(strTemplate, 18), At<short>(strTemplate, 20), At<short>(strTemplate, 22),
                        At<short>(strTemplate, 24)};
}

// One control of an extended dialog template (DLGITEMTEMPLATEEX).
struct DialogItem {
    // An extended template stores the id in 32 bits, so an id of -1 reads as 0xFFFFFFFF and not
    // 0xFFFF.
    DWORD nId;
    short x, y, cx, cy;
    DWORD nStyle;
    std::wstring strClass;  // upper case; "#128" for the system's button, "#130" for a static
    std::wstring strText;
};

// A name or an ordinal of a template: 0 (none), 0xFFFF and a number, or a string.
std::wstring NameAt(const std::string& strTemplate, std::size_t& nOffset) {
    // nOffset is the caller's cursor and is left just past the name, whichever form it had. The
    // words 0xFFFF, 130 give "#130" and move it by 4; a lone 0 gives an empty string and moves it
    // by 2; "OK" moves it by 6, its terminator included.
    const WORD nFirst = At<WORD>(strTemplate, nOffset);
    if (nFirst == 0xFFFF) {
        nOffset += 4;
        return L"#" + std::to_wstring(At<WORD>(strTemplate, nOffset - 2));
    }
    std::wstring strName;
    // Letters are folded to upper case here, so whatever is compared with a name must be upper
    // case too. At gives 0 past the end, so a string without a terminator also ends the loop.
    for (WORD ch; (ch = At<WORD>(strTemplate, nOffset)) != 0 && nOffset < strTemplate.size(); nOffset += 2)
        strName += static_cast<wchar_t>(std::towupper(ch));
    nOffset += 2;
    return strName;
}

struct DialogFont {
    WORD nPoints = 0, nWeight = 0;
    std::wstring strFace;
};

// The font and the controls after the fixed part: menu, class, caption, font, items.
std::vector<DialogItem> ItemsOf(const std::string& strTemplate, DialogFont& font) {
    std::size_t nOffset = 26;
    // The three names are read only to move the cursor; their values are dropped.
    NameAt(strTemplate, nOffset);  // menu
    NameAt(strTemplate, nOffset);  // window class
    NameAt(strTemplate, nOffset);  // caption
    font.nPoints = At<WORD>(strTemplate, nOffset);
    font.nWeight = At<WORD>(strTemplate, nOffset + 2);
    // Six bytes: point size and weight, then one byte each for italic and character set, which are
    // not checked.
    nOffset += 6;
    font.strFace = NameAt(strTemplate, nOffset);
    std::vector<DialogItem> items(At<WORD>(strTemplate, 16));
    for (DialogItem& item : items) {
        // Each item starts on a 4-byte boundary counted from the start of the template: a cursor
        // at 62 moves to 64, and one at 64 stays. Leaving this out would shift every field of an
        // item that follows padding.
        nOffset = (nOffset + 3) & ~std::size_t(3);
        // The 8 bytes skipped are the item's help id and extended style. The fixed part ends at
        // 24, where the class and text begin.
        item.nStyle = At<DWORD>(strTemplate, nOffset + 8);
        item.x = At<short>(strTemplate, nOffset + 12);
        item.y = At<short>(strTemplate, nOffset + 14);
        item.cx = At<short>(strTemplate, nOffset + 16);
        item.cy = At<short>(strTemplate, nOffset + 18);
        item.nId = At<DWORD>(strTemplate, nOffset + 20);
        nOffset += 24;
        item.strClass = NameAt(strTemplate, nOffset);
        item.strText = NameAt(strTemplate, nOffset);
        // The count word does not include itself, hence the 2. With no creation data the cursor
        // moves just past that word, ready for the next rounding.
        nOffset += 2 + At<WORD>(strTemplate, nOffset);  // creation data
    }
    return items;
}

// Compares one control field by field, going on after a mismatch so that one run shows all the
// differences. The expected text is folded to upper case to match NameAt, so callers can write it
// as it appears; pszClass is not folded and must be passed in upper case.
void ExpectItem(const DialogItem& item, DWORD nId, short x, short y, short cx, short cy, DWORD nStyle,
                const wchar_t* pszClass, const wchar_t* pszText) {
    EXPECT_EQ(item.nId, nId);
    EXPECT_EQ(item.x, x);
    EXPECT_EQ(item.y, y);
    EXPECT_EQ(item.cx, cx);
    EXPECT_EQ(item.cy, cy);
    EXPECT_EQ(item.nStyle, nStyle) << nId;
    EXPECT_EQ(item.strClass, pszClass) << nId;
    std::wstring strText = pszText;
    for (wchar_t& ch : strText) ch = static_cast<wchar_t>(std::towupper(ch));
    EXPECT_EQ(item.strText, strText) << nId;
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

    // The controls, in template order, which is the tab order.
    DialogFont mainFont, dateFont;
    const std::vector<DialogItem> mainItems = ItemsOf(program.Resource(RT_DIALOG, 102), mainFont);
    ASSERT_EQ(mainItems.size(), 1u);
    ExpectItem(mainItems[0], 0xFFFFFFFF, 21, 41, 206, 12, 0x50020000, L"#130",
               L"Drag File from KVT - A006 , A021, DM01, DD01 Price file here.");
    const std::vector<DialogItem> dateItems = ItemsOf(program.Resource(RT_DIALOG, 129), dateFont);
    ASSERT_EQ(dateItems.size(), 4u);
    // The label before the calendar, so that it names it.
    ExpectItem(dateItems[0], 0xFFFFFFFF, 38, 52, 127, 8, 0x50020000, L"#130",
               L"&Select a Sunday for the Effective Date:");
    ExpectItem(dateItems[1], 1001, 31, 70, 140, 100, 0x50010018, L"SYSMONTHCAL32", L"");
    ExpectItem(dateItems[2], IDOK, 165, 7, 50, 14, 0x50010001, L"#128", L"OK");
    ExpectItem(dateItems[3], IDCANCEL, 165, 24, 50, 14, 0x50010000, L"#128", L"Cancel");
    for (const DialogFont* pFont : {&mainFont, &dateFont}) {
        EXPECT_EQ(pFont->nPoints, 8);
        EXPECT_EQ(pFont->strFace, L"MS SHELL DLG");
    }
    EXPECT_EQ(dateFont.nWeight, 400);
}

// The images of an icon group: GRPICONDIR (reserved, type 1, count), then
// one 14-byte entry each, whose last word is the id of its RT_ICON.
struct IconImage {
    int nSize;  // 0 in the entry stands for 256
    WORD nBits;
    std::string strBytes;
};

// Follows the group's directory to the images themselves, which are separate RT_ICON resources of
// the same module. Entry i starts at 6 + 14 * i, so entry 2 is at 34, with its bit count at 40 and
// its image id at 46. An image that cannot be found comes back with empty strBytes.
std::vector<IconImage> IconImagesOf(const Program& program, WORD nGroupId) {
    const std::string strGroup = program.Resource(RT_GROUP_ICON, nGroupId);
    EXPECT_EQ(At<WORD>(strGroup, 2), 1) << "not an icon group";
    std::vector<IconImage> images(At<WORD>(strGroup, 4));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t nEntry = 6 + 14 * i;
        // Read as unsigned, since a width of 128 or more would turn negative through a signed
        // char.
        const int nWidth = static_cast<unsigned char>(strGroup[nEntry]);
        images[i] = IconImage{nWidth ? nWidth : 256, At<WORD>(strGroup, nEntry + 6),
                              program.Resource(RT_ICON, At<WORD>(strGroup, nEntry + 12))};
    }
    return images;
}

// The nine images of the program, three with alpha, the sizes of 125, 150
// and 200 % scale with alpha, and a PNG for the large views.
void ExpectTheProgramsIcon(const Program& program, WORD nGroupId) {
    const std::vector<IconImage> images = IconImagesOf(program, nGroupId);
    std::set<std::pair<int, WORD>> kinds;
    for (const IconImage& image : images) {
        kinds.insert({image.nSize, image.nBits});
        const bool bPng = image.strBytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        EXPECT_EQ(bPng, image.nSize == 256) << image.nSize << " px";
        if (!bPng) {
            EXPECT_EQ(At<LONG>(image.strBytes, 4), image.nSize) << "bitmap width";
        }
    }
    const std::set<std::pair<int, WORD>> expected{{256, 32}, {64, 32}, {48, 4}, {48, 8},  {48, 24}, {48, 32},
                                                  {40, 32},  {32, 4},  {32, 8}, {32, 24}, {32, 32}, {24, 32},
                                                  {20, 32},  {16, 4},  {16, 8}, {16, 24}, {16, 32}};
    EXPECT_EQ(images.size(), expected.size());
    EXPECT_TRUE(kinds == expected);

    // The caption's and the taskbar's icons at each scale have an image of
    // their own size, not one scaled from the nearest.
    std::set<int> sizes;
    for (const IconImage& image : images) sizes.insert(image.nSize);
    for (const UINT nDpi : {96u, 120u, 144u, 192u})
        for (const int nMetric : {SM_CXSMICON, SM_CXICON})
            EXPECT_EQ(sizes.count(GetSystemMetricsForDpi(nMetric, nDpi)), 1u)
                << GetSystemMetricsForDpi(nMetric, nDpi) << " px at " << nDpi << " DPI";
}

// One value of a file's version block, as Explorer and Task Manager read it.
std::wstring VersionString(const std::filesystem::path& file, const wchar_t* pszName) {
    const std::wstring strFile = std::filesystem::absolute(file).wstring();
    // A file without version information reports size 0, which leaves the string empty and ends in
    // the marker text below. The markers make a failed comparison say what was absent.
    std::string strBlock(GetFileVersionInfoSizeW(strFile.c_str(), nullptr), '\0');
    if (strBlock.empty() ||
        !GetFileVersionInfoW(strFile.c_str(), 0, static_cast<DWORD>(strBlock.size()), strBlock.data()))
        return L"(no version block)";
    void* pValue = nullptr;
    UINT nLength = 0;
    // The block is chosen by language and code page in hex: 0409 is US English and 04b0 is 1200,
    // Unicode. Strings stored under another pair are not found.
    const std::wstring strPath = std::wstring(L"\\StringFileInfo\\040904b0\\") + pszName;
    if (!VerQueryValueW(strBlock.data(), strPath.c_str(), &pValue, &nLength) || !nLength) return L"(none)";
    // pValue points into strBlock, which dies on return; the conversion to std::wstring copies the
    // text first.
    return static_cast<const wchar_t*>(pValue);
}

// Turns wide text into UTF-8 so that it can be compared with narrow literals and printed readably
// on failure. This depends on C++17, where u8string returns std::string; from C++20 it returns
// another type.
std::string Narrow(const std::wstring& strText) { return std::filesystem::path(strText).u8string(); }

// The fixed part of the version block, the numbers Windows compares: the
// project's version, as the texts of the block give it.
void ExpectTheProjectsFixedVersion(const Program& program) {
    // VS_FIXEDFILEINFO follows the block's header and key "VS_VERSION_INFO".
    const std::string strVersion = program.Resource(RT_VERSION, 1);
    const std::size_t nFixed = strVersion.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(nFixed, std::string::npos);
    unsigned nMajor = 0, nMinor = 0, nPatch = 0, nTweak = 0;
    ASSERT_EQ(std::sscanf(TARVEX_VERSION, "%u.%u.%u.%u", &nMajor, &nMinor, &nPatch, &nTweak), 4) << TARVEX_VERSION;
    for (const std::size_t nAt : {nFixed + 8, nFixed + 16}) {  // file version, product version
        EXPECT_EQ(At<DWORD>(strVersion, nAt), nMajor << 16 | nMinor);
        EXPECT_EQ(At<DWORD>(strVersion, nAt + 4), nPatch << 16 | nTweak);
    }
}

TEST(ProgramResources, IconGroupVersionAndManifest) {
    const Program program;
    ASSERT_NE(program.hModule, nullptr);
    ExpectTheProgramsIcon(program, 128);

    ExpectTheProjectsFixedVersion(program);

    const std::string strManifest = program.Resource(RT_MANIFEST, 1);
    EXPECT_NE(strManifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(strManifest.find("uiAccess=\"false\""), std::string::npos);
}

// What the system reads from the manifest as it starts the program, through
// its own parser: per-monitor (v2) scaling, and system-wide scaling for the
// systems before it; long paths; Windows 10 and 11 as systems it knows; the
// common controls 6.
TEST(ProgramResources, ManifestAsSystemReadsIt) {
    ACTCTXW context{};
    context.cbSize = sizeof context;
    const std::wstring strFile = std::filesystem::absolute(TARVEX_EXE).wstring();
    context.lpSource = strFile.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    const HANDLE hContext = CreateActCtxW(&context);
    ASSERT_NE(hContext, INVALID_HANDLE_VALUE) << GetLastError();
    const auto setting = [&](const wchar_t* pszNamespace, const wchar_t* pszName) {
        wchar_t szValue[128] = {};
        SIZE_T nWritten = 0;
        if (!QueryActCtxSettingsW(0, hContext, pszNamespace, pszName, szValue, 128, &nWritten)) return std::wstring();
        return std::wstring(szValue);
    };
    EXPECT_EQ(Narrow(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness")),
              "PerMonitorV2, PerMonitor");
    EXPECT_EQ(Narrow(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware")), "true/pm");
    EXPECT_EQ(Narrow(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware")), "true");

    // Windows 10 and 11 share one id. The elements as Windows 10 lays them
    // out, with the version tested (the headers here have the older form).
    struct CompatibilityElement {
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE nType;
        ULONGLONG nMaxVersionTested;
    };
    struct CompatibilityInformation {
        DWORD nElements;
        CompatibilityElement elements[8];
    } compatibility{};
    const GUID kWindows10{0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    ASSERT_TRUE(QueryActCtxW(0, hContext, nullptr, CompatibilityInformationInActivationContext, &compatibility,
                             sizeof compatibility, nullptr))
        << GetLastError();
    bool bWindows10 = false;
    for (DWORD i = 0; i < compatibility.nElements && i < 8; ++i)
        bWindows10 |= compatibility.elements[i].nType == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS &&
                      IsEqualGUID(compatibility.elements[i].id, kWindows10);
    EXPECT_TRUE(bWindows10) << compatibility.nElements << " systems named";
    ReleaseActCtx(hContext);

    const std::string strManifest = Program().Resource(RT_MANIFEST, 1);
    for (const char* pszPart :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\""})
        EXPECT_NE(strManifest.find(pszPart), std::string::npos) << pszPart;
}

// Task Manager, "Open with" and the file's properties show these names.
TEST(ProgramResources, VersionBlocksNameTheProgramAndItsMakers) {
    const std::filesystem::path app = TARVEX_EXE, converter = TARVEX_CONVERT_EXE;
    const struct {
        const std::filesystem::path* pFile;
        const wchar_t* pszName;
        const char* pszValue;
    } kValues[] = {
        {&app, L"FileDescription", "Tarvex price file converter"},
        {&app, L"ProductName", "Tarvex"},
        {&app, L"CompanyName", "Tarvex maintainers"},
        {&app, L"LegalCopyright", "Copyright (C) 2026 Tarvex maintainers"},
        {&app, L"FileVersion", TARVEX_VERSION},
        {&app, L"ProductVersion", TARVEX_VERSION},
        {&app, L"InternalName", "Tarvex.exe"},
        {&app, L"OriginalFilename", "Tarvex.exe"},
        {&converter, L"FileDescription", "Tarvex price file converter (command line)"},
        {&converter, L"ProductName", "Tarvex"},
        {&converter, L"CompanyName", "Tarvex maintainers"},
        {&converter, L"LegalCopyright", "Copyright (C) 2026 Tarvex maintainers"},
        {&converter, L"FileVersion", TARVEX_VERSION},
        {&converter, L"ProductVersion", TARVEX_VERSION},
        {&converter, L"InternalName", "tarvex-convert.exe"},
        {&converter, L"OriginalFilename", "tarvex-convert.exe"},
    };
    // Every row is checked even after a mismatch, and the message names the file and the value, as
    // the line number is the same for all rows.
    for (const auto& value : kValues)
        EXPECT_EQ(Narrow(VersionString(*value.pFile, value.pszName)), value.pszValue)
            << value.pFile->filename().u8string() << " " << Narrow(value.pszName);
}

TEST(ProgramResources, TheConverterCarriesTheProgramsIconAndVersion) {
    const Program converter(TARVEX_CONVERT_EXE);
    ASSERT_NE(converter.hModule, nullptr);
    ExpectTheProgramsIcon(converter, 1);
    ExpectTheProjectsFixedVersion(converter);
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
    // The headers of this test's own processor, which the program is built for.
    const IMAGE_NT_HEADERS headers = At<IMAGE_NT_HEADERS>(strHead, static_cast<std::size_t>(nPe));
    EXPECT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
#ifdef _WIN64
    EXPECT_EQ(headers.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
#else
    EXPECT_EQ(headers.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
#endif
    EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // Placed at random, but below 4 GB: a drag from a 32-bit program hands
    // over a handle of 32 bits, which a higher address would not fit.
    const WORD nFlags = headers.OptionalHeader.DllCharacteristics;
    EXPECT_TRUE(nFlags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_FALSE(nFlags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
}

}  // namespace
