// Real exports of the report format from public sources: attributes
// everywhere, xsi:type, subreports inside report objects, empty object lists,
// with and without a default namespace. They hold no price objects.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvex {
namespace {

std::vector<std::string> RealExports() {
    std::vector<std::string> paths;
    const std::filesystem::path folder = std::filesystem::path(TARVEX_TEST_DATA_DIR) / "real-exports";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".xml") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(RealExports, EachConvertsCleanlyToNoEntries) {
    const std::vector<std::string> exports = RealExports();
    ASSERT_EQ(exports.size(), 4u);
    for (const std::string& strPath : exports) {
        const std::string strBytes = test::ReadFileBytes(strPath);
        for (const char* pszName : {"a006-export.xml", "a005-export.xml", "dd01-export.xml"}) {
            const test::ConversionResult result = test::ConvertReport(strBytes, pszName);
            EXPECT_EQ(result.outcome, ConversionOutcome::Completed) << strPath << ": " << result.LastMessage();
            EXPECT_EQ(result.LastMessage(), test::CompletionMessage(0)) << strPath;
            ASSERT_TRUE(result.output) << strPath;
            if (pszName[0] == 'a')
                EXPECT_EQ(*result.output, "") << strPath;
            else
                EXPECT_EQ(result.output->find("<Item"), std::string::npos) << strPath;
        }
    }
}

TEST(RealExports, PriceObjectsInARealLayoutAreFound) {
    // A real export with its innermost details turned into price objects: the
    // walk must see through the real attributes and line layout.
    std::string strBytes = test::ReadFileBytes(RealExports().front());
    const std::string strInner = "<FormattedAreaPair Level=\"2\" Type=\"Details\">";
    const std::size_t nDetails = strBytes.find(strInner);
    ASSERT_NE(nDetails, std::string::npos);
    std::string strExtra;
    for (int i = 0; i < 3; ++i) strExtra += "<FormattedAreaPair Level=\"x\" Type=\"Group\">\n";
    const std::string strObjects =
        "<FormattedArea Type=\"Details\">\n<FormattedSections>\n<FormattedSection SectionNumber=\"0\">\n"
        "<FormattedReportObjects>\n<FormattedReportObject xsi:type=\"CTFormattedField\" Type=\"xsd:string\" "
        "FieldName=\"{x}\"><ObjectName>num11</ObjectName>\n<FormattedValue>1</FormattedValue>\n<Value>1.00</Value>\n"
        "</FormattedReportObject>\n<FormattedReportObject xsi:type=\"CTFormattedField\" Type=\"xsd:string\" "
        "FieldName=\"{y}\"><ObjectName>cusprdnum1</ObjectName>\n<FormattedValue>7&quot;&apos;</FormattedValue>\n"
        "<Value>7&quot;&apos;</Value>\n</FormattedReportObject>\n</FormattedReportObjects>\n</FormattedSection>\n"
        "</FormattedSections>\n</FormattedArea>\n";
    // Three more levels under the third, so the details sit at the sixth.
    strBytes.insert(nDetails + strInner.size(),
                    "\n" + strExtra + strObjects +
                        "</FormattedAreaPair>\n</FormattedAreaPair>\n</FormattedAreaPair>\n");
    const test::ConversionResult result = test::ConvertReport(strBytes, "a006-export.xml");
    EXPECT_EQ(result.LastMessage(), test::CompletionMessage(1));
    EXPECT_EQ(result.output, "7\"',1.00\r\n");
}

}  // namespace
}  // namespace tarvex
