#pragma once
// The conversion run: one dropped report export in, one price file on the
// desktop out. Every front end calls HandleDroppedFiles; the run talks to it
// only through IConversionPlatform, and every rule of a run lives here.

#include "run/ConversionPlatform.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace tarvex {

class FileSystem;
class ReportByteSource;

// What a run reads and writes through, for tests: a file system whose calls
// fail, a report that arrives slowly.
struct ConversionSeams {
    FileSystem* pFileSystem = nullptr;  // null: the real one
    // Given the opened report file, the source the run reads it through
    // instead; empty: the file itself.
    std::function<std::unique_ptr<ReportByteSource>(ReportByteSource& reportFile)> readReportThrough;
};

enum class [[nodiscard]] ConversionOutcome{
    Completed,               // the price file is in place, the completion message was shown
                             // and the main window was asked to end
    Stopped,                 // a message told the user why (also after the platform asked to
                             // stop); no price file was created or changed
    CompletedWithErrorRows,  // as Completed, but rows broke the row check: the file
                             // is written whole and must not be sent
};

// What a front end was given: the one-file rule ("Only Drag 1 file, please."),
// then the run for that file's absolute path.
ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform);
ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                                     FileSystem& fileSystem);
ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                                     const ConversionSeams& seams);

// What converting the files would show, and nothing written: every rule of
// the run (the one-file rule, the kind, the desktop folder, the report read
// and each row held to the row check) but the price file's own, which is
// neither opened nor written. An XML kind needs no date; one the platform
// gives is held to the date rule. The completion message is the one a run
// would show; the main window is not ended.
ConversionOutcome CheckDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform);

// Runs one conversion of the report at droppedPath (taken whole, any length).
// One run at a time: a run started while another is in progress (from inside
// its date dialog or a message box) is refused.
ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform);

// The same, writing through the given file system (tests make its calls fail).
ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                                     FileSystem& fileSystem);

}  // namespace tarvex
