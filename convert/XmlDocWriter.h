#pragma once
// Builds one XML document in memory, element by element, and writes it to a
// file in one pass. It knows nothing about prices: every name and value comes
// from its user. The document owns every node; element handles handed out
// stay valid until the writer is destroyed.

#include "AtomicFileWriter.h"
#include "FileSystem.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

class CXmlDocWriter {
public:
    static constexpr std::int32_t XML_SUCCESS = 0;
    static constexpr std::int32_t XML_NO_FILE_NAME = 3;  // Save before any SaveAs
    static constexpr std::int32_t XML_NOT_WRITTEN = 4;   // the file could not be written

    explicit CXmlDocWriter(FileSystem& fileSystem = RealFileSystem());
    ~CXmlDocWriter();
    CXmlDocWriter(const CXmlDocWriter&) = delete;
    CXmlDocWriter& operator=(const CXmlDocWriter&) = delete;

    // A new document: the declaration <?xml version="1.0" ?> and the root. Always 0.
    std::int32_t CreateDocument(const char* pszRootName);
    // The root element, linked after the declaration. Always 0.
    std::int32_t CreateRoot(const char* pszName);
    pugi::xml_node GetRoot() const { return m_pRoot; }
    // A new last child of parent, holding strText unless it is empty.
    pugi::xml_node AddElement(pugi::xml_node parent, const char* pszName, const char* pszText);
    // Sets the value in place, or appends the attribute after the others. 0.
    std::int32_t SetElementAttribute(pugi::xml_node element, const char* pszName, const char* pszValue);
    // Remembers a copy of the path and saves to it; the code of Save.
    std::int32_t SaveAs(const std::filesystem::path& path);

    // The same operations for std::string arguments.
    std::int32_t CreateDocument(const std::string& strRootName) { return CreateDocument(strRootName.c_str()); }
    pugi::xml_node AddElement(pugi::xml_node parent, const std::string& strName, const std::string& strText) {
        return AddElement(parent, strName.c_str(), strText.c_str());
    }
    std::int32_t SetElementAttribute(pugi::xml_node element, const std::string& strName, const std::string& strValue) {
        return SetElementAttribute(element, strName.c_str(), strValue.c_str());
    }
    // Writes the document whole to the remembered path, or leaves the file as
    // it was: 0, XML_NO_FILE_NAME or XML_NOT_WRITTEN.
    std::int32_t Save();

    const pugi::xml_document* Document() const { return m_pDocument.get(); }
    std::int32_t LastError() const { return m_nLastError; }
    // Why the last Save failed, in the user's words.
    const std::string& LastErrorText() const { return m_strLastErrorText; }
    // How writing the file of the last Save ended, as facts.
    const FileWriteResult& LastFileResult() const { return m_lastFileResult; }

private:
    std::unique_ptr<pugi::xml_document> m_pDocument;
    pugi::xml_node m_pRoot;
    std::optional<std::filesystem::path> m_fileName;
    std::int32_t m_nLastError = XML_SUCCESS;
    std::string m_strLastErrorText;
    FileWriteResult m_lastFileResult;
    bool m_bIncomplete = false;  // a node could not be allocated: never save such a document
    FileSystem& m_fileSystem;
};

}  // namespace tarvex
