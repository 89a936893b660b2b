/*
 * Builds a pugixml tree for one document and prints it only if no allocation failed on the way. A
 * failure sets m_bIncomplete, which stays set until CreateDocument starts over, so a user can add
 * nodes without checking each one and learn the outcome from Print. CreateDocument has to run
 * first, because it makes the tree that the root is attached to.
 */
#include "forms/XmlDocWriter.h"

#include <cstring>
#include <new>

namespace tarvex {

std::string XmlDocWriteResult::Description() const {
    switch (status) {
        case XmlDocWriteStatus::Ok:
            return {};
        case XmlDocWriteStatus::DocumentIncomplete:
            return "there was not enough memory to build the document";
        case XmlDocWriteStatus::OutOfMemory:
            return "there was not enough memory to print the document";
    }
    return {};
}

CXmlDocWriter::CXmlDocWriter() = default;

CXmlDocWriter::~CXmlDocWriter() = default;

void CXmlDocWriter::CreateDocument(const char* pszRootName) {
    // Replacing the tree frees the nodes of an earlier one, so handles taken from that one must
    // not be used afterwards.
    m_pDocument = std::make_unique<pugi::xml_document>();
    m_bIncomplete = false;
    pugi::xml_node declaration = m_pDocument->append_child(pugi::node_declaration);
    if (!declaration || !declaration.append_attribute("version").set_value("1.0")) m_bIncomplete = true;
    CreateRoot(pszRootName);
}

// pugixml's append_child(name) keeps an element whose name it could not
// store, which would print as "<" alone; the name is set and checked here.
pugi::xml_node CXmlDocWriter::AppendElement(pugi::xml_node parent, const char* pszName) {
    // A null parent gives a null child in pugixml, so one failure carries down to whatever is
    // added below it and still sets the flag.
    pugi::xml_node element = parent.append_child(pugi::node_element);
    if (!element || !element.set_name(pszName)) m_bIncomplete = true;
    return element;
}

void CXmlDocWriter::CreateRoot(const char* pszName) { m_root = AppendElement(*m_pDocument, pszName); }

pugi::xml_node CXmlDocWriter::AddElement(pugi::xml_node parent, const char* pszName, const char* pszText) {
    pugi::xml_node element = AppendElement(parent, pszName);
    if (!element) return element;
    // Empty text adds no node, which lets the printer close the element with " />".
    if (*pszText) {
        pugi::xml_node text = element.append_child(pugi::node_pcdata);
        if (!text || !text.set_value(pszText)) m_bIncomplete = true;
    }
    return element;
}

void CXmlDocWriter::SetElementAttribute(pugi::xml_node element, const char* pszName, const char* pszValue) {
    pugi::xml_attribute attribute = element.attribute(pszName);
    if (!attribute) {
        // As with elements, an attribute whose name could not be stored is kept nameless.
        attribute = element.append_attribute(pszName);
        if (attribute && std::strcmp(attribute.name(), pszName) != 0) attribute = pugi::xml_attribute();
    }
    if (!attribute || !attribute.set_value(pszValue)) m_bIncomplete = true;
}

XmlDocWriteResult CXmlDocWriter::Print(XmlPrintSink& sink) const {
    if (!m_pDocument || m_bIncomplete) return {XmlDocWriteStatus::DocumentIncomplete};
    // Tree building reports a lack of memory through null handles, but the strings used in
    // printing throw.
    try {
        PrintXmlDocument(*m_pDocument, sink);
    } catch (const std::bad_alloc&) {
        return {XmlDocWriteStatus::OutOfMemory};
    }
    return {};
}

}  // namespace tarvex
