#pragma once
// Temporary files must not outlive the process that writes them. A file being
// written that has a name in a folder is listed here while it has it, and a
// signal that ends the process (SIGINT, SIGTERM, SIGHUP) removes the listed
// files before the process ends by that signal.

#include <filesystem>

namespace tarvex {

// Installs the handlers; a signal the process was told to ignore stays ignored.
// The headless converter and the desktop program call it once at start.
void InstallTemporaryFileCleanup();

// Lists one file for removal at a signal while it lives.
class TemporaryFileListing {
public:
    explicit TemporaryFileListing(const std::filesystem::path& path);
    ~TemporaryFileListing();
    TemporaryFileListing(const TemporaryFileListing&) = delete;
    TemporaryFileListing& operator=(const TemporaryFileListing&) = delete;

private:
    int m_nSlot;  // -1 when every slot was taken or the path is too long to list
};

}  // namespace tarvex
