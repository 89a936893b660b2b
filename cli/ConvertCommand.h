#pragma once
// tarvex-convert from its arguments to its exit status:
// 0 after the completion message, 1 after a stop or refusal (a message was
// printed and no price file was created or changed), 2 for a usage error,
// 3 when the price file was written but holds error rows: it must not be sent.
// Interrupted, the process ends by the signal, or on Windows with
// kExitInterrupted.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorRows = 3;
// Windows: ended by Ctrl+C, Ctrl+Break or a closed console, nothing written;
// the system's own code for a process ended by Ctrl+C (-1073741510).
inline constexpr unsigned kExitInterrupted = 0xC000013A;

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<std::optional<std::filesystem::path>()>& findDesktopFolder);

}  // namespace tarvex::cli
