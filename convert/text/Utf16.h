#pragma once
// UTF-16 reports (what a text editor's "Unicode" save gives) are turned into
// UTF-8 before they are parsed, so the reader only ever sees UTF-8. The
// transcoder takes its input a piece at a time, so a reader that streams the
// file can apply it as well.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

enum class Utf16ByteOrder { LittleEndian, BigEndian };

struct Utf16Start {
    Utf16ByteOrder order;
    std::size_t nMarkLength;  // 2 after a byte-order mark, else 0
};

// How a file's first bytes show UTF-16, as libxml2 detects it: a byte-order
// mark (FF FE, FE FF; but not UTF-32's FF FE 00 00), or "<?" in UTF-16
// without a mark. None for anything else.
std::optional<Utf16Start> DetectUtf16(std::string_view strFirstBytes);

class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(Utf16ByteOrder order) : m_order(order) {}

    // Appends the UTF-8 of the next bytes (the mark already left out). False
    // at a lone surrogate, after which nothing more is appended.
    [[nodiscard]] bool Append(std::string_view strBytes, std::string& strOut);
    // False when the input ended inside a character: an odd byte, or a high
    // surrogate without its low one.
    [[nodiscard]] bool Finish() const { return !m_bFailed && !m_bHaveByte && !m_nHighSurrogate; }
    // Where the fault is, counted in bytes of input from the first one given.
    std::size_t FaultOffset() const { return m_nFaultOffset; }

private:
    char* PutUnit(char16_t nUnit, std::size_t nTaken, char* pOut);

    Utf16ByteOrder m_order;
    bool m_bHaveByte = false;  // the first byte of a code unit, kept between pieces
    unsigned char m_chFirstByte = 0;
    char16_t m_nHighSurrogate = 0;  // waiting for its low surrogate
    bool m_bFailed = false;
    std::size_t m_nOffset = 0;  // bytes taken so far
    std::size_t m_nFaultOffset = 0;
};

enum class [[nodiscard]] Utf16Transcoding{
    NotUtf16,  // the bytes are left to be read as they are
    Done,      // strUtf8 holds the text, without the mark
    Invalid,   // not UTF-16 throughout; nFaultOffset says where, in the file's bytes
};

// A whole file's bytes in UTF-8 when they are UTF-16.
Utf16Transcoding TranscodeUtf16Document(std::string_view strBytes, std::string& strUtf8, std::size_t& nFaultOffset);

}  // namespace tarvex
