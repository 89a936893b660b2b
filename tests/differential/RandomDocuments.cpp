/*
 * Turns a seed into random test input of two kinds: the bytes of an XML report, and a script of
 * steps for building a document through a writer. Both draw from one Rng in sequence, so adding,
 * removing or moving a single draw changes everything that follows for that seed. The report is
 * written straight into one growing buffer, and the encoding chosen first limits which raw bytes
 * and character references may come later. The script is built beside a record of each element's
 * depth, so that every step targets an element that already exists.
 */
#include "RandomDocuments.h"

#include <cstdio>

namespace tarvex::test {

// The state moves on by a fixed step and only the returned value is mixed, so any seed works, zero
// included. The arithmetic relies on unsigned 64-bit wrap-around.
std::uint64_t Rng::Next() {
    std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Backslashes are doubled to keep the output unambiguous: a line feed shows as \x0A, while those
// four characters in the input show as \\x0A.
std::string Printable(const std::string& strBytes) {
    std::string strOut;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative, would
    // count as control characters and would print as more than two hex digits.
    for (unsigned char ch : strBytes) {
        if (ch == '\\') {
            strOut += "\\\\";
        } else if (ch < 0x20 || ch >= 0x7F) {
            char szHex[8];
            std::snprintf(szHex, sizeof szHex, "\\x%02X", ch);
            strOut += szHex;
        } else {
            strOut += static_cast<char>(ch);
        }
    }
    return strOut;
}

namespace {

// ---------------------------------------------------------------------------
// Reports

const char* const kReportNames[] = {
    "FormattedAreaPair",
    "FormattedArea",
    "FormattedSections",
    "FormattedSection",
    "FormattedReportObjects",
    "FormattedReportObject",
    "ObjectName",
    "Value",
    "TextValue",
    "FormattedValue",
};
// Between them these names use the underscore, dot, colon, hyphen and digits that XML allows in
// names.
const char* const kOtherNames[] = {"x", "_u", "a.b", "ns:tag", "item-2", "Z9", "r_1.v-2:w"};
const char* const kWords[] = {"707", "12.50", "cusprdnum1", "num11", "CHICKEN", "WINGS", "Hot", "x", ";", "#",
                              "=",   "/",     "]",          ">",     "\"",      "'",     "a;b", "-", "--"};
// Raw UTF-8 text; U+FEFF and the non-characters U+FFFE and U+FFFF are left out
// on purpose (see the differential test).
const char* const kUtf8Words[] = {"caf\xC3\xA9",      "\xC3\xBC", "\xE2\x82\xAC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                  "\xF0\x9D\x84\x9E", "\xC2\xA0", "\xE2\x80\x94", "\xC3\x85ngstr\xC3\xB6m"};
// The bytes from 0x80 up stand alone here and are not UTF-8 by themselves, so AppendTextPiece
// picks these only under a Latin1 declaration.
const char* const kLatin1Words[] = {"caf\xE9",        "\xFC", "\xA0",
                                    "\260C",  // degrees C: an octal escape, as C is a hex digit
                                    "\xC5ngstr\xF6m", "\xFF"};
const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
// Blank, tab, line feed and carriage return as references, in decimal and in hex, with both letter
// cases and leading zeros.
const char* const kWhiteSpaceReferences[] = {"&#x20;", "&#32;", "&#9;",  "&#x9;", "&#xA;",
                                             "&#10;",  "&#xa;", "&#xD;", "&#13;", "&#x0020;"};

// Serves for one report only: Generate moves the buffer out, and the doctype flag is never reset.
class ReportWriter {
public:
    explicit ReportWriter(std::uint64_t nSeed) : m_rng(nSeed) {}

    GeneratedReport Generate() {
        GeneratedReport report;
        // The bound must equal the number of Declaration values; a new enumerator is not drawn
        // until it is raised. This draw comes first because the prolog, the text and the names all
        // depend on it.
        report.declaration = static_cast<Declaration>(m_rng.Below(5));
        m_declaration = report.declaration;
        AppendProlog();
        // Up to two nodes stand before the root and at most one after it. Exactly one
        // AppendElement call at depth 0 lies between, as XML allows a single root.
        AppendMisc(m_rng.Below(3), true);
        AppendElement(0, m_rng.Percent(50) ? "FormattedReport" : m_rng.Pick(kOtherNames));
        AppendMisc(m_rng.Below(2), false);
        if (m_rng.Percent(50)) AppendRawWhiteSpace(false);
        report.strBytes = std::move(m_out);
        return report;
    }

private:
    // Must run while the buffer is empty: a byte-order mark or an XML declaration counts only at
    // the very start.
    void AppendProlog() {
        switch (m_declaration) {
            case Declaration::None:
                break;
            case Declaration::VersionOnly:
                m_out += m_rng.Percent(50) ? "<?xml version=\"1.0\"?>" : "<?xml version='1.0' standalone=\"yes\" ?>";
                break;
            case Declaration::Utf8: {
                static const char* const kNames[] = {"UTF-8", "utf-8", "Utf-8", "UTF8"};
                m_out += "<?xml version=\"1.0\" encoding=\"";
                m_out += m_rng.Pick(kNames);
                m_out += m_rng.Percent(50) ? "\"?>" : "\" ?>";
                break;
            }
            case Declaration::Latin1:
                m_out += m_rng.Percent(50) ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                           : "<?xml version=\"1.0\" encoding='iso-8859-1' standalone='no'?>";
                break;
            case Declaration::ByteOrderMark:
                m_out += "\xEF\xBB\xBF";
                if (m_rng.Percent(60)) m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
                break;
        }
        // With no declaration, white space may open the document, since nothing after it has to be
        // first.
        if (m_declaration != Declaration::None || m_rng.Percent(30)) AppendRawWhiteSpace(false);
    }

    // Nodes beside the root element: comments, processing instructions, a doctype.
    void AppendMisc(std::size_t nCount, bool bBeforeRoot) {
        for (std::size_t i = 0; i < nCount; ++i) {
            // The smaller bound after the root leaves out the default case, because a doctype may
            // only come before the root.
            switch (m_rng.Below(bBeforeRoot ? 3 : 2)) {
                case 0:
                    AppendComment();
                    break;
                case 1:
                    AppendProcessingInstruction();
                    break;
                default:
                    // A second doctype would not be well-formed, so a repeated draw adds nothing
                    // and fewer than nCount nodes may appear.
                    if (!m_bDoctype) m_out += "<!DOCTYPE FormattedReport>";
                    m_bDoctype = true;
                    break;
            }
            if (m_rng.Percent(70)) AppendRawWhiteSpace(false);
        }
    }

    // Between tags only blanks, tabs and line breaks: that is XML's white space.
    void AppendRawWhiteSpace(bool bInText) {
        static const char* const kMarkupSpace[] = {" ", "  ", "\t", "\n", "\r\n", "\r", "\n    "};
        static const char* const kTextSpace[] = {" ", "  ", "\t", "\n", "\r\n", "\r", " \t \n ", "\v", "\f"};
        const std::size_t nRuns = 1 + m_rng.Below(3);
        // Runs are drawn separately, so a lone "\r" may be followed by "\n" and become a CR LF
        // pair.
        for (std::size_t i = 0; i < nRuns; ++i) m_out += bInText ? m_rng.Pick(kTextSpace) : m_rng.Pick(kMarkupSpace);
    }

    void AppendComment() {
        // None of these texts holds "--" or ends in a hyphen, as XML forbids both inside a
        // comment.
        static const char* const kTexts[] = {"", " note ", "c", " <b>x</b> & \"' ", "\n  a - b\r\n", "\t"};
        m_out += "<!--";
        m_out += m_rng.Pick(kTexts);
        m_out += "-->";
    }

    void AppendProcessingInstruction() {
        static const char* const kTargets[] = {"pi", "report-meta", "Engine", "p_1"};
        m_out += "<?";
        m_out += m_rng.Pick(kTargets);
        // The data starts with a blank, which separates it from the target.
        if (m_rng.Percent(70)) m_out += m_rng.Percent(50) ? " v=\"1\"" : " some data ";
        m_out += "?>";
    }

    // Without a declaration the code point is 0x20 to 0x7E, and under Latin1 it is 0x20 to 0xFF.
    // Otherwise one of five half-open ranges is picked first and then a point in it, so the small
    // ASCII range comes up as often as the huge one above 0xFFFF. The gaps leave out the
    // surrogates and U+FFFE and U+FFFF.
    void AppendCharacterReference() {
        std::uint32_t nCodePoint = 0;
        switch (m_declaration) {
            case Declaration::None:
                nCodePoint = 0x20 + static_cast<std::uint32_t>(m_rng.Below(0x5F));
                break;
            case Declaration::Latin1:
                nCodePoint = 0x20 + static_cast<std::uint32_t>(m_rng.Below(0xE0));
                break;
            default: {
                static const std::uint32_t kRanges[][2] = {
                    {0x20, 0x7F}, {0x80, 0x800}, {0x800, 0xD800}, {0xE000, 0xFFFE}, {0x10000, 0x110000}};
                const auto& range = m_rng.Pick(kRanges);
                nCodePoint = range[0] + static_cast<std::uint32_t>(m_rng.Below(range[1] - range[0]));
                break;
            }
        }
        // The longest result is "&#001114111;", 12 characters and the terminator, so the buffer
        // has room to spare.
        char szReference[24];
        if (m_rng.Percent(50)) {
            std::snprintf(szReference, sizeof szReference, "&#%s%u;", m_rng.Percent(20) ? "00" : "", nCodePoint);
        } else {
            std::snprintf(szReference, sizeof szReference, m_rng.Percent(50) ? "&#x%s%X;" : "&#x%s%x;",
                          m_rng.Percent(20) ? "0" : "", nCodePoint);
        }
        m_out += szReference;
    }

    // Plain words and raw non-ASCII words each take two of the eight draws; entities, character
    // references, white space references and raw white space take one each.
    void AppendTextPiece() {
        switch (m_rng.Below(8)) {
            case 0:
            case 1:
                m_out += m_rng.Pick(kWords);
                break;
            case 2:
                m_out += m_rng.Pick(kEntities);
                break;
            case 3:
                AppendCharacterReference();
                break;
            case 4:
                m_out += m_rng.Pick(kWhiteSpaceReferences);
                break;
            case 5:
                AppendRawWhiteSpace(true);
                break;
            default:
                m_out += m_declaration == Declaration::Latin1 ? m_rng.Pick(kLatin1Words) : m_rng.Pick(kUtf8Words);
                break;
        }
    }

    void AppendText() {
        if (m_rng.Percent(40)) AppendRawWhiteSpace(true);
        // There is always at least one piece and no piece is empty, so a text is never empty.
        const std::size_t nPieces = 1 + m_rng.Below(8);
        for (std::size_t i = 0; i < nPieces; ++i) AppendTextPiece();
        if (m_rng.Percent(40)) AppendRawWhiteSpace(true);
    }

    void AppendCdata() {
        static const char* const kPieces[] = {" ", "\t", "\n", "\r\n", "x", "&amp;", "<b>", "]]", "]", ">", "\"'"};
        m_out += "<![CDATA[";
        const std::size_t nPieces = m_rng.Below(6);
        for (std::size_t i = 0; i < nPieces; ++i) {
            // The test below looks at the end of the buffer, not at the previous piece, so it also
            // catches two single "]" pieces in a row.
            const std::string strPiece = m_rng.Pick(kPieces);
            // "]]" followed by ">" would end the section early.
            if (strPiece == ">" && m_out.size() >= 2 && m_out.compare(m_out.size() - 2, 2, "]]") == 0) continue;
            m_out += strPiece;
        }
        m_out += "]]>";
    }

    // The values hold no raw quotes of their own, so either quote character can enclose them.
    void AppendAttributes() {
        static const char* const kAttributeNames[] = {"Level",         "Type",      "xsi:type", "FieldName",
                                                      "SectionNumber", "xmlns:xsi", "a-b",      "_c"};
        static const char* const kValues[] = {"0",     "Group",  "CTFormattedField", "{@district_info}",
                                              "",      "a b",    "&quot;x&quot;",    "it&apos;s",
                                              "&amp;", "&#x41;", " sp  aced "};
        const std::size_t nAttributes = m_rng.Below(4);
        // The size of this array, the bound of the name draw and the number of names must stay
        // equal. A repeated name is skipped, so an element may get fewer attributes than were
        // drawn.
        bool bUsed[8] = {};
        for (std::size_t i = 0; i < nAttributes; ++i) {
            const std::size_t nName = m_rng.Below(8);
            if (bUsed[nName]) continue;  // duplicate attributes are not well-formed
            bUsed[nName] = true;
            m_out += m_rng.Percent(80) ? " " : "\n  ";
            m_out += kAttributeNames[nName];
            m_out += m_rng.Percent(85) ? "=" : " = ";
            const char chQuote = m_rng.Percent(70) ? '"' : '\'';
            m_out += chQuote;
            m_out += m_rng.Pick(kValues);
            // Adds the quote character that does not enclose the value, which may stand there
            // unescaped.
            if (m_rng.Percent(20)) m_out += chQuote == '"' ? "'" : "\"";
            m_out += chQuote;
        }
        if (m_rng.Percent(10)) m_out += ' ';
    }

    void AppendElement(int nDepth, const std::string& strName) {
        m_out += '<';
        m_out += strName;
        AppendAttributes();
        // A few childless elements in short form; the rest hold a mix of nodes.
        if (m_rng.Percent(12)) {
            m_out += m_rng.Percent(50) ? "/>" : " />";
            return;
        }
        m_out += '>';
        // Gives two to seven items above depth 3, none to five from there to depth 5, and none to
        // two from depth 6 on. Depth has no hard limit, but four kinds in ten are elements, so a
        // deep element has fewer than one child on average and the recursion dies out.
        const std::size_t nItems = nDepth >= 6 ? m_rng.Below(3) : (nDepth < 3 ? 2 : 0) + m_rng.Below(6);
        bool bLastWasText = false;
        for (std::size_t i = 0; i < nItems; ++i) {
            std::size_t nKind = m_rng.Below(10);
            if (nKind < 3 && bLastWasText) nKind = 5;  // two texts in a row would be one
            switch (nKind) {
                case 0:
                case 1:
                case 2:
                    AppendText();
                    bLastWasText = true;
                    // Continues the for loop, not the switch. It skips the reset of the flag and
                    // the white space below, which would otherwise run on from this text.
                    continue;
                case 3:
                    AppendCdata();
                    break;
                case 4:
                    AppendComment();
                    break;
                case 5:
                    AppendProcessingInstruction();
                    break;
                default: {
                    const bool bReportName = m_rng.Percent(70);
                    std::string strChild = bReportName ? m_rng.Pick(kReportNames) : m_rng.Pick(kOtherNames);
                    // The accented name is written as UTF-8 bytes, so it is kept out of Latin1
                    // reports.
                    if (!bReportName && m_declaration != Declaration::Latin1 && m_rng.Percent(15))
                        strChild = "\xC3\xA9l\xC3\xA9ment";
                    AppendElement(nDepth + 1, strChild);
                    break;
                }
            }
            bLastWasText = false;
            if (m_rng.Percent(50)) AppendRawWhiteSpace(false);
        }
        m_out += "</";
        m_out += strName;
        m_out += m_rng.Percent(10) ? " >" : ">";
    }

    Rng m_rng;
    // Copied from the report so that the Append methods can see which bytes and references are
    // allowed.
    Declaration m_declaration = Declaration::None;
    bool m_bDoctype = false;
    std::string m_out;
};

// ---------------------------------------------------------------------------
// Price documents built through the writer

std::string RandomElementName(Rng& rng) {
    static const char kFirst[] = "abcxyzABCXYZ_";
    static const char kRest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-:";
    static const char* const kWhole[] = {"Item", "Costs", "Cost", "Group", "emsfile", "\xC3\xA9l\xC3\xA9ment"};
    if (rng.Percent(30)) return rng.Pick(kWhole);
    // Subtracting one leaves out the string's terminating null, which must not enter a name. With
    // up to nine more characters, a drawn name is one to ten long.
    std::string strName(1, kFirst[rng.Below(sizeof kFirst - 1)]);
    const std::size_t nLength = rng.Below(10);
    for (std::size_t i = 0; i < nLength; ++i) strName += kRest[rng.Below(sizeof kRest - 1)];
    return strName;
}

// Pieces are joined without separators, so references also form across them: "&" then "#x41;", or
// "&#x41" then ";", give a complete one.
std::string RandomValue(Rng& rng) {
    static const char* const kPieces[] = {
        "a",         "Corrowvale Weekly Pricing",
        "815",       "12.50",
        " ",         "&",
        "<",         ">",
        "\"",        "'",
        "&amp;",     "&lt;",
        "&#x41;",    "&#xe9;",
        "&#x1F600;", "&#xABCDEF;",
        "&#x0;",     "&#xZZ;",
        "&#x",       "&#x41",
        "&#x;",      "&#65;",
        "&#",        "&#x4G;",
        ";",         "#x41;",
        "x",         "\t",
        "\n",        "\r\n",
        "\r",
    };
    std::string strValue;
    const std::size_t nPieces = rng.Below(8);
    for (std::size_t i = 0; i < nPieces; ++i) {
        switch (rng.Below(5)) {
            case 0:
                // Yields 0x01 to 0x1F, so a null byte never occurs.
                strValue += static_cast<char>(1 + rng.Below(0x1F));
                break;  // control bytes
            case 1:
                // Any byte from 0x80 to 0xFF, drawn on its own, so values need not be valid UTF-8.
                strValue += static_cast<char>(0x80 + rng.Below(0x80));
                break;  // bytes from 0x80 up
            default:
                strValue += rng.Pick(kPieces);
                break;
        }
    }
    return strValue;
}

}  // namespace

// A fresh writer for each call, so no state carries over between seeds.
GeneratedReport GenerateReport(std::uint64_t nSeed) { return ReportWriter(nSeed).Generate(); }

WriterScript GenerateWriterScript(std::uint64_t nSeed) {
    Rng rng(nSeed);
    // The last four hold markup, quotes, a control byte and a high byte, so names pass through the
    // printers' escaping as well as values.
    static const char* const kAttributeNames[] = {"itemcode", "recordtype", "ordercode", "amount", "startdate",
                                                  "supplier", "a&b",        "q\"'",      "x<y>",   "n\x01\xE9"};
    WriterScript script;
    script.strRootName = RandomElementName(rng);
    std::size_t nElements = 1;
    // Runs parallel to the element indexes: depth[i] is the nesting of element i, with the root at
    // 0, and its size always equals nElements.
    std::vector<int> depth{0};
    const std::size_t nSteps = rng.Below(40);
    for (std::size_t i = 0; i < nSteps; ++i) {
        WriterStep step;
        // Drawn below the current count, so a step can only refer to the root or to an element
        // that an earlier step adds.
        step.nTarget = rng.Below(nElements);
        if (rng.Percent(45)) {
            step.kind = WriterStep::Kind::AddElement;
            // Keep the nesting within reach so that deep documents stay small.
            if (depth[step.nTarget] >= 12) step.nTarget = 0;
            step.strName = RandomElementName(rng);
            step.strValue = rng.Percent(40) ? std::string() : RandomValue(rng);
            // Must come after the change of target above. A target at depth 11 gives a child at
            // 12; one at depth 12 is replaced by the root and gives a child at 1, so no element
            // lies deeper than 12.
            depth.push_back(depth[step.nTarget] + 1);
            ++nElements;
        } else {
            step.kind = WriterStep::Kind::SetAttribute;
            // A small pool of names, so the same name is often set twice.
            step.strName = rng.Pick(kAttributeNames);
            step.strValue = RandomValue(rng);
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace tarvex::test
