#pragma once
// The user's desktop folder as a platform finds it, or why there is none.
// Every lookup ends in Check, so the one rule holds whatever found the name:
// an absolute path of an existing folder. A relative one would put the price
// file under whatever folder the program happens to run in.

#include "run/Messages.h"

#include <filesystem>
#include <string>

namespace tarvex {

enum class DesktopFolderStatus {
    Found,        // an absolute path of an existing folder
    NotNamed,     // nothing names a desktop folder
    Relative,     // the name is a relative path
    Missing,      // the named folder does not exist
    Unreachable,  // the system cannot look at the name (a folder on the way refuses, a name too long)
    NotAFolder,   // the name is taken by something that is no folder
};

class [[nodiscard]] DesktopFolderLookup {
public:
    // Found when folder is absolute and names an existing folder.
    static DesktopFolderLookup Check(const std::filesystem::path& folder);
    static DesktopFolderLookup NotNamed() { return DesktopFolderLookup(DesktopFolderStatus::NotNamed, {}); }

    DesktopFolderStatus Status() const { return m_status; }
    // The folder when found; else the name that was refused, if any.
    const std::filesystem::path& Folder() const { return m_folder; }
    // The system's reason when Unreachable.
    const std::string& SystemReason() const { return m_strSystemReason; }
    explicit operator bool() const { return m_status == DesktopFolderStatus::Found; }
    // Why there is no desktop folder, as a sentence to follow "Cannot
    // determine desktop folder."; empty when it was found.
    std::string Description() const;

private:
    DesktopFolderLookup(DesktopFolderStatus status, std::filesystem::path folder, std::string strSystemReason = {})
        : m_status(status), m_folder(std::move(folder)), m_strSystemReason(std::move(strSystemReason)) {}

    DesktopFolderStatus m_status;
    std::filesystem::path m_folder;
    std::string m_strSystemReason;
};

// "Cannot determine desktop folder." with the reason; the command line's
// text also says how to do without.
Message NoDesktopFolderMessage(const DesktopFolderLookup& lookup);

}  // namespace tarvex
