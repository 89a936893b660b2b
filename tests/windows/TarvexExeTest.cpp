// Tarvex.exe end to end, under a display: started, given drops, its date
// dialog and message boxes answered, its price files read back from the
// shell's desktop folder, which each test points at a folder of its own.

#include "GuiDriver.h"
#include "OneItemReport.h"
#include "ShellDesktopFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <oleacc.h>
#include <tlhelp32.h>

#include <filesystem>
#include <memory>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using test::GuiDriver;

const std::wstring kMainCaption = L"Tarvex";
const std::wstring kDateCaption = L"Halvorn's Effective Price";
constexpr int kIdcCalendar = 1001;
constexpr int kErrorRowsList = 1102;

const std::string kReport = test::OneItemReport();

const std::wstring kCompletedOne = L"Export Complete.\nEntries written to price file: 1.";

// Gives each test its own desktop and reports folder. The order of the members matters: m_desktop
// is built from m_dir, and m_shellDesktop, declared after both, is destroyed first, so the user's
// setting is back before the test folder's object goes.
class TarvexExe : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_desktop);
        // Reports lie beside the desktop, not in it, so a listing of m_desktop shows just what the
        // program wrote.
        fs::create_directories(m_dir.Path() / "reports");
        m_shellDesktop = std::make_unique<test::ShellDesktopFolder>(m_desktop);
    }

    // Takes the name as UTF-8, so umlauts and Cyrillic do not pass through the ANSI code page.
    fs::path Report(const std::string& strUtf8Name, const std::string& strBytes = kReport) const {
        const fs::path path = m_dir.Path() / "reports" / fs::u8path(strUtf8Name);
        test::WriteFileBytes(path, strBytes);
        return path;
    }

    std::unique_ptr<GuiDriver> Start(const std::vector<std::wstring>& arguments = {},
                                     const fs::path& program = fs::absolute(TARVEX_EXE)) {
        // The shell's desktop must be set before this point, as the program is to find the test
        // folder there. A missing window is an EXPECT, not an ASSERT, because ASSERT cannot be
        // used in a function that returns a value.
        auto driver = std::make_unique<GuiDriver>(program, arguments);
        m_hMain = driver->FindDialog(kMainCaption);
        EXPECT_NE(m_hMain, nullptr) << "no main window";
        return driver;
    }

    // The box that is up now: its text, then OK.
    static std::wstring Answer(const GuiDriver& driver) {
        const HWND hBox = driver.FindMessageBox();
        if (!hBox) return L"(no message box)";
        // The text is read before the click, as the box is gone afterwards. Waiting for it to
        // close keeps a following FindMessageBox from finding the same box again.
        const std::wstring strText = GuiDriver::MessageText(hBox);
        GuiDriver::Click(hBox, IDOK);
        EXPECT_TRUE(GuiDriver::WaitUntilClosed(hBox));
        return strText;
    }

    // Picks the day in the open date dialog and presses OK.
    static HWND PickDay(const GuiDriver& driver, int nYear, int nMonth, int nDay) {
        // Does not wait for the dialog to close, because a refused day leaves it open. The handle
        // is returned so that a test can compare it with the owner of the refusal or with the
        // dialog found later.
        const HWND hDate = driver.FindDialog(kDateCaption);
        EXPECT_NE(hDate, nullptr) << "no date dialog";
        if (!hDate) return nullptr;
        driver.SetCalendarDate(GetDlgItem(hDate, kIdcCalendar), nYear, nMonth, nDay);
        GuiDriver::Click(hDate, IDOK);
        return hDate;
    }

    test::TempDir m_dir;
    const fs::path m_desktop = m_dir.Path() / "Desktop";
    std::unique_ptr<test::ShellDesktopFolder> m_shellDesktop;
    HWND m_hMain = nullptr;
};

TEST_F(TarvexExe, ADropOfEachKindWritesItsPriceFileAndEndsTheProgram) {
    // The date given here and the day picked below are the same, 6 June 2014; change them together
    // or the bytes compared at the end will differ.
    for (const test::OneItemKind& kind : test::OneItemKinds("06/06/2014")) {
        SCOPED_TRACE(kind.pszReport);
        auto driver = Start();
        driver->DropFiles(m_hMain, {Report(kind.pszReport)});
        if (kind.bAsksForDate) PickDay(*driver, 2014, 6, 6);  // a Friday
        EXPECT_EQ(Answer(*driver), kCompletedOne);
        EXPECT_EQ(driver->WaitForExit(), 0);
        EXPECT_EQ(test::ReadFileBytes(m_desktop / kind.pszPriceFile), kind.strBytes);
    }
    // The runs share one desktop, so a stray file left by one of them would raise this count.
    EXPECT_EQ(test::ListFolder(m_desktop).size(), 5u);
}

TEST_F(TarvexExe, RefusedDropsLeaveTheWindowOpenForTheNext) {
    auto driver = Start();
    // Both names carry an accepted prefix, so it is the number of files alone that is refused.
    driver->DropFiles(m_hMain, {Report("a006-one.xml"), Report("a006-two.xml")});
    // The owner has to be checked before Answer closes the box.
    EXPECT_EQ(GetWindow(driver->FindMessageBox(), GW_OWNER), m_hMain);
    EXPECT_EQ(Answer(*driver), L"Only Drag 1 file, please.");
    driver->DropFiles(m_hMain, {Report("week.xml")});
    EXPECT_EQ(Answer(*driver), L"Files names must start with a005, a006,a021,dm01,dd01");
    EXPECT_TRUE(test::ListFolder(m_desktop).empty());
    EXPECT_EQ(driver->WaitForExit(std::chrono::milliseconds(300)), -1);  // still open

    driver->DropFiles(m_hMain, {Report("a006-one.xml")});
    EXPECT_EQ(Answer(*driver), kCompletedOne);
    EXPECT_EQ(driver->WaitForExit(), 0);
    EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"a006price.txt"});
}

TEST_F(TarvexExe, AMondayIsRefusedInTheDialogThenAFridayIsTaken) {
    auto driver = Start();
    driver->DropFiles(m_hMain, {Report("dm01.xml")});
    const HWND hDate = PickDay(*driver, 2014, 6, 2);                  // a Monday
    EXPECT_EQ(GetWindow(driver->FindMessageBox(), GW_OWNER), hDate);  // the refusal is over the dialog
    EXPECT_EQ(Answer(*driver), L"The effective date must be a Sunday.");
    // The same handle shows that the dialog stayed up, rather than being closed and opened anew.
    EXPECT_EQ(driver->FindDialog(kDateCaption), hDate);  // the dialog stays
    PickDay(*driver, 2014, 6, 6);
    EXPECT_EQ(Answer(*driver), kCompletedOne);
    EXPECT_EQ(driver->WaitForExit(), 0);
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "dm01price.xml"), test::OneItemXml("06/06/2014"));
}

TEST_F(TarvexExe, CancellingTheDateStopsAndWritesNothing) {
    // An older price file is planted so that the test notices an overwrite or a deletion as well
    // as a new file.
    test::WriteFileBytes(m_desktop / "dd01price.xml", "older");
    auto driver = Start();
    driver->DropFiles(m_hMain, {Report("dd01.xml")});
    const HWND hDate = driver->FindDialog(kDateCaption);
    ASSERT_NE(hDate, nullptr);
    GuiDriver::Click(hDate, IDCANCEL);
    EXPECT_EQ(Answer(*driver), L"The effective date must be specified.  Process Stopped.");
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "dd01price.xml"), "older");
    // The window stays; Esc ends it without a word.
    GuiDriver::PressKey(m_hMain, VK_ESCAPE);
    EXPECT_EQ(driver->WaitForExit(), 0);
}

TEST_F(TarvexExe, EnterAndEscEndTheProgram) {
    // The main dialog ends with IDOK (1) for Enter and IDCANCEL (2) for Esc; the process is
    // expected to exit with 0 after both.
    for (const WPARAM nKey : {VK_RETURN, VK_ESCAPE}) {
        auto driver = Start();
        GuiDriver::PressKey(m_hMain, nKey);
        EXPECT_EQ(driver->WaitForExit(), 0) << nKey;
    }
    EXPECT_TRUE(test::ListFolder(m_desktop).empty());
}

TEST_F(TarvexExe, NamesOutsideTheAnsiCodePage) {
    // A desktop C:\...\Jörg\Desktop and reports with an umlaut, an en dash and Cyrillic (UTF-8 here).
    const fs::path desktop = m_dir.Path() / fs::u8path("J\xC3\xB6rg") / "Desktop";
    fs::create_directories(desktop);
    // The old object must go before the new one is made. With a plain assignment the new one would
    // save the fixture's folder as the previous value, and the old one's destructor would then put
    // the user's own desktop back while the program runs.
    m_shellDesktop.reset();
    m_shellDesktop = std::make_unique<test::ShellDesktopFolder>(desktop);
    // The price file's name depends on the four-character prefix alone; the rest of the report's
    // name only has to survive the drop.
    const struct {
        const char* pszReport;
        const char* pszPriceFile;
    } kReports[] = {
        {"a006-Bericht-\xC3\xA4.xml", "a006price.txt"},
        {"a021 \xE2\x80\x93 Woche.xml", "a021price.csv"},
        {"a005-\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.xml", "a005price.csv"},
    };
    for (const auto& report : kReports) {
        SCOPED_TRACE(report.pszReport);
        auto driver = Start();
        driver->DropFiles(m_hMain, {Report(report.pszReport)});
        EXPECT_EQ(Answer(*driver), kCompletedOne);
        EXPECT_EQ(driver->WaitForExit(), 0);
        EXPECT_TRUE(fs::exists(desktop / report.pszPriceFile));
    }
}

TEST_F(TarvexExe, AReportOnTheCommandLineIsConvertedAsADrop) {
    // The main window posts itself a message for these files while it initialises, then converts
    // them by the same path as a drop.
    auto driver = Start({Report("a021-Woche.xml").wstring()});
    EXPECT_EQ(Answer(*driver), kCompletedOne);
    EXPECT_EQ(driver->WaitForExit(), 0);
    EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"a021price.csv"});
}

// Keys as typed: through the system's input, to the window in front; each
// pressed in order and let go in reverse.
void TypeKeys(HWND hWindow, const std::vector<WORD>& keys) {
    // SendInput goes to whichever window is in front, hence this call first. Real input is needed
    // for Ctrl+O, since the program's keyboard filter asks GetKeyState for Ctrl, which a posted
    // key message does not change.
    SetForegroundWindow(hWindow);
    std::vector<INPUT> inputs(2 * keys.size());
    // Fills the array from both ends. For Ctrl and O the four entries are Ctrl down, O down, O up,
    // Ctrl up.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        inputs[i].type = inputs[inputs.size() - 1 - i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = inputs[inputs.size() - 1 - i].ki.wVk = keys[i];
        inputs[inputs.size() - 1 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(TarvexExe, F1ShowsHowToUseTheTool) {
    auto driver = Start();
    TypeKeys(m_hMain, {VK_F1});
    const std::wstring strHelp = Answer(*driver);
    for (const wchar_t* pszNamed : {L"a006", L"a005", L"a021", L"dm01", L"dd01", L"a006price.txt", L"dm01price.xml",
                                    L"Ctrl+O chooses the report file", L"F1 shows this help"})
        EXPECT_NE(strHelp.find(pszNamed), std::wstring::npos) << fs::path(pszNamed).u8string();
    EXPECT_NE(strHelp.find(m_desktop.wstring()), std::wstring::npos) << fs::path(strHelp).u8string();
    GuiDriver::PressKey(m_hMain, VK_ESCAPE);
    EXPECT_EQ(driver->WaitForExit(), 0);
}

TEST_F(TarvexExe, CtrlOAndADoubleClickOpenTheChooserForOneReport) {
    for (const bool bKeys : {true, false}) {
        SCOPED_TRACE(bKeys ? "Ctrl+O" : "double-click");
        const fs::path report = Report(bKeys ? "a006-typed.xml" : "a006-clicked.xml");
        auto driver = Start();
        if (bKeys)
            TypeKeys(m_hMain, {VK_CONTROL, 'O'});
        else
            PostMessageW(m_hMain, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
        // Both ways in reach the same handler, which ignores where the double-click fell.
        const HWND hChooser = driver->FindDialog(L"Choose the Report File");
        ASSERT_NE(hChooser, nullptr);
        // The file name box of the chooser (cmb13, with its edit edt1 in older layouts).
        constexpr int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;
        const HWND hName = GetDlgItem(hChooser, kFileNameCombo) ? GetDlgItem(hChooser, kFileNameCombo)
                                                                : GetDlgItem(hChooser, kFileNameEdit);
        ASSERT_NE(hName, nullptr);
        // The full path makes the chooser's starting folder irrelevant. SendMessageW returns only
        // after the text is set, so the temporary string lives long enough, and the system carries
        // WM_SETTEXT's text across to the other process.
        SendMessageW(hName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(report.wstring().c_str()));
        GuiDriver::Click(hChooser, IDOK);
        EXPECT_EQ(Answer(*driver), kCompletedOne);
        EXPECT_EQ(driver->WaitForExit(), 0);
        EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"a006price.txt"});
        // Removed so that the second round cannot pass on the file left by the first.
        fs::remove(m_desktop / "a006price.txt");
    }
}

TEST_F(TarvexExe, MessageBoxesAreTitledWithTheProgramFileName) {
    // The copy's name differs from the main window's caption, which Start still expects to be
    // "Tarvex", so the title can only have come from the file name, without its extension.
    const fs::path renamed = m_dir.Path() / "Preise.exe";
    fs::copy_file(fs::absolute(TARVEX_EXE), renamed);
    // A name with no accepted prefix brings up a box without a conversion and leaves the window
    // open, hence the Esc at the end.
    auto driver = Start({Report("week.xml").wstring()}, renamed);
    const HWND hBox = driver->FindMessageBox();
    ASSERT_NE(hBox, nullptr);
    wchar_t szTitle[64] = {};
    GetWindowTextW(hBox, szTitle, 64);
    EXPECT_EQ(std::wstring(szTitle), L"Preise");
    EXPECT_EQ(Answer(*driver), L"Files names must start with a005, a006,a021,dm01,dd01");
    GuiDriver::PressKey(m_hMain, VK_ESCAPE);
    EXPECT_EQ(driver->WaitForExit(), 0);
}

// The comctl32.dll a running program has loaded, by its full path; empty when none.
fs::path LoadedCommonControls(DWORD nProcessId) {
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, nProcessId);
    if (hSnapshot == INVALID_HANDLE_VALUE) return {};
    fs::path found;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL bMore = Module32FirstW(hSnapshot, &module); bMore; bMore = Module32NextW(hSnapshot, &module))
        if (_wcsicmp(module.szModule, L"comctl32.dll") == 0) found = module.szExePath;
    CloseHandle(hSnapshot);
    return found;
}

// The buttons, the calendar and the boxes in the system's visual style: the
// running program has the comctl32.dll of the common controls 6 assembly, and
// its buttons answer what only those buttons know. (DllGetVersion says 5.81
// under wine for either comctl32.dll.)
TEST_F(TarvexExe, DrawsWithTheCommonControlsSix) {
    auto driver = Start({Report("dm01-week.xml").wstring()});
    std::wstring strLoaded = LoadedCommonControls(driver->ProcessId()).wstring();
    for (wchar_t& ch : strLoaded) ch = static_cast<wchar_t>(towlower(ch));
    EXPECT_NE(strLoaded.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
        << fs::path(strLoaded).u8string();
    const HWND hDate = driver->FindDialog(kDateCaption);
    ASSERT_NE(hDate, nullptr);
    const SIZE ideal = driver->ButtonIdealSize(GetDlgItem(hDate, IDCANCEL));
    EXPECT_GT(ideal.cx, 0);
    EXPECT_GT(ideal.cy, 0);
    GuiDriver::Click(hDate, IDCANCEL);
    EXPECT_EQ(Answer(*driver), L"The effective date must be specified.  Process Stopped.");
    GuiDriver::PressKey(m_hMain, VK_ESCAPE);
    EXPECT_EQ(driver->WaitForExit(), 0);
}

// The window that has the keyboard focus in the program's GUI thread.
HWND FocusOf(HWND hWindow) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(hWindow, nullptr), &info);
    return info.hwndFocus;
}

// What a screen reader says of a window: its name and keyboard shortcut.
struct Accessible {
    std::wstring strName, strShortcut;
};

Accessible AccessibleOf(HWND hWindow) {
    // mingw-w64's import library gives IID_IAccessible the address of a thunk.
    constexpr IID kIAccessible{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    Accessible found;
    IAccessible* pAccessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hWindow, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                          reinterpret_cast<void**>(&pAccessible))))
        return found;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR pszText = nullptr;
    if (SUCCEEDED(pAccessible->get_accName(self, &pszText)) && pszText) found.strName = pszText;
    SysFreeString(pszText);
    pszText = nullptr;
    if (SUCCEEDED(pAccessible->get_accKeyboardShortcut(self, &pszText)) && pszText) found.strShortcut = pszText;
    SysFreeString(pszText);
    pAccessible->Release();
    return found;
}

// For a screen reader and the keyboard: the calendar is named by its label,
// the label's mnemonic moves to it, and Tab goes calendar, OK, Cancel; OK
// has the focus as the dialog opens.
TEST_F(TarvexExe, TheCalendarIsNamedByItsLabelAndReachedByItsMnemonic) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    auto driver = Start({Report("dm01-week.xml").wstring()});
    const HWND hDate = driver->FindDialog(kDateCaption);
    ASSERT_NE(hDate, nullptr);
    const HWND hCalendar = GetDlgItem(hDate, kIdcCalendar), hOk = GetDlgItem(hDate, IDOK);
    const HWND hCancel = GetDlgItem(hDate, IDCANCEL);

    const Accessible calendar = AccessibleOf(hCalendar);
    EXPECT_EQ(fs::path(calendar.strName).u8string(), "Select a Sunday for the Effective Date:");
    EXPECT_EQ(fs::path(calendar.strShortcut).u8string(), "Alt+S");

    EXPECT_EQ(FocusOf(hDate), hOk);
    EXPECT_EQ(GetNextDlgTabItem(hDate, nullptr, FALSE), hCalendar);  // the first stop
    EXPECT_EQ(GetNextDlgTabItem(hDate, hCalendar, FALSE), hOk);
    EXPECT_EQ(GetNextDlgTabItem(hDate, hOk, FALSE), hCancel);
    EXPECT_EQ(GetNextDlgTabItem(hDate, hCancel, FALSE), hCalendar);

    TypeKeys(hDate, {VK_MENU, 'S'});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (FocusOf(hDate) != hCalendar && std::chrono::steady_clock::now() < deadline) Sleep(20);
    EXPECT_EQ(FocusOf(hDate), hCalendar);

    GuiDriver::Click(hDate, IDCANCEL);
    EXPECT_EQ(Answer(*driver), L"The effective date must be specified.  Process Stopped.");
    GuiDriver::PressKey(m_hMain, VK_ESCAPE);
    EXPECT_EQ(driver->WaitForExit(), 0);
    CoUninitialize();
}

TEST_F(TarvexExe, ErrorRowsAreListedBelowTheWarning) {
    const std::string strReport =
        test::ReportWithObjects(test::ReportObject("num11", "12,50") + test::ReportObject("cusprdnum1", "10452"));
    auto driver = Start();
    driver->DropFiles(m_hMain, {Report("a006-week.xml", strReport)});
    const HWND hBox = driver->FindMessageBox();
    ASSERT_NE(hBox, nullptr);
    const HWND hList = GetDlgItem(hBox, kErrorRowsList);
    EXPECT_EQ(SendMessageW(hList, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(fs::path(driver->ListBoxLine(hList, 0)).u8string(),
              "row 1 (item 10452): the amount \"12,50\" is not a number");
    EXPECT_EQ(fs::path(Answer(*driver)).u8string(), test::ErrorRowsMessage(1));
    EXPECT_EQ(driver->WaitForExit(), 0);
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "a006price.txt"), "10452,12,50\r\n");  // written whole, not to be sent
}

}  // namespace
}  // namespace tarvex
