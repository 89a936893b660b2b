#include "forms/XmlPrinter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarvex {
namespace {

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// Names, values and texts are escaped byte by byte: & < > " ' as entities,
// bytes below 0x20 as "&#xHH;", everything else unchanged. A complete
// hexadecimal character reference ("&#xA9;") passes through as written.
struct EscapeTable {
    bool bEscaped[256] = {};
    constexpr EscapeTable() {
        for (int ch = 0; ch < 0x20; ++ch) bEscaped[ch] = true;
        for (unsigned char ch : {'&', '<', '>', '"', '\''}) bEscaped[ch] = true;
    }
};
constexpr EscapeTable kEscapeTable;

bool NeedsEscape(unsigned char ch) { return kEscapeTable.bEscaped[ch]; }

// The printed text is gathered in a fixed buffer (a price document has
// hundreds of thousands of small pieces) and handed to the sink a buffer at a
// time.
class PrintBuffer {
public:
    explicit PrintBuffer(XmlPrintSink& sink) : m_sink(sink), m_pText(new char[kCapacity]) {}

    void Append(const char* pData, std::size_t nSize) {
        if (nSize > kCapacity - m_nSize) {
            AppendLarge(pData, nSize);
            return;
        }
        std::memcpy(m_pText.get() + m_nSize, pData, nSize);
        m_nSize += nSize;
    }
    void Append(std::string_view strText) { Append(strText.data(), strText.size()); }
    void Append(char ch) {
        if (m_nSize == kCapacity) Flush();
        m_pText[m_nSize++] = ch;
    }
    void AppendBlanks(std::size_t nCount) {
        static const std::string kBlanks(256, ' ');
        for (; nCount > kBlanks.size(); nCount -= kBlanks.size()) Append(kBlanks);
        Append(kBlanks.data(), nCount);
    }
    void AppendEscaped(std::string_view strText) {
        // Room for the text as if every byte were escaped, so that it is
        // stored without a check of the room left.
        if (strText.size() > (kCapacity - m_nSize) / kLongestEscape) {
            Flush();
            if (strText.size() > kCapacity / kLongestEscape) {
                AppendEscapedInPieces(strText);
                return;
            }
        }
        const char* const pData = strText.data();
        const std::size_t nSize = strText.size();
        char* p = m_pText.get() + m_nSize;
        for (std::size_t i = 0;;) {
            // Bytes that need no escape are copied a run at a time.
            std::size_t nRunEnd = i;
            while (nRunEnd < nSize && !NeedsEscape(static_cast<unsigned char>(pData[nRunEnd]))) ++nRunEnd;
            std::memcpy(p, pData + i, nRunEnd - i);
            p += nRunEnd - i;
            if (nRunEnd == nSize) break;
            const std::size_t nCovered = EscapeLength(strText, nRunEnd);
            p = WriteEscape(strText, nRunEnd, nCovered, p);
            i = nRunEnd + nCovered;
        }
        m_nSize = static_cast<std::size_t>(p - m_pText.get());
    }
    void Flush() {
        if (m_nSize) m_sink.Write(std::string_view(m_pText.get(), m_nSize));
        m_nSize = 0;
    }

private:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void AppendLarge(const char* pData, std::size_t nSize) {
        Flush();
        if (nSize > kCapacity) {
            m_sink.Write(std::string_view(pData, nSize));
            return;
        }
        std::memcpy(m_pText.get(), pData, nSize);
        m_nSize = nSize;
    }

    // "&#xHH;" and "&quot;", the longest escapes of one byte; a reference
    // passed through is never longer than the bytes it covers.
    static constexpr std::size_t kLongestEscape = 6;

    // A text longer than the buffer: runs that need no escape and single
    // escapes appended one after the other.
    void AppendEscapedInPieces(std::string_view strText) {
        for (std::size_t i = 0; i < strText.size();) {
            std::size_t nRunEnd = i;
            while (nRunEnd < strText.size() && !NeedsEscape(static_cast<unsigned char>(strText[nRunEnd]))) ++nRunEnd;
            Append(strText.data() + i, nRunEnd - i);
            if (nRunEnd == strText.size()) return;
            const std::size_t nCovered = EscapeLength(strText, nRunEnd);
            if (nCovered > 1) {
                Append(strText.data() + nRunEnd, nCovered);
            } else {
                char szEscape[kLongestEscape];
                Append(szEscape, static_cast<std::size_t>(WriteEscape(strText, nRunEnd, 1, szEscape) - szEscape));
            }
            i = nRunEnd + nCovered;
        }
    }

    // How many bytes the escape at i covers: a passed-through reference
    // all of its own, any other byte itself.
    static std::size_t EscapeLength(std::string_view strText, std::size_t i) {
        if (strText[i] != '&') return 1;
        const std::size_t nLength = PassedThroughReferenceLength(strText, i);
        return nLength ? nLength : 1;
    }

    // Writes the escape of the nCovered bytes at i to p; returns the end.
    static char* WriteEscape(std::string_view strText, std::size_t i, std::size_t nCovered, char* p) {
        const auto put = [&p](std::string_view strEscape) {
            std::memcpy(p, strEscape.data(), strEscape.size());
            return p + strEscape.size();
        };
        const unsigned char ch = static_cast<unsigned char>(strText[i]);
        switch (ch) {
            case '&':
                return put(nCovered > 1 ? strText.substr(i, nCovered) : std::string_view("&amp;"));
            case '<':
                return put("&lt;");
            case '>':
                return put("&gt;");
            case '"':
                return put("&quot;");
            case '\'':
                return put("&apos;");
            default: {
                static constexpr char kHexDigits[] = "0123456789ABCDEF";
                const char szReference[6] = {'&', '#', 'x', kHexDigits[ch >> 4], kHexDigits[ch & 0xF], ';'};
                return put(std::string_view(szReference, sizeof szReference));
            }
        }
    }

    XmlPrintSink& m_sink;
    std::unique_ptr<char[]> m_pText;
    std::size_t m_nSize = 0;
};

class StringSink : public XmlPrintSink {
public:
    void Write(std::string_view strText) override { m_strText += strText; }
    std::string m_strText;
};

constexpr std::string_view kLineEnd = "\r\n";

bool IsText(pugi::xml_node node) { return node.type() == pugi::node_pcdata; }

void AppendAttributeValue(std::string_view strValue, PrintBuffer& out) {
    // A value holding a double quote goes between single quotes.
    const char chQuote = strValue.find('"') != std::string_view::npos ? '\'' : '"';
    out.Append(chQuote);
    out.AppendEscaped(strValue);
    out.Append(chQuote);
}

void AppendAttribute(const char* pszName, const char* pszValue, PrintBuffer& out) {
    out.Append(' ');
    out.AppendEscaped(pszName);
    out.Append('=');
    AppendAttributeValue(pszValue, out);
}

void AppendAttributes(pugi::xml_node element, PrintBuffer& out) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        AppendAttribute(attribute.name(), attribute.value(), out);
}

// Element names are written without escaping, here and in the start tags, so they must already be
// valid XML names.
void AppendEndTag(const char* pszName, PrintBuffer& out) {
    out.Append("</");
    out.Append(pszName);
    out.Append('>');
}

// Prints one element and everything in it without recursion.
void AppendElementTree(pugi::xml_node top, PrintBuffer& out) {
    // Depth counts from top, which stands at column 0. For an element a holding an empty b, the
    // loop prints the start tag of a, descends, prints b after four blanks, then climbs back to
    // close a and stops.
    pugi::xml_node node = top;
    std::size_t nDepth = 0;
    for (;;) {
        bool bDescend = false;
        if (node.type() == pugi::node_element) {
            const char* pszName = node.name();
            out.AppendBlanks(nDepth * 4);
            out.Append('<');
            out.Append(pszName);
            AppendAttributes(node, out);
            // The three shapes are a childless element, a lone text kept on the element's line,
            // and other content, which is printed by descending into it.
            const pugi::xml_node first = node.first_child();
            if (!first) {
                out.Append(" />");
            } else if (first == node.last_child() && IsText(first)) {
                out.Append('>');
                out.AppendEscaped(first.value());
                AppendEndTag(pszName, out);
            } else {
                out.Append('>');
                bDescend = true;
            }
        } else if (IsText(node)) {
            // Nodes of other types, such as comments, print nothing themselves.
            out.AppendEscaped(node.value());
        }
        if (bDescend) {
            node = node.first_child();
            ++nDepth;
            // Elements start on a new line; text follows on the same one.
            if (!IsText(node)) out.Append(kLineEnd);
            continue;
        }
        // Climb to the next node to print, closing finished elements.
        while (node != top && !node.next_sibling()) {
            // The climb stops at top before looking at its siblings, because those belong to the
            // caller's loop. Depth drops before the blanks are written, so an end tag lines up
            // with its start tag.
            node = node.parent();
            --nDepth;
            out.Append(kLineEnd);
            out.AppendBlanks(nDepth * 4);
            AppendEndTag(node.name(), out);
        }
        if (node == top) return;
        node = node.next_sibling();
        if (!IsText(node)) out.Append(kLineEnd);
    }
}

void AppendDeclaration(pugi::xml_node declaration, PrintBuffer& out) {
    out.Append("<?xml ");
    for (const char* pszName : {"version", "encoding", "standalone"}) {
        // pugixml gives an empty value for a missing attribute, so absent ones are skipped. Each
        // one printed ends with a blank, hence the gap before the closing mark.
        const char* pszValue = declaration.attribute(pszName).value();
        if (!*pszValue) continue;
        out.Append(pszName);
        out.Append("=\"");
        out.Append(pszValue);
        out.Append("\" ");
    }
    out.Append("?>");
}

}  // namespace

std::size_t PassedThroughReferenceLength(std::string_view strText, std::size_t nStart) {
    // nStart must not lie beyond the end of the text, or compare throws.
    if (strText.compare(nStart, 3, "&#x") != 0) return 0;
    std::size_t i = nStart + 3;
    while (i < strText.size() && IsHexDigit(strText[i])) ++i;
    // At least one digit and the semicolon are required. In "&#xA9;" the scan stops at index 5 and
    // the result is 6; "&#x;" and "&#xA9" give 0.
    if (i == nStart + 3 || i >= strText.size() || strText[i] != ';') return 0;
    return i + 1 - nStart;
}

std::string PrintXmlDocument(const pugi::xml_document& document) {
    StringSink sink;
    PrintXmlDocument(document, sink);
    // A member of a local object is not moved implicitly, so without std::move the whole text
    // would be copied.
    return std::move(sink.m_strText);
}

void PrintXmlDocument(const pugi::xml_document& document, XmlPrintSink& sink) {
    PrintBuffer out(sink);
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration)
            AppendDeclaration(node, out);
        else if (node.type() == pugi::node_element)
            AppendElementTree(node, out);
        else
            continue;
        out.Append(kLineEnd);
    }
    out.Flush();
}

// PrintBuffer is local to this source file, so the header can only declare this wrapper and hold
// it by pointer.
struct XmlElementPrinter::Buffer {
    explicit Buffer(XmlPrintSink& sink) : out(sink) {}
    PrintBuffer out;
};

XmlElementPrinter::XmlElementPrinter(XmlPrintSink& sink) : m_pBuffer(std::make_unique<Buffer>(sink)) {}

// Defined here because unique_ptr needs the complete Buffer to delete it.
XmlElementPrinter::~XmlElementPrinter() = default;

void XmlElementPrinter::PrintStartTag(std::size_t nDepth, const char* pszName,
                                      std::initializer_list<Attribute> attributes, bool bEmpty) {
    PrintBuffer& out = m_pBuffer->out;
    out.AppendBlanks(nDepth * 4);
    out.Append('<');
    out.Append(pszName);
    for (const Attribute& attribute : attributes) AppendAttribute(attribute.pszName, attribute.pszValue, out);
    out.Append(bEmpty ? std::string_view(" />") : std::string_view(">"));
    // The line end follows the tag here, while the tree printer puts it before the next node. The
    // text agrees only for elements without text beside their children.
    out.Append(kLineEnd);
}

void XmlElementPrinter::PrintEndTag(std::size_t nDepth, const char* pszName) {
    PrintBuffer& out = m_pBuffer->out;
    out.AppendBlanks(nDepth * 4);
    AppendEndTag(pszName, out);
    out.Append(kLineEnd);
}

void XmlElementPrinter::PrintAttributeValue(std::string_view strValue) {
    AppendAttributeValue(strValue, m_pBuffer->out);
}

// Nothing is escaped, so the caller passes finished markup. It shares the buffer with the tags and
// so keeps its place among them.
void XmlElementPrinter::Write(std::string_view strText) { m_pBuffer->out.Append(strText); }

void XmlElementPrinter::Flush() { m_pBuffer->out.Flush(); }

}  // namespace tarvex
