#pragma once
// A report file's bytes, read on each system in one buffer: refused when it
// is no regular file, too large for the memory at hand, or changed while it
// was read; the read stops in the piece that holds a NUL byte.

#include "reference/ReportDocument.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tarvex {

using Bytes = std::unique_ptr<char, FreeReportBytes>;

// Room for a report's bytes, or null.
Bytes AllocateBytes(std::size_t nSize);

struct FileBytes {
    ReportReadResult result;
    Bytes pData;
    std::size_t nSize = 0;
    std::size_t nFirstNul = std::string::npos;  // the read ends in the piece that holds it
};

// Reads the whole file; afterEachPiece runs between the reads (tests change
// the file there). A failed result leaves no bytes.
FileBytes ReadFileBytes(const std::filesystem::path& path, const std::function<void()>& afterEachPiece);

}  // namespace tarvex
