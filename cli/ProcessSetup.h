#pragma once
// What the headless converter sets up before it converts, and checks after.

#include "TextOutput.h"

namespace tarvex::cli {

// Makes the process safe to run from any script: the three standard streams
// are open (a closed one would otherwise be the next file opened, so that a
// message could land in a price file; a closed stdout then takes no message,
// as a full one does: out is told so), a closed pipe on stdout is an error
// to check rather than a signal that kills the process after it replaced the
// price file, and SIGINT, SIGTERM and SIGHUP remove the temporary file first.
// On Windows Ctrl+C, Ctrl+Break and a closed console end it with
// kExitInterrupted, its temporary file deleted by the system. Once the price
// file is in place neither ends it: the run ends with its own status.
void PrepareProcess(StdioOutput& out);

// After the run: a message that could not be written to stdout (stdout
// closed, a pipe nobody reads, a full disk) is noted on err in one line. The
// exit status stays the run's, since the price file is written or not
// whatever became of the message.
void CheckStandardOutput(TextOutput& out, TextOutput& err);

}  // namespace tarvex::cli
