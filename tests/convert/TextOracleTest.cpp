// The reader's decoding of a value held to a parser no one here wrote: each
// report is read by the stream reader, for the text forms (the report's own
// set) and for the XML forms (UTF-8), and by Python's ElementTree through
// tests/readers/read_report_values.py, and the values must be the same
// bytes. The cases are the boundaries of references, 8-bit sets and UTF-16,
// where the differential test, sharing this decoding, cannot see a fault.
// The references are also found as the row check finds them.

#include "ShellCommand.h"
#include "TestSupport.h"
#include "report/ReportByteSource.h"
#include "report/ReportDeclaration.h"
#include "report/ReportStream.h"
#include "text/CharacterReference.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::CommandRun;
using test::HasCommand;
using test::ReportObject;
using test::ReportWithObjects;
using test::RunCommand;
using test::ShellQuoted;
using test::TempDir;
using test::WriteFileBytes;

enum class Meaning {
    Read,            // the parser reads the value; ours must read it the same
    NotAReference,   // the parser refuses the would-be reference; ours keeps it as written
    NoCharacter,     // a byte that is no character of the set: U+FFFD in the XML forms
    RefusedOutright  // neither reader takes the report
};

struct OracleCase {
    const char* pszName;
    std::u16string strValue;  // the value's characters: UTF-16 code units, or bytes below 0x100 in an 8-bit report
    const char* pszCharset;   // declared 8-bit set; null for a UTF-8 report
    bool bUtf16;              // the report in UTF-16 (little-endian, with a mark)
    Meaning meaning;
};

void PrintTo(const OracleCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const OracleCase kCases[] = {
    {"referenceAtTheValuesEnd", u"AB&#x43;", nullptr, false, Meaning::Read},
    {"referenceIsTheWholeValue", u"&#67;", nullptr, false, Meaning::Read},
    {"shortestReferenceAtTheValuesEnd", u"AB&#9;", nullptr, false, Meaning::Read},
    {"referenceToTheLastCodePoint", u"&#x10FFFF;", nullptr, false, Meaning::Read},
    {"decimalReferenceToTheLastCodePoint", u"&#1114111;", nullptr, false, Meaning::Read},
    {"referenceWithoutSemicolon", u"&#65", nullptr, false, Meaning::NotAReference},
    {"referenceWithoutSemicolonBeforeText", u"&#65 B", nullptr, false, Meaning::NotAReference},
    {"upperCaseHexMarker", u"&#X41;", nullptr, false, Meaning::NotAReference},
    {"latin1ReferenceToByteFF", u"&#xFF;", "ISO-8859-1", false, Meaning::Read},
    {"latin1ReferenceToByte80", u"&#128;", "ISO-8859-1", false, Meaning::Read},
    {"latin1ByteFF", u"\u00FF", "ISO-8859-1", false, Meaning::Read},
    {"windows1252ByteFF", u"\u00FF", "windows-1252", false, Meaning::Read},
    {"windows1252Byte80IsTheEuro", u"\u0080", "windows-1252", false, Meaning::Read},
    {"windows1252ReferenceToTheEuro", u"&#x20AC;", "windows-1252", false, Meaning::Read},
    {"windows1253ByteFFIsNoCharacter", u"\u00E1\u00FF", "windows-1253", false, Meaning::NoCharacter},
    {"windows1253ByteFFAfterAReference", u"&#65;\u00FF", "windows-1253", false, Meaning::NoCharacter},
    {"utf16U0080", u"a\u0080b", nullptr, true, Meaning::Read},
    {"utf16U07FFAndU0800", u"\u07FF\u0800", nullptr, true, Meaning::Read},
    {"utf16HighSurrogateDBFF", u"\xDBFF\xDFFF", nullptr, true, Meaning::Read},
    {"utf16HighSurrogateD800", u"\xD800\xDC00", nullptr, true, Meaning::Read},
    {"utf16LoneHighSurrogateDBFF", u"x\xDBFFy", nullptr, true, Meaning::RefusedOutright},
};

// The one-item report around the value, in the bytes the case names.
std::string ReportBytes(const OracleCase& oracleCase, const std::u16string& strValue) {
    const std::string strMarker = "@VALUE@";
    std::string strAscii = ReportWithObjects(ReportObject("cusprdnum1", strMarker));
    if (oracleCase.pszCharset)
        strAscii = "<?xml version=\"1.0\" encoding=\"" + std::string(oracleCase.pszCharset) + "\"?>" + strAscii;
    const std::size_t nAt = strAscii.find(strMarker);
    std::u16string strUnits(strAscii.begin(), strAscii.begin() + static_cast<std::ptrdiff_t>(nAt));
    strUnits += strValue;
    strUnits.append(strAscii.begin() + static_cast<std::ptrdiff_t>(nAt + strMarker.size()), strAscii.end());
    std::string strBytes = oracleCase.bUtf16 ? "\xFF\xFE" : "";
    for (const char16_t nUnit : strUnits) {
        strBytes += static_cast<char>(nUnit & 0xFF);
        if (oracleCase.bUtf16) strBytes += static_cast<char>(nUnit >> 8);
    }
    return strBytes;
}

std::u16string Escaped(const std::u16string& strValue) {
    std::u16string strEscaped;
    for (const char16_t nUnit : strValue) strEscaped += nUnit == u'&' ? u"&amp;" : std::u16string(1, nUnit);
    return strEscaped;
}

class ItemCodes final : public PriceRowWriter {
public:
    void WriteRow(PriceRow& row) override { codes.push_back(row.strItemCode); }
    std::vector<std::string> codes;
};

// Our item code, for the XML forms (bToUtf8) or the text forms; none when
// the report is refused.
std::optional<std::string> OurValue(const std::string& strBytes, bool bToUtf8) {
    MemoryByteSource source(strBytes.data(), strBytes.size());
    ItemCodes rows;
    std::optional<EightBitCharset> charset;
    const ReportReadResult read = StreamReport(
        source,
        [&](const ReportDeclaration& declaration) {
            charset = DeclaredEightBitCharset(declaration);
            return ReportRowTarget{&rows, DecodingFor(charset ? &*charset : nullptr, bToUtf8)};
        },
        nullptr);
    if (!read) return std::nullopt;
    EXPECT_EQ(rows.codes.size(), 1u);
    return rows.codes.empty() ? std::string() : rows.codes.front();
}

std::string Hex(const std::string& strBytes) {
    std::string strHex;
    char szByte[3];
    for (const char ch : strBytes) {
        std::snprintf(szByte, sizeof szByte, "%02x", static_cast<unsigned char>(ch));
        strHex += szByte;
    }
    return strHex;
}

// What the reference reader made of a file: how it read it, and the value
// in UTF-8 and in the report's set, in hex.
struct OracleValue {
    std::string strHow;
    std::string strUtf8;
    std::string strInCharset;
};

std::vector<OracleValue> ReadWithReferenceReader(const std::vector<std::string>& arguments) {
    std::string strCommand =
        "python3 " + ShellQuoted(std::string(TARVEX_SOURCE_DIR) + "/tests/readers/read_report_values.py");
    for (const std::string& strArgument : arguments) strCommand += " " + ShellQuoted(strArgument);
    const CommandRun run = RunCommand(strCommand);
    EXPECT_EQ(run.nStatus, 0);
    std::vector<OracleValue> values;
    std::istringstream lines(run.strOut);
    for (std::string strLine; std::getline(lines, strLine);) {
        std::istringstream fields(strLine);
        OracleValue value;
        std::string strValue;
        fields >> value.strHow >> strValue;
        const std::size_t nSlash = strValue.find('/');
        if (nSlash != std::string::npos) {
            value.strUtf8 = strValue.substr(0, nSlash);
            value.strInCharset = strValue.substr(nSlash + 1);
        }
        values.push_back(value);
    }
    return values;
}

class TextOracle : public testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override {
        if (!HasCommand("python3")) GTEST_SKIP() << "python3 is not installed";
    }
};

TEST_P(TextOracle, OurValueIsTheReferenceReadersValue) {
    const OracleCase& oracleCase = GetParam();
    const TempDir dir;
    const std::string strBytes = ReportBytes(oracleCase, oracleCase.strValue);
    WriteFileBytes(dir / "report.xml", strBytes);
    WriteFileBytes(dir / "escaped.xml", ReportBytes(oracleCase, Escaped(oracleCase.strValue)));
    const std::string strCodec = oracleCase.pszCharset ? oracleCase.pszCharset : "utf-8";
    const std::vector<OracleValue> oracle =
        ReadWithReferenceReader({strCodec + ":" + (dir / "report.xml"), strCodec + ":" + (dir / "escaped.xml")});
    ASSERT_EQ(oracle.size(), 2u);
    const std::optional<std::string> ourText = OurValue(strBytes, false);
    const std::optional<std::string> ourUtf8 = OurValue(strBytes, true);

    switch (oracleCase.meaning) {
        case Meaning::Read:
        case Meaning::NotAReference: {
            // A text that is no reference means what it says with its '&' escaped.
            const OracleValue& meant = oracleCase.meaning == Meaning::Read ? oracle[0] : oracle[1];
            EXPECT_EQ(oracle[0].strHow, oracleCase.meaning == Meaning::Read ? "read" : "refused");
            ASSERT_EQ(meant.strHow, "read");
            ASSERT_TRUE(ourText && ourUtf8) << "our reader refused the report";
            EXPECT_EQ(Hex(*ourUtf8), meant.strUtf8) << "in the XML forms";
            EXPECT_EQ(Hex(*ourText), meant.strInCharset) << "in the text forms";
            break;
        }
        case Meaning::NoCharacter:
            EXPECT_EQ(oracle[0].strHow, "replaced");
            ASSERT_TRUE(ourUtf8) << "our reader refused the report";
            EXPECT_EQ(Hex(*ourUtf8), oracle[0].strUtf8) << "in the XML forms";
            break;
        case Meaning::RefusedOutright:
            EXPECT_EQ(oracle[0].strHow, "refused");
            EXPECT_FALSE(ourText) << "our reader read " << Hex(*ourText);
            break;
    }
}

// The references of a UTF-8 report's value as FindCharacterReference finds
// them (the row check's view of a value), each put in UTF-8.
std::string ResolvedByFindCharacterReference(const std::u16string& strValue) {
    const std::string strText(strValue.begin(), strValue.end());
    std::string strOut;
    for (std::size_t i = 0; i < strText.size();) {
        const CharacterReference reference = FindCharacterReference(strText, i);
        if (reference.nLength) {
            AppendUtf8(reference.nCodePoint, strOut);
            i += reference.nLength;
        } else {
            strOut += strText[i++];
        }
    }
    return strOut;
}

TEST(TextOracle, FindCharacterReferenceFindsWhatTheParserResolves) {
    if (!HasCommand("python3")) GTEST_SKIP() << "python3 is not installed";
    const TempDir dir;
    std::vector<const OracleCase*> cases;
    std::vector<std::string> arguments;
    for (const OracleCase& oracleCase : kCases) {
        if (oracleCase.pszCharset || oracleCase.bUtf16) continue;
        const std::string strFile = dir / (std::to_string(cases.size()) + ".xml");
        const std::string strEscaped = dir / (std::to_string(cases.size()) + "-escaped.xml");
        WriteFileBytes(strFile, ReportBytes(oracleCase, oracleCase.strValue));
        WriteFileBytes(strEscaped, ReportBytes(oracleCase, Escaped(oracleCase.strValue)));
        arguments.push_back("utf-8:" + strFile);
        arguments.push_back("utf-8:" + strEscaped);
        cases.push_back(&oracleCase);
    }
    const std::vector<OracleValue> oracle = ReadWithReferenceReader(arguments);
    ASSERT_EQ(oracle.size(), 2 * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OracleValue& meant = oracle[cases[i]->meaning == Meaning::Read ? 2 * i : 2 * i + 1];
        EXPECT_EQ(Hex(ResolvedByFindCharacterReference(cases[i]->strValue)), meant.strUtf8) << cases[i]->pszName;
    }
}

INSTANTIATE_TEST_SUITE_P(ReferencesAndBoundaries, TextOracle, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex
