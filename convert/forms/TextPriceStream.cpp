#include "forms/TextPriceStream.h"

namespace tarvex {

void TextPriceStream::Write(std::string_view strText) {
    m_strBuffer.clear();
    m_strBuffer.reserve(strText.size() + 2);
    for (char ch : strText) {
        if (ch == '\n') m_strBuffer += '\r';
        m_strBuffer += ch;
    }
    m_file.Write(m_strBuffer);
}

}  // namespace tarvex
