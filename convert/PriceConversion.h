#pragma once
// The conversion run: one dropped report export in, one price file on the
// desktop out. Both front ends call this; it talks to them only through
// IConversionPlatform.

#include "ConversionPlatform.h"

#include <filesystem>

namespace tarvex {

class FileSystem;

enum class ConversionOutcome {
    Completed,  // the price file is in place, the completion message was shown
                // and the main window was asked to end
    Stopped,    // a message told the user why; no price file was created or changed
};

// Runs one conversion of the report at droppedPath (taken whole, any length).
ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform);

// The same, writing through the given file system (tests make its calls fail).
ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                                     FileSystem& fileSystem);

}  // namespace tarvex
