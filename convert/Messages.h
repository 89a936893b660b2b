#pragma once
// Every text the conversion shows to the user. The established texts are kept
// exactly as users and their instructions know them, odd spacing included.

namespace tarvex::messages {

inline constexpr const char* kNoKindCode = "Files names must start with a005, a006,a021,dm01,dd01";
inline constexpr const char* kNoDesktopFolder = "Cannot determine desktop folder.";
inline constexpr const char* kOutputOpenFailed = "Failed to Open Output file.";
inline constexpr const char* kEffectiveDateMissing = "The effective date must be specified.  Process Stopped.";
inline constexpr const char* kEffectiveDateNotSunday = "The effective date must be a Sunday.";
inline constexpr const char* kOnlyOneFile = "Only Drag 1 file, please.";
// printf formats: the entry count replaces %ld.
inline constexpr const char* kExportComplete = "Export Complete.\nEntries written to price file: %ld.";
inline constexpr const char* kExportHadErrors =
    "Errors in this file.\nError Count: %ld.\nDon't send this file - it is invalid.";

// Texts for failures that stop the run: an unreadable report, a failed write,
// the price file dropped in place of a report.
inline constexpr const char* kReportUnreadablePrefix = "Cannot read the report file: ";
inline constexpr const char* kPriceFileWriteFailedPrefix = "Failed to write the price file: ";
inline constexpr const char* kDroppedPriceFile =
    "The dropped file is the price file itself. Drop the exported report file instead.";

}  // namespace tarvex::messages
