#include "TextOutput.h"

namespace tarvex::cli {

// As a stream does, nothing more is written once a write has failed.
void StdioOutput::Write(std::string_view strText) {
    if (m_bFailed) return;
    if (m_bTakesNothing || std::fwrite(strText.data(), 1, strText.size(), m_pFile) != strText.size()) m_bFailed = true;
}

void StdioOutput::Flush() {
    if (!m_bFailed && std::fflush(m_pFile) != 0) m_bFailed = true;
}

}  // namespace tarvex::cli
