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
    static_cast<void>(m_file.Write(m_strBuffer));  // a failure stays with the file until Commit
}

void TextPriceStream::WriteLine(std::string& strLine) {
    // Nearly every line holds no line feed: it goes out with its CR LF as it is.
    if (strLine.find('\n') != std::string::npos) {
        strLine += '\n';
        Write(strLine);
        strLine.pop_back();
        return;
    }
    strLine += "\r\n";
    static_cast<void>(m_file.Write(strLine));  // a failure stays with the file until Commit
    strLine.resize(strLine.size() - 2);
}

}  // namespace tarvex
