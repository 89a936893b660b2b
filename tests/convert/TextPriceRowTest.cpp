#include "forms/TextPriceRow.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The bytes a sequence of rows leaves in a price file.
std::string WrittenBytes(PriceFileKind kind, const std::vector<PriceRow>& rows) {
    test::TempDir dir;
    AtomicFileWriter file(dir / "price.txt");
    EXPECT_TRUE(file.Open());
    TextPriceStream stream(file);
    for (const PriceRow& row : rows) WriteTextPriceRow(stream, kind, row);
    EXPECT_TRUE(file.Commit()) << file.Result().Description();
    return test::ReadFileBytes(dir / "price.txt");
}

TEST(TextPriceRow, WorkedExampleInBothForms) {
    const std::string strText = WrittenBytes(PriceFileKind::KIND_A006, {test::WorkedExampleRow()});
    EXPECT_EQ(strText, "707,12.50\r\n");
    // 3 for the code, 1 comma, 5 for the amount and 2 for CR LF.
    EXPECT_EQ(strText.size(), 11u);
    const std::string strCsv = WrittenBytes(PriceFileKind::KIND_A005_A021, {test::WorkedExampleRow()});
    EXPECT_EQ(strCsv, "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n");
    // The seven quoted fields, with the equals sign, take 54 bytes, the commas 6 and CR LF 2.
    EXPECT_EQ(strCsv.size(), 62u);
}

TEST(TextPriceRow, EmptyRowKeepsOnlyTheFixedCharacters) {
    EXPECT_EQ(WrittenBytes(PriceFileKind::KIND_A006, {PriceRow{}}), ",\r\n");
    EXPECT_EQ(WrittenBytes(PriceFileKind::KIND_A005_A021, {PriceRow{}}), "\"\",\"\",\"\",\"\",\"\",=\"\",\"\"\r\n");
}

TEST(TextPriceRow, ValuesAreWrittenUnchanged) {
    PriceRow row;
    // Percent signs, commas, quotes and a backslash followed by n come out as they went in:
    // nothing is used as a format string, and quotes are not doubled.
    row.strItemCode = "7,0\"7%s\\n";
    row.strAmount = "1%d";
    row.strDescription = "A, \"B\"";
    EXPECT_EQ(FormatTextPriceLine(PriceFileKind::KIND_A006, row), "7,0\"7%s\\n,1%d");
    EXPECT_EQ(FormatTextPriceLine(PriceFileKind::KIND_A005_A021, row),
              "\"\",\"A, \"B\"\",\"\",\"1%d\",\"\",=\"7,0\"7%s\\n\",\"\"");
}

TEST(TextPriceRow, LineFeedInsideAValueBecomesCrLf) {
    PriceRow row;
    row.strItemCode = "a\nb";
    EXPECT_EQ(WrittenBytes(PriceFileKind::KIND_A006, {row}), "a\r\nb,\r\n");
}

TEST(TextPriceRow, RowsAreNeitherSortedNorMerged) {
    PriceRow first = test::WorkedExampleRow(), second = test::WorkedExampleRow();
    second.strItemCode = "100";
    // Sorting would put 100 first, and merging would drop the repeated 707.
    EXPECT_EQ(WrittenBytes(PriceFileKind::KIND_A006, {first, second, first}),
              "707,12.50\r\n100,12.50\r\n707,12.50\r\n");
}

TEST(TextPriceRow, VeryLongLineIsWrittenWhole) {
    PriceRow row = test::WorkedExampleRow();
    row.strDescription.assign(5000, 'D');
    const std::string strCsv = WrittenBytes(PriceFileKind::KIND_A005_A021, {row, test::WorkedExampleRow()});
    EXPECT_EQ(strCsv, FormatTextPriceLine(PriceFileKind::KIND_A005_A021, row) + "\r\n" +
                          FormatTextPriceLine(PriceFileKind::KIND_A005_A021, test::WorkedExampleRow()) + "\r\n");
    EXPECT_NE(strCsv.find(std::string(5000, 'D')), std::string::npos);
}

}  // namespace
}  // namespace tarvex
