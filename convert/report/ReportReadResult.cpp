#include "report/ReportReadResult.h"

#include <cstring>

namespace tarvex {

std::string ReportReadResult::Description() const {
    const auto where = [this] {
        return nLine ? "line " + std::to_string(nLine) + ", column " + std::to_string(nColumn)
                     : "byte " + std::to_string(nOffset + 1);
    };
    switch (status) {
        case ReportReadStatus::Ok:
            return {};
        case ReportReadStatus::NotFound:
            return "the file does not exist";
        case ReportReadStatus::IsFolder:
            return "it is a folder, not a file";
        case ReportReadStatus::NotRegularFile:
            return "it is not a regular file";
        case ReportReadStatus::CannotOpen:
            return std::string("it cannot be opened (") + std::strerror(nSystemError) + ")";
        case ReportReadStatus::CannotRead:
            return std::string("it cannot be read (") + std::strerror(nSystemError) + ")";
        case ReportReadStatus::TooLarge:
            return "it is too large for the memory available (needs about " + std::to_string(nGigabytesNeeded) + " GB)";
        case ReportReadStatus::ElementTooLarge:
            return "one of its elements is too large for the memory available (more than " +
                   std::to_string(nMegabytes) + " MB)";
        case ReportReadStatus::OutOfMemory:
            return "there is not enough memory to load it";
        case ReportReadStatus::ChangedWhileRead:
            return "it changed while it was being read";
        case ReportReadStatus::Empty:
            return "the file is empty";
        case ReportReadStatus::UnsupportedEncoding:
            return std::string("it is encoded in ") + pszEncoding + ", which this report format does not use";
        case ReportReadStatus::InvalidUtf16:
            return "it is not valid UTF-16 (byte " + std::to_string(nOffset + 1) + ")";
        case ReportReadStatus::ContainsNul:
            return "it contains a NUL byte, which XML does not allow (" + where() + ")";
        case ReportReadStatus::NotWellFormed:
            return std::string("it is not well-formed XML (") + pszParserReason + " at " + where() + ")";
        case ReportReadStatus::NoRootElement:
            return "it holds no root element";
        case ReportReadStatus::RootEmpty:
            return "its root element is empty";
        case ReportReadStatus::RootStartsWithNonElement:
            return "its root element does not begin with an element";
    }
    return {};
}

ReportReadResult MakeReportReadFailure(ReportReadStatus status) {
    ReportReadResult result;
    result.status = status;
    return result;
}

}  // namespace tarvex
