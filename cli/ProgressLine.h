#pragma once
// The one line of progress a person at a terminal sees while a long run
// reads its report, as curl and pv show theirs: written over itself on
// stderr, and wiped before anything else is written there or on stdout.

#include "TextOutput.h"
#include "run/ConversionProgress.h"

#include <chrono>
#include <string>

namespace tarvex::cli {

class ProgressLine {
public:
    explicit ProgressLine(TextOutput& err) : m_err(err) {}

    // Writes the line when the run has worked long enough for one to be
    // worth it and its words changed since the last.
    void Show(const ConversionProgress& progress);
    // Wipes the line, when one is shown.
    void Clear();

private:
    TextOutput& m_err;
    std::string m_strShown;  // the line on the terminal; empty: none
    int m_nShownPart = -1;   // its percentage
    std::chrono::milliseconds m_shownAt{0};
};

// "45% of the report read (90 of 200 MB)".
std::string DescribeProgress(const ConversionProgress& progress);

}  // namespace tarvex::cli
