// The Windows Installer package as a user meets it: installed with msiexec
// and no elevation, its programs, shortcuts and registry entries looked at,
// the installed Tarvex.exe run the way "Send to" starts it, then uninstalled.
// tests/windows/check-installer builds the packages and names them here:
//   TARVEX_MSI            the package of this build
//   TARVEX_MSI_VERSION    its version
//   TARVEX_MSI_NEXT       the same files with a version one up in its fourth field
//   TARVEX_MSI_NEXT_VERSION
//   TARVEX_MSI_NEWER      the same files with a version one up in its third field
//   TARVEX_MSI_NEWER_VERSION
//   TARVEX_PACKAGE_FILES  the files the zip holds, separated by ';'

#include "GuiDriver.h"
#include "OneItemReport.h"
#include "ShellDesktopFolder.h"
#include "TestSupport.h"

#include <windows.h>

#include <msi.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using test::GuiDriver;

constexpr wchar_t kUpgradeCode[] = L"{2BC8FF52-74F0-45F7-AAA6-5ED0342846D1}";
constexpr DWORD kInstallFailure = 1603;  // ERROR_INSTALL_FAILURE

std::wstring Environment(const wchar_t* pszName) {
    const wchar_t* pszValue = _wgetenv(pszName);
    return pszValue ? pszValue : L"";
}

fs::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR pszPath = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &pszPath))) folder = pszPath;
    CoTaskMemFree(pszPath);
    return folder;
}

fs::path InstallFolder() { return KnownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Tarvex"; }
fs::path StartMenuShortcut() { return KnownFolder(FOLDERID_Programs) / L"Tarvex.lnk"; }
fs::path SendToShortcut() { return KnownFolder(FOLDERID_SendTo) / L"Tarvex.lnk"; }

// Runs msiexec with these arguments, without any window; its exit code.
DWORD Msiexec(const std::wstring& strArguments) {
    std::wstring strCommandLine = L"msiexec.exe " + strArguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, strCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return GetLastError();
    DWORD nExitCode = ERROR_TIMEOUT;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &nExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return nExitCode;
}

DWORD Install(const std::wstring& strPackage) { return Msiexec(L"/i \"" + strPackage + L"\" /qn"); }
DWORD Uninstall(const std::wstring& strPackage) { return Msiexec(L"/x \"" + strPackage + L"\" /qn"); }

// The products installed under Tarvex's upgrade code.
std::vector<std::wstring> InstalledProducts() {
    std::vector<std::wstring> products;
    wchar_t szProduct[39];
    for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, szProduct) == ERROR_SUCCESS; ++i)
        products.push_back(szProduct);
    return products;
}

std::wstring ProductInfo(const std::wstring& strProduct, const wchar_t* pszProperty) {
    wchar_t szValue[512] = {};
    DWORD nSize = 512;
    if (MsiGetProductInfoW(strProduct.c_str(), pszProperty, szValue, &nSize) != ERROR_SUCCESS) return L"(none)";
    return szValue;
}

std::optional<std::wstring> RegistryText(HKEY hRoot, const std::wstring& strKey, const wchar_t* pszName) {
    wchar_t szValue[2048];
    DWORD nSize = sizeof szValue;
    if (RegGetValueW(hRoot, strKey.c_str(), pszName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     szValue, &nSize) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(szValue);
}

bool RegistryKeyExists(HKEY hRoot, const std::wstring& strKey) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hRoot, strKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    RegCloseKey(hKey);
    return true;
}

bool RegistryValueExists(HKEY hRoot, const std::wstring& strKey, const wchar_t* pszName) {
    return RegGetValueW(hRoot, strKey.c_str(), pszName, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The uninstall entry of a product, where Programs and Features reads it:
// the user's own key, or the machine's, where wine puts every product.
std::optional<std::wstring> UninstallEntryKey(const std::wstring& strProduct, HKEY* phRoot) {
    const std::wstring strKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + strProduct;
    for (HKEY hRoot : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (RegistryKeyExists(hRoot, strKey)) {
            *phRoot = hRoot;
            return strKey;
        }
    }
    return std::nullopt;
}

// Whether a path as Windows Installer writes it (a folder with its closing
// backslash) names the file or folder.
bool SameFile(std::wstring strPath, const fs::path& file) {
    while (strPath.size() > 3 && (strPath.back() == L'\\' || strPath.back() == L'/')) strPath.pop_back();
    std::error_code error;
    return fs::equivalent(strPath, file, error);
}

struct Shortcut {
    std::wstring strTarget;
    std::wstring strArguments;
};

std::optional<Shortcut> ReadShortcut(const fs::path& link) {
    IShellLinkW* pLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&pLink))))
        return std::nullopt;
    std::optional<Shortcut> shortcut;
    IPersistFile* pFile = nullptr;
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
        wchar_t szTarget[MAX_PATH] = {};
        wchar_t szArguments[1024] = {};
        if (SUCCEEDED(pFile->Load(link.wstring().c_str(), STGM_READ)) &&
            SUCCEEDED(pLink->GetPath(szTarget, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(pLink->GetArguments(szArguments, 1024)))
            shortcut = Shortcut{szTarget, szArguments};
        pFile->Release();
    }
    pLink->Release();
    return shortcut;
}

// Every file and folder under a folder, by its path, but for two that are
// not the package's: where Windows Installer keeps its own copies of the
// packages it installed, and the Templates folder, which wine maps to the
// Unix home, where it writes Linux menu entries for Start-menu shortcuts.
std::set<std::wstring> Tree(const fs::path& folder) {
    const fs::path installerCache = KnownFolder(FOLDERID_RoamingAppData) / L"Microsoft" / L"Installer";
    const fs::path templates = KnownFolder(FOLDERID_Templates);
    std::set<std::wstring> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path() == installerCache || it->path() == templates) {
            it.disable_recursion_pending();
            continue;
        }
        entries.insert(it->path().wstring());
    }
    return entries;
}

// What one tree holds and the other does not, each path marked + or -.
std::vector<std::wstring> Difference(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
    std::vector<std::wstring> changes;
    for (const std::wstring& strPath : after)
        if (!before.count(strPath)) changes.push_back(L"+ " + strPath);
    for (const std::wstring& strPath : before)
        if (!after.count(strPath)) changes.push_back(L"- " + strPath);
    return changes;
}

std::vector<std::wstring> Split(const std::wstring& strList) {
    std::vector<std::wstring> items;
    std::wstringstream stream(strList);
    for (std::wstring strItem; std::getline(stream, strItem, L';');)
        if (!strItem.empty()) items.push_back(strItem);
    std::sort(items.begin(), items.end());
    return items;
}

std::vector<std::wstring> FilesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

class Installer : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Windows' own entry of "Send to", which a new wine prefix lacks.
        const fs::path otherEntry = KnownFolder(FOLDERID_SendTo) / L"Desktop (create shortcut).DeskLink";
        if (!fs::exists(otherEntry)) test::WriteFileBytes(otherEntry, "");
        ASSERT_FALSE(m_strPackage.empty()) << "TARVEX_MSI names no package (tests/windows/check-installer)";
        ASSERT_TRUE(InstalledProducts().empty()) << "Tarvex is installed before the test";
    }
    void TearDown() override {
        // A failed test leaves nothing installed for the next.
        for (const std::wstring& strProduct : InstalledProducts()) Msiexec(L"/x " + strProduct + L" /qn");
        CoUninitialize();
    }

    const std::wstring m_strPackage = Environment(L"TARVEX_MSI");
    const std::wstring m_strVersion = Environment(L"TARVEX_MSI_VERSION");
    const std::wstring m_strNextPackage = Environment(L"TARVEX_MSI_NEXT");
    const std::wstring m_strNextVersion = Environment(L"TARVEX_MSI_NEXT_VERSION");
    const std::wstring m_strNewerPackage = Environment(L"TARVEX_MSI_NEWER");
    const std::wstring m_strNewerVersion = Environment(L"TARVEX_MSI_NEWER_VERSION");
};

// "Send to" and the Start menu's programs folder are Windows' own: an
// uninstall leaves them, also where the package's shortcut was all they held.
TEST_F(Installer, KeepsWindowsOwnFoldersWhenTheyAreLeftEmpty) {
    const fs::path sendTo = KnownFolder(FOLDERID_SendTo), programs = KnownFolder(FOLDERID_Programs);
    const fs::path aside = KnownFolder(FOLDERID_LocalAppData) / L"Tarvex test aside";
    fs::create_directories(aside);
    for (const fs::path& folder : {sendTo, programs}) {
        fs::create_directories(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const fs::path parked = aside / (folder.filename().wstring() + L" " + entry.path().filename().wstring());
            fs::rename(entry.path(), parked);
        }
    }
    ASSERT_EQ(FilesIn(sendTo), std::vector<std::wstring>{});
    ASSERT_EQ(Install(m_strPackage), 0u);
    EXPECT_TRUE(fs::exists(SendToShortcut()));
    ASSERT_EQ(Uninstall(m_strPackage), 0u);
    EXPECT_TRUE(fs::is_directory(sendTo)) << "the uninstall removed " << sendTo.u8string();
    EXPECT_TRUE(fs::is_directory(programs)) << "the uninstall removed " << programs.u8string();
    EXPECT_EQ(FilesIn(sendTo), std::vector<std::wstring>{});

    // What was there before, back in its place.
    fs::create_directories(sendTo);
    fs::create_directories(programs);
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
        const std::wstring strName = entry.path().filename().wstring();
        const std::size_t nSpace = strName.find(L' ');
        const fs::path folder = strName.substr(0, nSpace) == sendTo.filename().wstring() ? sendTo : programs;
        fs::rename(entry.path(), folder / strName.substr(nSpace + 1));
    }
    fs::remove(aside);
}

TEST_F(Installer, InstallsForTheUserRunsFromSendToAndUninstallsWithoutATrace) {
    // Where a package puts files for its user.
    const std::vector<fs::path> userFolders = {KnownFolder(FOLDERID_LocalAppData), KnownFolder(FOLDERID_RoamingAppData),
                                               KnownFolder(FOLDERID_Desktop)};
    std::vector<std::set<std::wstring>> before;
    for (const fs::path& folder : userFolders) before.push_back(Tree(folder));
    const std::wstring strXmlClass = L"Software\\Classes\\.xml";
    const std::optional<std::wstring> xmlDefaultBefore = RegistryText(HKEY_CURRENT_USER, strXmlClass, nullptr);

    ASSERT_EQ(Install(m_strPackage), 0u);

    // The programs and the documents of the zip, in the user's programs folder.
    const fs::path program = InstallFolder() / L"Tarvex.exe";
    EXPECT_EQ(FilesIn(InstallFolder()), Split(Environment(L"TARVEX_PACKAGE_FILES")));

    // Both shortcuts start the installed program with nothing added.
    for (const fs::path& link : {StartMenuShortcut(), SendToShortcut()}) {
        SCOPED_TRACE(link.u8string());
        const std::optional<Shortcut> shortcut = ReadShortcut(link);
        ASSERT_TRUE(shortcut);
        EXPECT_TRUE(fs::equivalent(shortcut->strTarget, program)) << fs::path(shortcut->strTarget).u8string();
        EXPECT_EQ(shortcut->strArguments, L"");
    }

    // Offered in "Open with" for .xml, whose default stays as it was.
    const std::wstring strOpen = L"\"" + program.wstring() + L"\" \"%1\"";
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, L"Software\\Classes\\Applications\\Tarvex.exe\\shell\\open\\command",
                           nullptr),
              strOpen);
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, L"Software\\Classes\\Applications\\Tarvex.exe\\SupportedTypes",
                                    L".xml"));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, L"Software\\Classes\\Tarvex.Report\\shell\\open\\command", nullptr),
              strOpen);
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, strXmlClass + L"\\OpenWithProgids", L"Tarvex.Report"));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, strXmlClass, nullptr), xmlDefaultBefore);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, strXmlClass + L"\\UserChoice"));

    // One product, installed for this user, with its version and publisher.
    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), m_strVersion);
    // The publisher is the maker the programs' version blocks name.
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_PUBLISHER), L"Tarvex maintainers");
    EXPECT_TRUE(SameFile(ProductInfo(products[0], INSTALLPROPERTY_INSTALLLOCATION), InstallFolder()))
        << fs::path(ProductInfo(products[0], INSTALLPROPERTY_INSTALLLOCATION)).u8string();
    EXPECT_TRUE(SameFile(ProductInfo(products[0], INSTALLPROPERTY_HELPLINK), InstallFolder() / L"README.txt"))
        << fs::path(ProductInfo(products[0], INSTALLPROPERTY_HELPLINK)).u8string();
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_ASSIGNMENTTYPE), L"0");  // per user
    HKEY hUninstallRoot = nullptr;
    const std::optional<std::wstring> uninstallKey = UninstallEntryKey(products[0], &hUninstallRoot);
    ASSERT_TRUE(uninstallKey) << "no uninstall entry";
    EXPECT_EQ(RegistryText(hUninstallRoot, *uninstallKey, L"DisplayName"), L"Tarvex");
    EXPECT_EQ(RegistryText(hUninstallRoot, *uninstallKey, L"DisplayVersion"), m_strVersion);
    EXPECT_EQ(RegistryText(hUninstallRoot, *uninstallKey, L"Publisher"), L"Tarvex maintainers");
    EXPECT_EQ(RegistryText(hUninstallRoot, *uninstallKey, L"Comments"),
              L"Turns an exported report into a price file on the desktop");
    const std::optional<std::wstring> location = RegistryText(hUninstallRoot, *uninstallKey, L"InstallLocation");
    EXPECT_TRUE(location && SameFile(*location, InstallFolder())) << fs::path(location.value_or(L"")).u8string();
    const std::optional<std::wstring> help = RegistryText(hUninstallRoot, *uninstallKey, L"HelpLink");
    EXPECT_TRUE(help && SameFile(*help, InstallFolder() / L"README.txt")) << fs::path(help.value_or(L"")).u8string();

    // "Send to" starts the shortcut's target with the chosen file as its argument.
    {
        test::TempDir dir;
        const fs::path desktop = dir.Path() / "Desktop";
        fs::create_directories(desktop);
        const fs::path report = dir.Path() / "a006-Woche.xml";
        test::WriteFileBytes(report, test::OneItemReport());
        const test::ShellDesktopFolder shellDesktop(desktop);
        const std::optional<Shortcut> sendTo = ReadShortcut(SendToShortcut());
        ASSERT_TRUE(sendTo);
        GuiDriver driver(sendTo->strTarget, {report.wstring()});
        const HWND hBox = driver.FindMessageBox();
        ASSERT_NE(hBox, nullptr) << "no message box";
        EXPECT_EQ(GuiDriver::MessageText(hBox), L"Export Complete.\nEntries written to price file: 1.");
        GuiDriver::Click(hBox, IDOK);
        EXPECT_EQ(driver.WaitForExit(), 0);
        EXPECT_EQ(test::ListFolder(desktop), std::vector<std::string>{"a006price.txt"});
    }

    ASSERT_EQ(Uninstall(m_strPackage), 0u);
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_FALSE(uninstallKey && RegistryKeyExists(hUninstallRoot, *uninstallKey));
    EXPECT_FALSE(fs::exists(InstallFolder()));
    for (std::size_t i = 0; i < userFolders.size(); ++i)
        EXPECT_EQ(Difference(before[i], Tree(userFolders[i])), std::vector<std::wstring>{});
    for (const wchar_t* pszKey :
         {L"Software\\Tarvex", L"Software\\Classes\\Applications\\Tarvex.exe", L"Software\\Classes\\Tarvex.Report"})
        EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, pszKey)) << fs::path(pszKey).u8string();
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, strXmlClass + L"\\OpenWithProgids", L"Tarvex.Report"));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, strXmlClass, nullptr), xmlDefaultBefore);
}

// The one product installed under the upgrade code: its version.
std::wstring InstalledVersion() {
    const std::vector<std::wstring> products = InstalledProducts();
    if (products.size() != 1) return std::to_wstring(products.size()) + L" products";
    return ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING);
}

TEST_F(Installer, ALaterVersionReplacesTheInstalledOneAndAnEarlierOneIsRefused) {
    ASSERT_FALSE(m_strNextPackage.empty() || m_strNewerPackage.empty()) << "no later packages named";
    ASSERT_EQ(Install(m_strPackage), 0u);
    // Versions that differ in the fourth field alone replace each other.
    ASSERT_EQ(Install(m_strNextPackage), 0u);
    EXPECT_EQ(InstalledVersion(), m_strNextVersion);
    ASSERT_EQ(Install(m_strNewerPackage), 0u);
    EXPECT_EQ(InstalledVersion(), m_strNewerVersion);
    EXPECT_TRUE(fs::exists(InstallFolder() / L"Tarvex.exe"));

    EXPECT_EQ(Install(m_strPackage), kInstallFailure);
    EXPECT_EQ(InstalledVersion(), m_strNewerVersion);

    ASSERT_EQ(Uninstall(m_strNewerPackage), 0u);
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_FALSE(fs::exists(InstallFolder()));
}

}  // namespace
}  // namespace tarvex
