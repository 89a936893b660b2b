#include "forms/TextPriceStream.h"

namespace tarvex {

void TextPriceStream::Write(std::string_view strText) {
    m_strBuffer.clear();
    m_strBuffer.reserve(strText.size() + 2);
    // Each line feed becomes CR LF; the runs between them are copied whole.
    for (std::size_t nStart = 0;;) {
        const std::size_t nLineFeed = strText.find('\n', nStart);
        if (nLineFeed == std::string_view::npos) {
            m_strBuffer.append(strText.substr(nStart));
            break;
        }
        m_strBuffer.append(strText.substr(nStart, nLineFeed - nStart));
        m_strBuffer += "\r\n";
        nStart = nLineFeed + 1;
    }
    m_file.Write(m_strBuffer);
}

}  // namespace tarvex
