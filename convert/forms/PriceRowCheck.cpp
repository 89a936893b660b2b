#include "forms/PriceRowCheck.h"

#include "forms/XmlPrinter.h"
#include "text/CharacterReference.h"
#include "text/EightBitCharset.h"
#include "text/ShownValue.h"
#include "text/Utf8.h"

#include <array>
#include <cstdint>

namespace tarvex {
namespace {

// The classes of what a value may hold that a form cannot carry or that its
// readers would misread; one bit each, told in this order.
struct Fault {
    enum : unsigned {
        Comma = 1u << 0,
        CarriageReturn = 1u << 1,
        LineFeed = 1u << 2,
        DoubleQuote = 1u << 3,
        XmlDisallowed = 1u << 4,
        NotUtf8 = 1u << 5,
        NotInCharset = 1u << 6,
        LeadingQuote = 1u << 7,
        ReferenceText = 1u << 8,
        UnheldReference = 1u << 9,
        LineSeparator = 1u << 10,
        ReferenceToNoCharacter = 1u << 11,
        NotAReference = 1u << 12,
    };
};

// Where a form holds a class against a value it writes.
enum class Flagged : unsigned char {
    Never,
    InItemCode,    // only in the item code, which the forms write bare or as ="..."
    InEveryValue,  // in every value the form writes (numbers are held to being numbers instead)
};

// One rule per class for every form: whether it makes the row an error row,
// and what the file holds for it. The comma text writes the item code and the
// amount, the CSV form seven values, the XML form the item code, the order
// code, the receiving-unit flag and the amount.
struct ClassRule {
    unsigned nFault;       // one bit of Fault
    const char* pszWords;  // null: the words name the report's set
    Flagged text, csv, xml;
    const char* pszWritten;  // what the forms write for it
};

constexpr ClassRule kClassRules[] = {
    {Fault::Comma, "a comma", Flagged::InItemCode, Flagged::InItemCode, Flagged::Never, "as it is"},
    {Fault::CarriageReturn, "a carriage return", Flagged::InEveryValue, Flagged::InEveryValue, Flagged::Never,
     "as it is (XML: &#x0D;)"},
    {Fault::LineFeed, "a line feed", Flagged::InEveryValue, Flagged::InEveryValue, Flagged::Never,
     "CR LF in the text forms (XML: &#x0A;)"},
    {Fault::DoubleQuote, "a double quote", Flagged::Never, Flagged::InEveryValue, Flagged::Never,
     "as it is (XML: &quot;)"},
    {Fault::LeadingQuote, "a double quote at its start", Flagged::InItemCode, Flagged::Never, Flagged::Never,
     "as it is"},
    // Control characters below 0x20 but TAB, LF and CR, raw or referenced, a
    // raw VT or FF (read as a blank), and U+FFFE and U+FFFF as raw UTF-8.
    {Fault::XmlDisallowed, "a character XML does not allow", Flagged::InEveryValue, Flagged::InEveryValue,
     Flagged::InEveryValue, "as it is (XML: &#xHH;); VT and FF as a blank"},
    // U+0085, U+2028 and U+2029 (and a byte that is one of them in the
    // report's set): line ends to a reader that splits lines.
    {Fault::LineSeparator, "a line separator", Flagged::InEveryValue, Flagged::InEveryValue, Flagged::Never,
     "as it is"},
    // In a report read as UTF-8 (declared, by default or by its mark).
    {Fault::NotUtf8, "bytes that are not UTF-8", Flagged::InEveryValue, Flagged::InEveryValue, Flagged::InEveryValue,
     "U+FFFD for each such byte"},
    {Fault::NotInCharset, nullptr, Flagged::InEveryValue, Flagged::InEveryValue, Flagged::InEveryValue,
     "as it is (XML: U+FFFD)"},
    // A reference to a character the report's set lacks, in the set's forms.
    {Fault::UnheldReference, nullptr, Flagged::InEveryValue, Flagged::InEveryValue, Flagged::Never, "as written"},
    // "&#0;", "&#xD800;", "&#56320;", "&#x110000;", "&#xFFFE;", in any base.
    {Fault::ReferenceToNoCharacter, "a reference that names no character", Flagged::InEveryValue, Flagged::InEveryValue,
     Flagged::InEveryValue, "as written (XML: hexadecimal ones as written, decimal ones as &amp;#...)"},
    // "&eacute;", "&#65" without its ';', "&#X41;".
    {Fault::NotAReference, "a reference that is not XML", Flagged::InEveryValue, Flagged::InEveryValue,
     Flagged::InEveryValue, "as written (XML: &amp;...)"},
    // Text such as "&#x41;", which the printer passes through as a reference.
    {Fault::ReferenceText, "the text of a character reference", Flagged::Never, Flagged::Never, Flagged::InEveryValue,
     "as written"},
};

enum class Form { Text, Csv, Xml };

constexpr Flagged FlaggedIn(const ClassRule& rule, Form form) {
    return form == Form::Text ? rule.text : form == Form::Csv ? rule.csv : rule.xml;
}

// The classes a form holds against its item code, or against its other values.
struct FormMasks {
    unsigned nItemCode = 0;
    unsigned nOtherValues = 0;
};

constexpr FormMasks MasksOf(Form form) {
    FormMasks masks;
    for (const ClassRule& rule : kClassRules) {
        const Flagged flagged = FlaggedIn(rule, form);
        if (flagged != Flagged::Never) masks.nItemCode |= rule.nFault;
        if (flagged == Flagged::InEveryValue) masks.nOtherValues |= rule.nFault;
    }
    return masks;
}

constexpr FormMasks kTextMasks = MasksOf(Form::Text);
constexpr FormMasks kCsvMasks = MasksOf(Form::Csv);
constexpr FormMasks kXmlMasks = MasksOf(Form::Xml);

// Marks in the byte table for bytes that need a closer look.
constexpr std::uint16_t kMarkAmpersand = 1u << 14;
constexpr std::uint16_t kMarkNotAscii = 1u << 15;

// The class of each byte on its own: 0 for letters, digits and most
// punctuation, so that a plain value costs one lookup a byte.
constexpr std::array<std::uint16_t, 256> MakeByteClasses() {
    std::array<std::uint16_t, 256> classes{};
    for (unsigned ch = 0; ch < 0x20; ++ch) classes[ch] = Fault::XmlDisallowed;
    classes['\t'] = 0;
    classes['\r'] = Fault::CarriageReturn;
    classes['\n'] = Fault::LineFeed;
    classes[','] = Fault::Comma;
    classes['"'] = Fault::DoubleQuote;
    classes['&'] = kMarkAmpersand;
    for (unsigned ch = 0x80; ch < 0x100; ++ch) classes[ch] = kMarkNotAscii;
    return classes;
}

constexpr std::array<std::uint16_t, 256> kByteClasses = MakeByteClasses();
static_assert(Fault::NotAReference < kMarkAmpersand, "the marks lie above every class");

bool IsLineSeparator(char32_t nCodePoint) { return nCodePoint == 0x85 || nCodePoint == 0x2028 || nCodePoint == 0x2029; }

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

// How a form's values are encoded: the report's 8-bit set (the text and CSV
// forms of an 8-bit report), or UTF-8, converted from pCharset when given
// (the XML forms; U+FFFD then stands for a byte the set has no character for).
struct ValueEncoding {
    Form form;
    const EightBitCharset* pCharset;
    bool bEightBit;
};

// What the character that starts at i holds, and how far it reaches.
unsigned NotAsciiFaults(std::string_view strValue, std::size_t& i, const ValueEncoding& encoding) {
    if (encoding.bEightBit) {
        const char32_t nCodePoint = encoding.pCharset->CodePointOf(static_cast<unsigned char>(strValue[i++]));
        if (!nCodePoint) return Fault::NotInCharset;
        return IsLineSeparator(nCodePoint) ? Fault::LineSeparator : 0u;
    }
    const char32_t nCodePoint = DecodeUtf8(strValue, i);
    if (nCodePoint == kInvalidUtf8) return Fault::NotUtf8;
    if (nCodePoint == U'\uFFFD' && encoding.pCharset) return Fault::NotInCharset;
    if (!IsXmlCharacter(nCodePoint)) return Fault::XmlDisallowed;
    return IsLineSeparator(nCodePoint) ? Fault::LineSeparator : 0u;
}

// What the text from the '&' at i holds as reference text, and how far it reaches.
unsigned AmpersandFaults(std::string_view strValue, std::size_t& i, const ValueEncoding& encoding) {
    if (encoding.form == Form::Xml) {
        // The printer passes "&#x...;" through: a reader sees the character.
        const std::size_t nLength = PassedThroughReferenceLength(strValue, i);
        if (!nLength) {
            ++i;
            return 0;
        }
        const char32_t nCodePoint = ReferencedCodePoint(strValue.substr(i, nLength));
        i += nLength;
        if (nCodePoint == 0 || nCodePoint == 0xFFFE || nCodePoint == 0xFFFF ||
            (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
            return Fault::ReferenceToNoCharacter;
        return IsXmlCharacter(nCodePoint) ? Fault::ReferenceText : Fault::XmlDisallowed;
    }
    // In the report's set, the reader leaves a reference to a character the
    // set lacks as written.
    const CharacterReference reference = FindCharacterReference(strValue, i);
    ++i;
    if (!encoding.bEightBit || !reference.nLength) return 0;
    const char32_t nCodePoint = reference.nCodePoint;
    if (nCodePoint >= 0x80 && (nCodePoint < 0xD800 || nCodePoint > 0xDFFF) && nCodePoint != 0xFFFE &&
        nCodePoint != 0xFFFF && !encoding.pCharset->ByteOf(nCodePoint))
        return Fault::UnheldReference;
    return 0;
}

// Every class a value holds, before the form's rule says which count.
unsigned ValueFaults(std::string_view strValue, const ValueEncoding& encoding) {
    unsigned nFaults = 0;
    for (std::size_t i = 0; i < strValue.size();) {
        const unsigned char ch = static_cast<unsigned char>(strValue[i]);
        // Digits, letters and the punctuation from '-' up to DEL, nearly every
        // byte, in one comparison; the table for the rest.
        if (static_cast<unsigned char>(ch - '-') <= 0x7F - '-') {
            ++i;
            continue;
        }
        const unsigned nClass = kByteClasses[ch];
        if (!nClass) {
            ++i;
        } else if (nClass == kMarkNotAscii) {
            nFaults |= NotAsciiFaults(strValue, i, encoding);
        } else if (nClass == kMarkAmpersand) {
            nFaults |= AmpersandFaults(strValue, i, encoding);
        } else {
            nFaults |= nClass;
            ++i;
        }
    }
    return nFaults;
}

// The classes of what the reader could not give as meant.
unsigned ReadFaults(std::uint8_t nReadFaults) {
    unsigned nFaults = 0;
    if (nReadFaults & kReadReferenceToNoCharacter) nFaults |= Fault::ReferenceToNoCharacter;
    if (nReadFaults & kReadNotAReference) nFaults |= Fault::NotAReference;
    if (nReadFaults & kReadControlAsWhiteSpace) nFaults |= Fault::XmlDisallowed;
    return nFaults;
}

std::string FaultWords(unsigned nFault, const EightBitCharset* pCharset) {
    if (nFault == Fault::UnheldReference)
        return "a character reference that " + (pCharset ? pCharset->Name() : std::string("its set")) +
               " has no character for";
    if (nFault == Fault::NotInCharset)
        return "a byte that " + (pCharset ? pCharset->Name() : std::string("its set")) + " has no character for";
    for (const ClassRule& rule : kClassRules)
        if (rule.nFault == nFault && rule.pszWords) return rule.pszWords;
    return "a character it cannot carry";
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

// Collects the reasons of one row of one form.
class Reasons {
public:
    Reasons(const PriceRow& row, Form form, const EightBitCharset* pCharset)
        : m_row(row),
          m_masks(form == Form::Text  ? kTextMasks
                  : form == Form::Csv ? kCsvMasks
                                      : kXmlMasks),
          m_encoding{form, pCharset, pCharset && form != Form::Xml},
          m_pShownFrom(form == Form::Xml ? nullptr : pCharset) {}

    void Add(const std::string& strReason) {
        if (!m_strText.empty()) m_strText += "; ";
        m_strText += strReason;
    }
    // "the description holds a line feed and a double quote"
    void AddFaults(const char* pszField, unsigned nFaults) {
        if (!nFaults) return;
        std::string strReason = std::string("the ") + pszField + " holds ";
        bool bFirst = true;
        for (unsigned nFault = 1; nFault <= nFaults && nFault; nFault <<= 1) {
            if (!(nFaults & nFault)) continue;
            if (!bFirst) strReason += (nFaults & ~((nFault << 1) - 1)) ? ", " : " and ";
            strReason += FaultWords(nFault, m_encoding.pCharset);
            bFirst = false;
        }
        Add(strReason);
    }
    // A value the form writes as text; the item code may have classes of its own.
    template <std::string PriceRow::*pField>
    void CheckText(const char* pszField, unsigned nExtraFaults = 0) {
        constexpr bool bItemCode = pField == &PriceRow::strItemCode;
        const std::string& strValue = m_row.*pField;
        const unsigned nFaults = ValueFaults(strValue, m_encoding) | ReadFaultsOf<pField>() | nExtraFaults;
        AddFaults(pszField, nFaults & (bItemCode ? m_masks.nItemCode : m_masks.nOtherValues));
    }
    void RequireValue(const char* pszField, const std::string& strValue) {
        if (strValue.empty()) Add(std::string("the ") + pszField + " is empty");
    }
    // A number carries in every form, so nothing else is said about it but
    // what the reader could not read as meant.
    template <std::string PriceRow::*pField>
    void RequireNumber(const char* pszField, bool bMayBeEmpty) {
        const std::string& strValue = m_row.*pField;
        if (strValue.empty()) {
            if (!bMayBeEmpty) RequireValue(pszField, strValue);
        } else if (!IsPlainDecimal(strValue)) {
            Add(std::string("the ") + pszField + " \"" + ShownValue(strValue, m_pShownFrom) + "\" is not a number");
        } else {
            AddFaults(pszField, ReadFaultsOf<pField>() & m_masks.nOtherValues);
        }
    }
    std::string Text() { return std::move(m_strText); }

private:
    template <std::string PriceRow::*pField>
    unsigned ReadFaultsOf() const {
        constexpr std::size_t nField = PriceRowFieldIndex(pField);
        const std::uint8_t nReadFaults = m_row.readFaults[nField];
        return nReadFaults ? ReadFaults(nReadFaults) : 0u;
    }

    const PriceRow& m_row;
    FormMasks m_masks;
    ValueEncoding m_encoding;
    const EightBitCharset* m_pShownFrom;  // values are shown converted from it
    std::string m_strText;
};

std::string CheckTextLine(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(row, Form::Text, pCharset);
    reasons.RequireValue("item code", row.strItemCode);
    // A CSV reader takes a field that opens with a double quote as quoted,
    // running on past the comma and the line end to the next quote.
    const unsigned nLeadingQuote =
        !row.strItemCode.empty() && row.strItemCode[0] == '"' ? unsigned(Fault::LeadingQuote) : 0u;
    reasons.CheckText<&PriceRow::strItemCode>("item code", nLeadingQuote);
    reasons.RequireNumber<&PriceRow::strAmount>("amount", false);
    return reasons.Text();
}

std::string CheckCsvLine(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(row, Form::Csv, pCharset);
    reasons.CheckText<&PriceRow::strOrderCode>("order code");
    reasons.CheckText<&PriceRow::strDescription>("description");
    reasons.CheckText<&PriceRow::strUnitCode>("unit code");
    reasons.RequireNumber<&PriceRow::strAmount>("amount", false);
    reasons.RequireNumber<&PriceRow::strUnitPrice>("unit price", true);
    reasons.RequireValue("item code", row.strItemCode);
    // Written as ="...", which a CSV reader takes as a field without quotes:
    // a comma ends it too.
    reasons.CheckText<&PriceRow::strItemCode>("item code");
    reasons.CheckText<&PriceRow::strCustomerDescription>("customer description");
    return reasons.Text();
}

std::string CheckXmlItem(const PriceRow& row, const EightBitCharset* pCharset) {
    Reasons reasons(row, Form::Xml, pCharset);
    reasons.RequireValue("item code", row.strItemCode);
    reasons.CheckText<&PriceRow::strItemCode>("item code");
    reasons.CheckText<&PriceRow::strOrderCode>("order code");
    reasons.RequireNumber<&PriceRow::strAmount>("amount", false);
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
