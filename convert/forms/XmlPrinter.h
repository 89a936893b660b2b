#pragma once
// Prints a price document in its established text form: four blanks of
// indentation per level, childless elements closed with " />", a text-only
// element on one line, and every line ended by CR LF. Names, values and texts
// are escaped: & < > " ' as entities, bytes below 0x20 as "&#xHH;", a complete
// hexadecimal character reference ("&#xA9;") passed through as written.

#include <pugixml.hpp>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tarvex {

// Where printed text goes, a piece at a time.
class XmlPrintSink {
public:
    virtual ~XmlPrintSink() = default;
    virtual void Write(std::string_view strText) = 0;
};

std::string PrintXmlDocument(const pugi::xml_document& document);
void PrintXmlDocument(const pugi::xml_document& document, XmlPrintSink& sink);

// Prints elements one at a time, as the document printer prints them, into
// one sink through one buffer (the items of a price document as they come),
// from their names and values.
class XmlElementPrinter {
public:
    explicit XmlElementPrinter(XmlPrintSink& sink);
    ~XmlElementPrinter();
    XmlElementPrinter(const XmlElementPrinter&) = delete;
    XmlElementPrinter& operator=(const XmlElementPrinter&) = delete;

    // The lines the document printer gives an element with element children,
    // printed from names and values without building the element: its start
    // tag (or, with bEmpty, the whole childless element) and its end tag.
    struct Attribute {
        const char* pszName;
        const char* pszValue;
    };
    void PrintStartTag(std::size_t nDepth, const char* pszName, std::initializer_list<Attribute> attributes,
                       bool bEmpty = false);
    void PrintEndTag(std::size_t nDepth, const char* pszName);
    // An attribute's value as the start tags print it, quotes included.
    void PrintAttributeValue(std::string_view strValue);
    // Text as it is.
    void Write(std::string_view strText);
    // Hands what is buffered to the sink.
    void Flush();

private:
    struct Buffer;
    std::unique_ptr<Buffer> m_pBuffer;
};

// Length of the complete hexadecimal character reference ("&#xA9;") that
// starts at nStart, which the printer passes through as written; 0 if none.
std::size_t PassedThroughReferenceLength(std::string_view strText, std::size_t nStart);

}  // namespace tarvex
