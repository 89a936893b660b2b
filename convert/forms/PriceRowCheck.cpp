#include "forms/PriceRowCheck.h"

#include "forms/XmlPrinter.h"
#include "text/CharacterReference.h"
#include "text/EightBitCharset.h"
#include "text/ShownValue.h"
#include "text/Utf8.h"

namespace tarvex {
namespace {

// What a value holds that its form cannot carry; several may be set.
enum Fault : unsigned {
    kComma = 1u << 0,
    kCarriageReturn = 1u << 1,
    kLineFeed = 1u << 2,
    kDoubleQuote = 1u << 3,
    kXmlDisallowed = 1u << 4,
    kNotUtf8 = 1u << 5,
    kNotInCharset = 1u << 6,
    kLeadingQuote = 1u << 7,
    kReferenceText = 1u << 8,
    kUnheldReference = 1u << 9,
};

// What a text or CSV value in the report's 8-bit set holds that the set does
// not define: a byte without a character (written as it is), or a reference
// to a character the set lacks, which the reader leaves as written.
unsigned CharsetFaults(std::string_view strValue, const EightBitCharset* pCharset) {
    if (!pCharset) return 0;
    unsigned nFaults = 0;
    for (std::size_t i = 0; i < strValue.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(strValue[i]);
        if (ch >= 0x80 && pCharset->IsKnown() && !pCharset->CodePointOf(ch)) nFaults |= kNotInCharset;
        if (ch != '&') continue;
        const CharacterReference reference = FindCharacterReference(strValue, i);
        const char32_t nCodePoint = reference.nCodePoint;
        if (reference.nLength && nCodePoint >= 0x80 && (nCodePoint < 0xD800 || nCodePoint > 0xDFFF) &&
            !pCharset->ByteOf(nCodePoint))
            nFaults |= kUnheldReference;
    }
    return nFaults;
}

// The bytes that end a field or a line in the comma text and the CSV form.
unsigned LineFaults(std::string_view strValue, bool bCommaSplits, bool bQuoteSplits, const EightBitCharset* pCharset) {
    unsigned nFaults = CharsetFaults(strValue, pCharset);
    for (char ch : strValue) {
        if (static_cast<unsigned char>(ch) > ',') continue;  // letters and digits, most bytes
        if (ch == '\r')
            nFaults |= kCarriageReturn;
        else if (ch == '\n')
            nFaults |= kLineFeed;
        else if (ch == ',' && bCommaSplits)
            nFaults |= kComma;
        else if (ch == '"' && bQuoteSplits)
            nFaults |= kDoubleQuote;
    }
    return nFaults;
}

bool IsXmlCharacter(char32_t nCodePoint) {
    return nCodePoint == 0x9 || nCodePoint == 0xA || nCodePoint == 0xD ||
           (nCodePoint >= 0x20 && nCodePoint <= 0xD7FF) || (nCodePoint >= 0xE000 && nCodePoint <= 0xFFFD) ||
           (nCodePoint >= 0x10000 && nCodePoint <= 0x10FFFF);
}

// The character a passed-through "&#x...;" reference names; 0 when none.
char32_t ReferencedCodePoint(std::string_view strReference) {
    char32_t nCodePoint = 0;
    for (char ch : strReference.substr(3, strReference.size() - 4)) {
        const unsigned nDigit = ch <= '9' ? unsigned(ch - '0') : unsigned((ch | 0x20) - 'a' + 10);
        nCodePoint = nCodePoint * 16 + nDigit;
        if (nCodePoint > 0x10FFFF) return 0;  // no character, however many digits follow
    }
    return nCodePoint;
}

// What the printed document would hold that XML 1.0 does not allow or that
// its readers would read as something else. The printer writes bytes below
// 0x20 as references, which tab, CR and LF may be and the others may not, and
// passes hexadecimal references through, so a reader sees the character where
// the value holds the reference's text. Values are UTF-8; converted from
// pCharset when given, where U+FFFD stands for a byte without a character.
unsigned XmlFaults(std::string_view strValue, const EightBitCharset* pCharset) {
    unsigned nFaults = 0;
    for (std::size_t i = 0; i < strValue.size();) {
        const unsigned char ch = static_cast<unsigned char>(strValue[i]);
        if (ch < 0x20) {
            if (ch != '\t' && ch != '\n' && ch != '\r') nFaults |= kXmlDisallowed;
            ++i;
        } else if (ch == '&') {
            const std::size_t nLength = PassedThroughReferenceLength(strValue, i);
            if (nLength)
                nFaults |=
                    IsXmlCharacter(ReferencedCodePoint(strValue.substr(i, nLength))) ? kReferenceText : kXmlDisallowed;
            i += nLength ? nLength : 1;
        } else if (ch < 0x80) {
            ++i;
        } else {
            const char32_t nCodePoint = DecodeUtf8(strValue, i);
            if (nCodePoint == kInvalidUtf8)
                nFaults |= kNotUtf8;
            else if (nCodePoint == U'\uFFFD' && pCharset)
                nFaults |= kNotInCharset;
            else if (!IsXmlCharacter(nCodePoint))
                nFaults |= kXmlDisallowed;
        }
    }
    return nFaults;
}

std::string FaultWords(unsigned nFault, const EightBitCharset* pCharset) {
    switch (nFault) {
        case kComma:
            return "a comma";
        case kCarriageReturn:
            return "a carriage return";
        case kLineFeed:
            return "a line feed";
        case kDoubleQuote:
            return "a double quote";
        case kXmlDisallowed:
            return "a character XML does not allow";
        case kNotUtf8:
            return "bytes that are not UTF-8";
        case kLeadingQuote:
            return "a double quote at its start";
        case kReferenceText:
            return "the text of a character reference";
        case kUnheldReference:
            return "a character reference that " + (pCharset ? pCharset->Name() : std::string("its set")) +
                   " has no character for";
        default:
            if (pCharset && pCharset->IsKnown()) return "a byte that " + pCharset->Name() + " has no character for";
            return "a byte of " + (pCharset ? pCharset->Name() : std::string("an unknown character set")) +
                   ", which cannot be converted to UTF-8";
    }
}

// An optional minus sign, digits, and at most one decimal point with digits after it.
bool IsPlainDecimal(std::string_view strValue) {
    std::size_t i = 0;
    if (i < strValue.size() && strValue[i] == '-') ++i;
    const auto skipDigits = [&]() {
        const std::size_t nStart = i;
        while (i < strValue.size() && strValue[i] >= '0' && strValue[i] <= '9') ++i;
        return i > nStart;
    };
    if (!skipDigits()) return false;
    if (i < strValue.size() && strValue[i] == '.') {
        ++i;
        if (!skipDigits()) return false;
    }
    return i == strValue.size();
}

// Collects the reasons of one row.
class Reasons {
public:
    // pCharset names the report's set in the words; values are shown
    // converted from pShownFrom.
    Reasons(const EightBitCharset* pCharset, const EightBitCharset* pShownFrom)
        : m_pCharset(pCharset), m_pShownFrom(pShownFrom) {}

    void Add(const std::string& strReason) {
        if (!m_strText.empty()) m_strText += "; ";
        m_strText += strReason;
    }
    // "the description holds a line feed and a double quote"
    void AddFaults(const char* pszField, unsigned nFaults) {
        if (!nFaults) return;
        std::string strReason = std::string("the ") + pszField + " holds ";
        bool bFirst = true;
        for (unsigned nFault = 1; nFault <= nFaults; nFault <<= 1) {
            if (!(nFaults & nFault)) continue;
            if (!bFirst) strReason += (nFaults & ~((nFault << 1) - 1)) ? ", " : " and ";
            strReason += FaultWords(nFault, m_pCharset);
            bFirst = false;
        }
        Add(strReason);
    }
    void RequireValue(const char* pszField, const std::string& strValue) {
        if (strValue.empty()) Add(std::string("the ") + pszField + " is empty");
    }
    // A number carries in every form, so nothing else is said about it.
    void RequireNumber(const char* pszField, const std::string& strValue, bool bMayBeEmpty) {
        if (strValue.empty()) {
            if (!bMayBeEmpty) RequireValue(pszField, strValue);
        } else if (!IsPlainDecimal(strValue)) {
            Add(std::string("the ") + pszField + " \"" + ShownValue(strValue, m_pShownFrom) + "\" is not a number");
        }
    }
    std::string Text() { return std::move(m_strText); }

private:
    const EightBitCharset* m_pCharset;
    const EightBitCharset* m_pShownFrom;
    std::string m_strText;
};

std::string CheckTextLine(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(pCharset, pCharset);
    reasons.RequireValue("item code", row.strItemCode);
    // A CSV reader takes a field that opens with a double quote as quoted,
    // running on past the comma and the line end to the next quote.
    const unsigned nLeadingQuote = !row.strItemCode.empty() && row.strItemCode[0] == '"' ? unsigned(kLeadingQuote) : 0u;
    reasons.AddFaults("item code", LineFaults(row.strItemCode, true, false, pCharset) | nLeadingQuote);
    reasons.RequireNumber("amount", row.strAmount, false);
    return reasons.Text();
}

std::string CheckCsvLine(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(pCharset, pCharset);
    const auto addFaults = [&reasons, pCharset](const char* pszField, const std::string& strValue) {
        reasons.AddFaults(pszField, LineFaults(strValue, false, true, pCharset));
    };
    addFaults("order code", row.strOrderCode);
    addFaults("description", row.strDescription);
    addFaults("unit code", row.strUnitCode);
    reasons.RequireNumber("amount", row.strAmount, false);
    reasons.RequireNumber("unit price", row.strUnitPrice, true);
    reasons.RequireValue("item code", row.strItemCode);
    // Written as ="...", which a CSV reader takes as a field without quotes:
    // a comma ends it too.
    reasons.AddFaults("item code", LineFaults(row.strItemCode, true, true, pCharset));
    addFaults("customer description", row.strCustomerDescription);
    return reasons.Text();
}

std::string CheckXmlItem(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(pCharset, nullptr);
    reasons.RequireValue("item code", row.strItemCode);
    reasons.AddFaults("item code", XmlFaults(row.strItemCode, pCharset));
    reasons.AddFaults("order code", XmlFaults(row.strOrderCode, pCharset));
    reasons.RequireNumber("amount", row.strAmount, false);
    return reasons.Text();
}

}  // namespace

std::string CheckPriceRow(PriceFileKind kind, const PriceRow& row, const EightBitCharset* pCharset) {
    if (kind == PriceFileKind::KIND_A006) return CheckTextLine(row, pCharset);
    if (kind == PriceFileKind::KIND_A005_A021) return CheckCsvLine(row, pCharset);
    if (IsXmlKind(kind)) return CheckXmlItem(row, pCharset);
    return {};
}

}  // namespace tarvex
