// Running out of memory is a refusal with its reason, never a crash and never
// a price file with rows missing.

#include "AllocationFaults.h"
#include "TestSupport.h"
#include "forms/XmlDocWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>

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

TEST(OutOfMemory, IncompleteDocumentIsNeverPrinted) {
    CXmlDocWriter writer;
    writer.CreateDocument("emsfile");
    {
        XmlMemoryExhausted exhausted;
        for (int i = 0; i < 10000; ++i) writer.AddElement(writer.GetRoot(), "Item", "");
    }
    test::StringSink sink;
    const XmlDocWriteResult printed = writer.Print(sink);
    EXPECT_EQ(printed.status, XmlDocWriteStatus::DocumentIncomplete);
    EXPECT_EQ(printed.Description(), "there was not enough memory to build the document");
    EXPECT_EQ(sink.strText, "");
}

TEST(OutOfMemory, EveryFailedAllocationOfAnXmlRunLeavesTheOlderFile) {
    // Enough items that the price document takes several of the library's pages.
    std::string strObjects;
    for (int i = 0; i < 2000; ++i)
        strObjects += test::ReportObject("num11", "1.00") + test::ReportObject("cusprdnum1", std::to_string(i));
    const std::string strReport = test::ReportWithObjects(strObjects);
    const test::ConversionResult whole = test::ConvertReport(strReport, "dm01.xml");
    ASSERT_EQ(whole.outcome, ConversionOutcome::Completed);
    bool bDocumentFailed = false;
    for (int nFailAt = 0;; ++nFailAt) {
        SCOPED_TRACE(nFailAt);
        test::ConversionResult result;
        bool bFailed = false;
        {
            test::AllocationFault failing(nFailAt);
            result = test::ConvertReport(strReport, "dm01.xml", CalendarDate{2014, 6, 1}, "older");
            bFailed = test::AllocationFault::Failed();
        }
        if (!bFailed) break;  // the run needed fewer allocations
        // A failure the library works round changes nothing; any other stops the run.
        if (result.outcome == ConversionOutcome::Completed) {
            EXPECT_EQ(result.output, whole.output);
            continue;
        }
        EXPECT_EQ(result.outcome, ConversionOutcome::Stopped);
        EXPECT_EQ(result.output, "older");
        EXPECT_EQ(result.desktopFiles, std::vector<std::string>{"dm01price.xml"});
        if (result.LastMessage() ==
            "Failed to write the price file: there was not enough memory to build the document.")
            bDocumentFailed = true;
        else
            EXPECT_EQ(result.LastMessage(), "Cannot read the report file: there is not enough memory to load it.");
    }
    EXPECT_TRUE(bDocumentFailed);
}

// pugixml keeps an element or attribute whose name it could not store; such
// a node would print as "<" or " =" alone.
TEST(OutOfMemory, NoNodeWithoutItsNameIsPrinted) {
    bool bRefused = false;
    for (int nFailAt = 0; nFailAt < 40; ++nFailAt) {
        SCOPED_TRACE(nFailAt);
        CXmlDocWriter writer;
        writer.CreateDocument("r");
        {
            test::AllocationFault failing(nFailAt);
            for (int i = 0; i < 300; ++i) {
                const std::string strName = "name" + std::to_string(i) + std::string(40, 'n');
                writer.SetElementAttribute(writer.GetRoot(), strName, "v");
                writer.AddElement(writer.GetRoot(), strName, "");
            }
        }
        test::StringSink sink;
        const XmlDocWriteResult printed = writer.Print(sink);
        if (!printed) {
            bRefused = true;
            continue;
        }
        EXPECT_EQ(sink.strText.find(" =\""), std::string::npos);
        EXPECT_EQ(sink.strText.find("< "), std::string::npos);
        EXPECT_EQ(sink.strText.find("<\r"), std::string::npos);
    }
    EXPECT_TRUE(bRefused);
}

}  // namespace
}  // namespace tarvex
