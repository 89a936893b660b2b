#pragma once
// Every text the conversion shows to a person, each with its meaning and its
// icon. The established texts are kept exactly as users and their
// instructions know them, odd spacing included. Texts are 8-bit: the
// system's bytes on Linux, UTF-8 on Windows, as paths are shown (PathText).

#include <string>

namespace tarvex {

// What a message tells: front ends route by it (the CLI: refusals and stops
// to stderr, completion to stdout).
enum class MessageMeaning {
    Refusal,     // the input or the request is not one the tool takes; nothing was done
    Stop,        // the run began and ended early; no price file was created or changed
    Completion,  // the price file is in place
};

enum class MessageIcon {
    Error,        // refusals and failures
    Information,  // the completion report and the stops the user asked for (a cancelled date or run)
};

// One row of the message table.
struct MessageText {
    MessageMeaning meaning;
    MessageIcon icon;
    const char* pszText;
    // The headless converter's wording where the text speaks of dropping or of
    // what a dialog would ask; null: the same text.
    const char* pszCommandLineText = nullptr;
};

// A message as a front end shows it.
struct Message {
    MessageMeaning meaning = MessageMeaning::Stop;
    MessageIcon icon = MessageIcon::Error;
    std::string strText;
    std::string strCommandLineText;  // empty: strText
    std::string strDetails;          // further lines shown on request (a box's details, the CLI's stderr)
};

// The row's own text.
Message MakeMessage(const MessageText& row);
// A text built on the row (its text with a reason or a count), with the row's meaning and icon.
Message MakeMessage(const MessageText& row, std::string strText);

namespace messages {

inline constexpr MessageText kNoKindCode{MessageMeaning::Refusal, MessageIcon::Error,
                                         "Files names must start with a005, a006,a021,dm01,dd01"};
inline constexpr MessageText kOnlyOneFile{MessageMeaning::Refusal, MessageIcon::Error, "Only Drag 1 file, please."};
inline constexpr MessageText kDroppedPriceFile{
    MessageMeaning::Refusal, MessageIcon::Error,
    "The dropped file is the price file itself. Drop the exported report file instead.",
    "The given file is the price file itself. Give the exported report file instead."};
inline constexpr MessageText kRunInProgress{MessageMeaning::Refusal, MessageIcon::Error,
                                            "A price file is still being made. Wait until it is finished."};
inline constexpr MessageText kEffectiveDateNotSunday{MessageMeaning::Refusal, MessageIcon::Error,
                                                     "The effective date must be a Sunday."};
inline constexpr MessageText kEffectiveDateMalformed{
    MessageMeaning::Refusal, MessageIcon::Error,
    "The effective date must be written MM/DD/YYYY, for example 12/20/2026."};

// The headless converter's --output-dir; the folder as given follows.
inline constexpr MessageText kOutputFolderMissing{MessageMeaning::Refusal, MessageIcon::Error,
                                                  "The output folder does not exist: "};
inline constexpr MessageText kOutputFolderNotAFolder{MessageMeaning::Refusal, MessageIcon::Error,
                                                     "The output folder is not a folder: "};
// printf format: the system's reason replaces %s.
inline constexpr MessageText kOutputFolderUnreachable{MessageMeaning::Refusal, MessageIcon::Error,
                                                      "The output folder cannot be reached (%s): "};

inline constexpr MessageText kNoDesktopFolder{MessageMeaning::Stop, MessageIcon::Error,
                                              "Cannot determine desktop folder.",
                                              "Cannot determine desktop folder. Pass --output-dir DIR."};
inline constexpr MessageText kOutputOpenFailed{MessageMeaning::Stop, MessageIcon::Error, "Failed to Open Output file."};
inline constexpr MessageText kEffectiveDateMissing{
    MessageMeaning::Stop, MessageIcon::Information, "The effective date must be specified.  Process Stopped.",
    "The effective date must be specified.  Process Stopped. Pass --effective-date MM/DD/YYYY."};
// The reason follows these two.
inline constexpr MessageText kReportUnreadable{MessageMeaning::Stop, MessageIcon::Error,
                                               "Cannot read the report file: "};
inline constexpr MessageText kPriceFileWriteFailed{MessageMeaning::Stop, MessageIcon::Error,
                                                   "Failed to write the price file: "};
// printf formats: the price file's path replaces %s. The older file stays.
inline constexpr MessageText kPriceFileInUse{
    MessageMeaning::Stop, MessageIcon::Error,
    "Failed to write the price file: %s is open in another program. Close it there, then drop the report again.",
    "Failed to write the price file: %s is open in another program. Close it there, then run the conversion again."};
inline constexpr MessageText kPriceFileWrittenByAnotherRun{
    MessageMeaning::Stop, MessageIcon::Error,
    "Failed to write the price file: another run is writing %s at this moment. Wait until it has finished, then "
    "drop the report again.",
    "Failed to write the price file: another run is writing %s at this moment. Wait until it has finished, then "
    "run the conversion again."};
// Follows the completion text, on a line of its own; the reason replaces %s.
inline constexpr MessageText kPriceFileNotConfirmed{
    MessageMeaning::Completion, MessageIcon::Information,
    "The price file is in place, but the system could not confirm that it is safe on the disk (%s)."};

// The user stopped a long run (Cancel or Esc while it showed its progress).
inline constexpr MessageText kRunCancelled{MessageMeaning::Stop, MessageIcon::Information,
                                           "The conversion was cancelled. No price file was created or changed."};

// Anything the run did not foresee; the reason follows.
inline constexpr MessageText kUnexpectedFailure{MessageMeaning::Stop, MessageIcon::Error,
                                                "The conversion failed and wrote nothing: "};

// printf formats: the entry count replaces %ld.
inline constexpr MessageText kExportComplete{MessageMeaning::Completion, MessageIcon::Information,
                                             "Export Complete.\nEntries written to price file: %ld."};
inline constexpr MessageText kExportHadErrors{
    MessageMeaning::Completion, MessageIcon::Information,
    "Errors in this file.\nError Count: %ld.\nDon't send this file - it is invalid."};

}  // namespace messages
}  // namespace tarvex
