/*
 * Joins a message's text and detail rows into one string, widens it and shows it in a modal box
 * titled with the running program's file name.
 */
#include "MessageBoxes.h"

#include "WideText.h"
#include "forms/PriceRowErrors.h"

#include <filesystem>

namespace tarvex::win {

std::wstring ApplicationName() {
    std::wstring strModule(32768, L'\0');
    const DWORD nLength = GetModuleFileNameW(nullptr, strModule.data(), static_cast<DWORD>(strModule.size()));
    // The returned length leaves out the terminator, so the name ends at its last character and
    // not in padding nulls.
    strModule.resize(nLength);
    return std::filesystem::path(strModule).stem().wstring();
}

void ShowMessageBox(HWND hOwner, const Message& message) {
    std::string strText = message.strText;
    const std::string strDetails = FirstErrorRows(message.strDetails);
    // Without detail rows the text gets no trailing blank lines.
    if (!strDetails.empty()) strText += "\n\n" + strDetails;
    const UINT nIcon = message.icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(hOwner, Widen(strText).c_str(), ApplicationName().c_str(), MB_OK | nIcon);
}

void ShowUnexpectedFailure(HWND hOwner, const std::exception& error) {
    ShowMessageBox(hOwner, MakeMessage(messages::kUnexpectedFailure,
                                       std::string(messages::kUnexpectedFailure.pszText) + error.what()));
}

}  // namespace tarvex::win
