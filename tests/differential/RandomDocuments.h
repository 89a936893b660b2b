#pragma once
// Seeded generators of the documents the differential tests feed to both the
// product's XML code and the reference implementation. The same seed gives
// the same bytes on every platform and with every standard library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::test {

// splitmix64: tiny, fast and the same on every platform, which the distributions
// of <random> are not.
class Rng {
public:
    explicit Rng(std::uint64_t nSeed) : m_nState(nSeed) {}
    std::uint64_t Next();
    // 0 <= result < nBound (nBound > 0).
    std::size_t Below(std::size_t nBound) { return static_cast<std::size_t>(Next() % nBound); }
    bool Percent(unsigned nPercent) { return Below(100) < nPercent; }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

private:
    std::uint64_t m_nState;
};

// How a generated report declares its encoding; it decides which character
// references and raw bytes the text may hold.
enum class Declaration {
    None,           // no declaration and no byte-order mark: UTF-8 by XML's rule
    VersionOnly,    // <?xml version="1.0"?>
    Utf8,           // encoding="UTF-8" (in varying case)
    Latin1,         // encoding="ISO-8859-1"
    ByteOrderMark,  // a UTF-8 byte-order mark, with or without a declaration
};

struct GeneratedReport {
    Declaration declaration = Declaration::None;
    std::string strBytes;
};

// A well-formed report-like document: attributes, nesting, texts with white
// space of every kind, the predefined entities, character references, CDATA,
// comments and processing instructions, raw multibyte text.
GeneratedReport GenerateReport(std::uint64_t nSeed);

// One step of building a document through the price document writer.
struct WriterStep {
    enum class Kind { AddElement, SetAttribute };
    Kind kind = Kind::AddElement;
    std::size_t nTarget = 0;  // index of the element it works on (0 is the root)
    std::string strName;
    std::string strValue;  // the element's text, or the attribute's value
};

struct WriterScript {
    std::string strRootName;
    std::vector<WriterStep> steps;  // AddElement steps number new elements 1, 2, ...
};

// Random names, nesting and texts; values hold markup characters, control
// bytes, bytes from 0x80 up, complete and incomplete hexadecimal references,
// and attribute names that repeat.
WriterScript GenerateWriterScript(std::uint64_t nSeed);

// The bytes with control and non-ASCII bytes shown as \xHH, for failure messages.
std::string Printable(const std::string& strBytes);

}  // namespace tarvex::test
