#pragma once
// Temporary files must not outlive the process that writes them. On POSIX a
// file being written that has a name in a folder is listed here while it has
// it, and a signal that ends the process (SIGINT, SIGTERM, SIGHUP) removes the
// listed files before the process ends by that signal. On Windows the system
// deletes such a file when its process ends, at any moment but the one in
// which it takes its place; ending the process at a console event waits for
// that moment to pass.

#include <filesystem>
#include <mutex>

namespace tarvex {

// Installs the handlers, with nothing held back; a signal the process was
// told to ignore stays ignored. The headless converter and the desktop
// program call it once at start.
void InstallTemporaryFileCleanup();

// Once a finished file takes its target's place the run is done, and the
// process must end with that run's own status, not as interrupted: from
// HoldInterruptions, called just before the rename, a signal (POSIX) or a
// console event (EndProcessWithoutTemporaryFiles) waits. When the rename
// fails, ReleaseInterruptions lets one that came meanwhile end the process
// now; after a rename that succeeded it waits until the process ends on its
// own. Calls pair up, so several writers may hold at once.
void HoldInterruptions();
void ReleaseInterruptions();

// A program that goes on after a run (the desktop program) calls it once the
// run is over: the files in place hold interruptions no longer, and one that
// came meanwhile ends the process now.
void EndHeldInterruptions();

#ifdef _WIN32
// Held while a temporary file is not marked for deletion on close.
std::mutex& TemporaryFileCommitLock();

// Ends the process at once with nExitCode, its temporary files deleted by
// the system; a file taking its place first finishes doing so. Returns only
// while interruptions are held: the process then goes on to end with the
// run's own status, or with nExitCode if the file does not take its place
// after all. Safe from any thread.
void EndProcessWithoutTemporaryFiles(unsigned nExitCode);
#endif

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
