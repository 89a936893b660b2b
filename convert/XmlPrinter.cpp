/*
 * Turns a parsed pugixml tree into text, appended piece by piece to one output string.
 * PrintXmlDocument walks the top-level nodes and hands each declaration or element to its own
 * printer, adding the line end that those printers leave off. Elements are walked in document
 * order by a loop that uses the tree's own parent and sibling links in place of a call stack, so
 * deep nesting costs no stack space. Text and attribute values go through AppendXmlEscaped,
 * whereas element names and declaration values are copied as they are.
 */
#include "XmlPrinter.h"

#include <cstdio>
#include <cstring>

namespace tarvex {
namespace {

constexpr const char* kLineEnd = "\r\n";

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// Length of a complete "&#x...;" reference at nStart, or 0.
std::size_t HexReferenceLength(std::string_view strText, std::size_t nStart) {
    // nStart may not exceed the size, or compare throws; near the end it just compares the shorter
    // rest and fails to match.
    if (strText.compare(nStart, 3, "&#x") != 0) return 0;
    std::size_t i = nStart + 3;
    while (i < strText.size() && IsHexDigit(strText[i])) ++i;
    // At least one digit and the semicolon are required: "&#xA9;" at 0 stops with i at 5 and gives
    // 6, while "&#x;" and an unfinished "&#xA9" give 0, so their ampersand gets escaped.
    if (i == nStart + 3 || i >= strText.size() || strText[i] != ';') return 0;
    return i + 1 - nStart;
}

void AppendIndent(int nDepth, std::string& strOut) { strOut.append(static_cast<std::size_t>(nDepth) * 4, ' '); }

bool IsText(pugi::xml_node node) { return node.type() == pugi::node_pcdata; }

void AppendAttributes(pugi::xml_node element, std::string& strOut) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        const char* pszValue = attribute.value();
        // A value holding a double quote goes between single quotes.
        const char chQuote = std::strchr(pszValue, '"') ? '\'' : '"';
        strOut += ' ';
        AppendXmlEscaped(attribute.name(), strOut);
        strOut += '=';
        strOut += chQuote;
        AppendXmlEscaped(pszValue, strOut);
        strOut += chQuote;
    }
}

void AppendText(pugi::xml_node text, std::string& strOut) { AppendXmlEscaped(text.value(), strOut); }

void AppendEndTag(pugi::xml_node element, std::string& strOut) {
    strOut += "</";
    strOut += element.name();
    strOut += '>';
}

// Prints one element and everything in it without recursion.
void AppendElementTree(pugi::xml_node top, std::string& strOut) {
    pugi::xml_node node = top;
    int nDepth = 0;
    for (;;) {
        bool bDescend = false;
        if (node.type() == pugi::node_element) {
            AppendIndent(nDepth, strOut);
            strOut += '<';
            strOut += node.name();
            AppendAttributes(node, strOut);
            const pugi::xml_node first = node.first_child();
            // Must come before the descent, which needs a child to move to.
            if (!first) {
                strOut += " />";
            } else if (first == node.last_child() && IsText(first)) {
                strOut += '>';
                AppendText(first, strOut);
                AppendEndTag(node, strOut);
            } else {
                strOut += '>';
                bDescend = true;
            }
        } else if (IsText(node)) {
            AppendText(node, strOut);
        }
        if (bDescend) {
            node = node.first_child();
            ++nDepth;
            // Elements start on a new line; text follows on the same one.
            if (!IsText(node)) strOut += kLineEnd;
            continue;
        }
        // Climb to the next node to print, closing finished elements.
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            // Lowered before indenting, so the end tag lines up with its start tag: leaving a
            // child at depth 2 indents by 4 blanks.
            --nDepth;
            strOut += kLineEnd;
            AppendIndent(nDepth, strOut);
            AppendEndTag(node, strOut);
        }
        // Tested before moving on, because top may have siblings of its own, which belong to the
        // caller's loop.
        if (node == top) return;
        node = node.next_sibling();
        if (!IsText(node)) strOut += kLineEnd;
    }
}

void AppendDeclaration(pugi::xml_node declaration, std::string& strOut) {
    strOut += "<?xml ";
    for (const char* pszName : {"version", "encoding", "standalone"}) {
        // A missing attribute yields an empty value in pugixml, so it is left out just like an
        // empty one.
        const char* pszValue = declaration.attribute(pszName).value();
        if (!*pszValue) continue;
        strOut += pszName;
        strOut += "=\"";
        strOut += pszValue;
        // The blank separates the attributes and also stays before the closing mark, as in
        // version="1.0" ?>.
        strOut += "\" ";
    }
    strOut += "?>";
}

}  // namespace

void AppendXmlEscaped(std::string_view strText, std::string& strOut) {
    for (std::size_t i = 0; i < strText.size();) {
        // Unsigned, since bytes from 0x80 up, as in UTF-8 text, would be negative in a signed char
        // and pass for control characters below.
        const unsigned char ch = static_cast<unsigned char>(strText[i]);
        if (ch == '&') {
            if (const std::size_t nLength = HexReferenceLength(strText, i)) {
                strOut.append(strText.substr(i, nLength));
                i += nLength;
                // Skips the increment at the loop's end, as i already stands behind the reference.
                continue;
            }
            strOut += "&amp;";
        } else if (ch == '<') {
            strOut += "&lt;";
        } else if (ch == '>') {
            strOut += "&gt;";
        } else if (ch == '"') {
            strOut += "&quot;";
        } else if (ch == '\'') {
            strOut += "&apos;";
        } else if (ch < 0x20) {
            // Holds six characters and the terminator: a line feed becomes "&#x0A;".
            char szReference[8];
            std::snprintf(szReference, sizeof szReference, "&#x%02X;", ch);
            strOut += szReference;
        } else {
            strOut += static_cast<char>(ch);
        }
        ++i;
    }
}

std::string PrintXmlDocument(const pugi::xml_document& document) {
    std::string strOut;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration)
            AppendDeclaration(node, strOut);
        else if (node.type() == pugi::node_element)
            AppendElementTree(node, strOut);
        else
            continue;
        // Not reached for skipped nodes such as top-level comments, so they leave no blank line.
        strOut += kLineEnd;
    }
    return strOut;
}

}  // namespace tarvex
