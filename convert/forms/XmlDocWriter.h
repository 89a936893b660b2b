#pragma once
// Builds one XML document in memory, element by element, and prints it in
// one pass. It knows nothing about prices: every name and value comes from
// its user. The document owns every node; element handles handed out stay
// valid until the writer is destroyed.

#include "forms/XmlPrinter.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace tarvex {

enum class XmlDocWriteStatus {
    Ok,                  // the document went whole to the sink
    DocumentIncomplete,  // a node could not be allocated while it was built
    OutOfMemory,         // the memory ran out while it was printed
};

struct [[nodiscard]] XmlDocWriteResult {
    XmlDocWriteStatus status = XmlDocWriteStatus::Ok;

    explicit operator bool() const { return status == XmlDocWriteStatus::Ok; }
    // Why the document was not printed, in the user's words; empty when it was.
    std::string Description() const;
};

class CXmlDocWriter {
public:
    CXmlDocWriter();
    ~CXmlDocWriter();
    CXmlDocWriter(const CXmlDocWriter&) = delete;
    CXmlDocWriter& operator=(const CXmlDocWriter&) = delete;

    // A new document: the declaration <?xml version="1.0" ?> and the root.
    void CreateDocument(const char* pszRootName);
    // The root element, linked after the declaration.
    void CreateRoot(const char* pszName);
    pugi::xml_node GetRoot() const { return m_root; }
    // A new last child of parent, holding strText unless it is empty.
    pugi::xml_node AddElement(pugi::xml_node parent, const char* pszName, const char* pszText);
    // Sets the value in place, or appends the attribute after the others.
    void SetElementAttribute(pugi::xml_node element, const char* pszName, const char* pszValue);

    // The same operations for std::string arguments.
    void CreateDocument(const std::string& strRootName) { CreateDocument(strRootName.c_str()); }
    pugi::xml_node AddElement(pugi::xml_node parent, const std::string& strName, const std::string& strText) {
        return AddElement(parent, strName.c_str(), strText.c_str());
    }
    void SetElementAttribute(pugi::xml_node element, const std::string& strName, const std::string& strValue) {
        SetElementAttribute(element, strName.c_str(), strValue.c_str());
    }

    // Prints the whole document to the sink. A document that lost a node
    // while it was built is not printed at all; one whose printing ran out of
    // memory may have reached the sink in part, which its user discards.
    XmlDocWriteResult Print(XmlPrintSink& sink) const;
    // A node could not be allocated: the document is not to be printed.
    bool Incomplete() const { return !m_pDocument || m_bIncomplete; }

private:
    pugi::xml_node AppendElement(pugi::xml_node parent, const char* pszName);

    std::unique_ptr<pugi::xml_document> m_pDocument;
    pugi::xml_node m_root;
    bool m_bIncomplete = false;  // a node could not be allocated: never print such a document
};

}  // namespace tarvex
