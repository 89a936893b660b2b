/*
 * Builds an XML document with pugixml and writes it through AtomicFileWriter. The building calls
 * do not return an error code for a failed allocation; they set m_bIncomplete, and Save then
 * refuses the document. CreateDocument has to come first, as it makes the document the other calls
 * add to. SaveAs stores the path that Save needs.
 */
#include "XmlDocWriter.h"

#include "AtomicFileWriter.h"
#include "XmlPrinter.h"

#include <cstring>
#include <new>

namespace tarvex {

CXmlDocWriter::CXmlDocWriter(FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

CXmlDocWriter::~CXmlDocWriter() = default;

std::int32_t CXmlDocWriter::CreateDocument(const char* pszRootName) {
    m_nLastError = XML_SUCCESS;
    // Replaces an earlier document, so element handles taken from that one are no longer valid.
    m_pDocument = std::make_unique<pugi::xml_document>();
    // Cleared only here, so one failed step marks the document until a new one is begun.
    m_bIncomplete = false;
    pugi::xml_node declaration = m_pDocument->append_child(pugi::node_declaration);
    if (!declaration || !declaration.append_attribute("version").set_value("1.0")) m_bIncomplete = true;
    CreateRoot(pszRootName);
    return m_nLastError;
}

std::int32_t CXmlDocWriter::CreateRoot(const char* pszName) {
    m_nLastError = XML_SUCCESS;
    m_pRoot = m_pDocument->append_child(pszName);
    if (!m_pRoot) m_bIncomplete = true;
    return m_nLastError;
}

pugi::xml_node CXmlDocWriter::AddElement(pugi::xml_node parent, const char* pszName, const char* pszText) {
    pugi::xml_node element = parent.append_child(pszName);
    if (!element) {
        m_bIncomplete = true;
        return element;
    }
    // pszText must not be null. Empty text adds no text node, so the element stays childless.
    if (*pszText) {
        pugi::xml_node text = element.append_child(pugi::node_pcdata);
        if (!text || !text.set_value(pszText)) m_bIncomplete = true;
    }
    return element;
}

std::int32_t CXmlDocWriter::SetElementAttribute(pugi::xml_node element, const char* pszName, const char* pszValue) {
    // Looked up first so that a repeated name changes the existing attribute instead of adding a
    // second, which XML forbids.
    pugi::xml_attribute attribute = element.attribute(pszName);
    if (!attribute) attribute = element.append_attribute(pszName);
    if (!attribute || !attribute.set_value(pszValue)) m_bIncomplete = true;
    return XML_SUCCESS;
}

std::int32_t CXmlDocWriter::SaveAs(const std::filesystem::path& path) {
    m_fileName = path;
    return Save();
}

std::int32_t CXmlDocWriter::Save() {
    m_nLastError = XML_SUCCESS;
    m_strLastErrorText.clear();
    m_lastFileResult = {};
    if (!m_fileName) {
        m_nLastError = XML_NO_FILE_NAME;
        m_strLastErrorText = "no file name was given";
        return m_nLastError;
    }
    const std::filesystem::path path = *m_fileName;
    auto fail = [this](std::string strWhy) {
        m_nLastError = XML_NOT_WRITTEN;
        m_strLastErrorText = std::move(strWhy);
        return m_nLastError;
    };
    if (!m_pDocument || m_bIncomplete) return fail("there was not enough memory to build the document");
    try {
        AtomicFileWriter file(path, m_fileSystem);
        if (!file.Open()) {
            m_lastFileResult = file.Result();
            return fail(file.ErrorText());
        }
        // Printed straight into the file; a failed write is remembered by it.
        struct FileSink : XmlPrintSink {
            explicit FileSink(AtomicFileWriter& target) : file(target) {}
            void Write(std::string_view strText) override { file.Write(strText); }
            AtomicFileWriter& file;
        } sink(file);
        PrintXmlDocument(*m_pDocument, sink);
        const bool bCommitted = file.Commit();
        // Taken after success and failure alike, while file still exists.
        m_lastFileResult = file.Result();
        if (!bCommitted) return fail(file.ErrorText());
    } catch (const std::bad_alloc&) {
        // Running out of memory while printing is turned into XML_NOT_WRITTEN, like the other
        // write failures.
        return fail("there was not enough memory to print the document");
    }
    return m_nLastError;
}

}  // namespace tarvex
