#include "MessageBoxes.h"

#include "ErrorRowsDialog.h"
#include "WideText.h"
#include "forms/PriceRowErrors.h"

#include <filesystem>
#include <vector>

namespace tarvex::win {

std::wstring ApplicationName() {
    std::wstring strModule(32768, L'\0');
    const DWORD nLength = GetModuleFileNameW(nullptr, strModule.data(), static_cast<DWORD>(strModule.size()));
    // The returned length leaves out the terminator, so the name ends at its last character and
    // not in padding nulls.
    strModule.resize(nLength);
    return std::filesystem::path(strModule).stem().wstring();
}

namespace {

std::vector<std::wstring> LinesOf(const std::string& strText) {
    std::vector<std::wstring> lines;
    for (std::size_t nStart = 0; nStart < strText.size();) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        lines.push_back(Widen(strText.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return lines;
}

}  // namespace

void ShowMessageBox(HWND hOwner, const Message& message) {
    // The rows the Qt program's box keeps behind "Show Details...": as many.
    const std::string strDetails = FirstErrorRows(message.strDetails);
    if (!strDetails.empty()) {
        ShowErrorRowsDialog(hOwner, ApplicationName(), message, LinesOf(strDetails));
        return;
    }
    const UINT nIcon = message.icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(hOwner, Widen(message.strText).c_str(), ApplicationName().c_str(), MB_OK | nIcon);
}

void ShowUnexpectedFailure(HWND hOwner, const std::exception& error) {
    ShowMessageBox(hOwner, MakeMessage(messages::kUnexpectedFailure,
                                       std::string(messages::kUnexpectedFailure.pszText) + error.what()));
}

}  // namespace tarvex::win
