#pragma once
// The output stream of the text price files. It writes as a Windows text-mode
// stream does on every platform: each line feed reaches the file as CR LF.

#include "files/AtomicFileWriter.h"

#include <string>
#include <string_view>

namespace tarvex {

class TextPriceStream {
public:
    explicit TextPriceStream(AtomicFileWriter& file) : m_file(file) {}

    // Writes the text with every "\n" turned into "\r\n". Failures are
    // remembered by the file and reported when it is committed.
    void Write(std::string_view strText);
    // Writes the line as Write does, then its line end; strLine is left as
    // it was.
    void WriteLine(std::string& strLine);

private:
    AtomicFileWriter& m_file;
    std::string m_strBuffer;
};

}  // namespace tarvex
