#include "run/DesktopFolderLookup.h"

#include "run/ShownPath.h"

#include <cstring>
#include <system_error>

namespace tarvex {

DesktopFolderLookup DesktopFolderLookup::Check(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return NotNamed();
    if (!folder.is_absolute()) return DesktopFolderLookup(DesktopFolderStatus::Relative, folder);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A path that does not exist may set error too, so not_found passes here and becomes Missing
    // below.
    if (error && status.type() != fs::file_type::not_found)
        return DesktopFolderLookup(DesktopFolderStatus::Unreachable, folder, error.message());
    if (!fs::exists(status)) return DesktopFolderLookup(DesktopFolderStatus::Missing, folder);
    if (!fs::is_directory(status)) return DesktopFolderLookup(DesktopFolderStatus::NotAFolder, folder);
    return DesktopFolderLookup(DesktopFolderStatus::Found, folder);
}

std::string DesktopFolderLookup::Description() const {
    const std::string strFolder = ShownPath(m_folder);
    switch (m_status) {
        case DesktopFolderStatus::Found:
            return {};
        case DesktopFolderStatus::NotNamed:
            return "No desktop folder is set for this user.";
        case DesktopFolderStatus::Relative:
            return "The desktop folder " + strFolder + " is not an absolute path.";
        case DesktopFolderStatus::Missing:
            return "The desktop folder " + strFolder + " does not exist.";
        case DesktopFolderStatus::Unreachable:
            return "The desktop folder " + strFolder + " cannot be reached (" + m_strSystemReason + ").";
        case DesktopFolderStatus::NotAFolder:
            return "The desktop folder " + strFolder + " is not a folder.";
    }
    return {};
}

Message NoDesktopFolderMessage(const DesktopFolderLookup& lookup) {
    const MessageText& row = messages::kNoDesktopFolder;
    const std::string strReason = " " + lookup.Description();
    Message message = MakeMessage(row, row.pszText + strReason);
    // The row's command-line text is its text and the advice.
    const std::string strAdvice = row.pszCommandLineText + std::strlen(row.pszText);
    message.strCommandLineText = row.pszText + strReason + strAdvice;
    return message;
}

}  // namespace tarvex
