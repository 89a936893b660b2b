#pragma once
// Whether a person is watching the converter's error stream.

namespace tarvex::cli {

// True when stderr is a terminal (a console on Windows), not a pipe or a file.
bool StandardErrorIsTerminal();

}  // namespace tarvex::cli
