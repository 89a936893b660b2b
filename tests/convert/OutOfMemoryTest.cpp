// Running out of memory is a refusal with its reason, never a crash and never
// a price file with rows missing.

#include "TestSupport.h"
#include "forms/XmlDocWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

namespace tarvex {
namespace {

void* FailingAllocate(std::size_t) { return nullptr; }

// Makes every allocation of the XML library fail while it lives.
class XmlMemoryExhausted {
public:
    XmlMemoryExhausted()
        : m_allocate(pugi::get_memory_allocation_function()), m_deallocate(pugi::get_memory_deallocation_function()) {
        pugi::set_memory_management_functions(FailingAllocate, m_deallocate);
    }
    ~XmlMemoryExhausted() { pugi::set_memory_management_functions(m_allocate, m_deallocate); }

private:
    pugi::allocation_function m_allocate;
    pugi::deallocation_function m_deallocate;
};

TEST(OutOfMemory, ReportTooLargeForMemoryIsRefused) {
    std::string strObjects;
    for (int i = 0; i < 5000; ++i) strObjects += test::ReportObject("cusprdnum1", std::to_string(i));
    const std::string strReport = test::ReportWithObjects(strObjects);
    test::ConversionResult result;
    {
        XmlMemoryExhausted exhausted;
        result = test::ConvertReport(strReport, "a006.xml");
    }
    EXPECT_EQ(result.outcome, ConversionOutcome::Stopped);
    EXPECT_EQ(result.LastMessage(), "Cannot read the report file: there is not enough memory to load it.");
    EXPECT_TRUE(result.desktopFiles.empty());
}

TEST(OutOfMemory, IncompleteDocumentIsNeverSaved) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "out.xml", "older");
    CXmlDocWriter writer;
    writer.CreateDocument("emsfile");
    {
        XmlMemoryExhausted exhausted;
        for (int i = 0; i < 10000; ++i) writer.AddElement(writer.GetRoot(), "Item", "");
    }
    EXPECT_EQ(writer.SaveAs(dir / "out.xml"), CXmlDocWriter::XML_NOT_WRITTEN);
    EXPECT_EQ(writer.LastErrorText(), "there was not enough memory to build the document");
    EXPECT_EQ(test::ReadFileBytes(dir / "out.xml"), "older");
}

}  // namespace
}  // namespace tarvex
